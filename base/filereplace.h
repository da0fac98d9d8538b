// Replacing a file whole or not at all. The bytes go to a new temporary file beside the target;
// only when all of them are written and synced is it renamed over the target, so a crash, a
// full disk or a failing write leaves the old file as it was. A symbolic link stays a link: the
// file it points at is replaced. Only a regular file is ever replaced: a device, a FIFO, a
// socket or a folder (or a link to one) is refused, since a rename over it would destroy it. An
// existing file keeps its permissions, and its owner and group where the system lets us (root);
// a new one gets the given mode under the user's umask.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace brevant {

class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();  // discards what was written unless Commit succeeded
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file for path. "" or why not ("cannot save 'PATH': reason").
    std::string Begin(const std::string& path, mode_t newFileMode = 0666);
    // Appends bytes; after a failure further writes do nothing and Commit reports it.
    void Write(std::string_view bytes);
    // Syncs, closes and renames over the target, then syncs the folder. "" or why not; on
    // failure the temporary file is gone and the target untouched.
    std::string Commit();
    // Drops the temporary file.
    void Discard();

private:
    std::string Failure(int error) const;

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file replaced: path_, or what its link points at
    std::string tempPath_;
    int fd_ = -1;
    int error_ = 0;
};

// Whether path could be replaced now: it is missing or a regular file (or a link to one) and a
// temporary file can be created beside it. "" or why not, worded as Begin words it.
std::string CheckReplaceable(const std::string& path);

// Whether path (or what its link points at) is an existing file its owner has protected from
// writing: the user may not write it, or, for root who may write anything, no write bit is set.
// Replacing it would still work (the folder is writable), so callers ask first or need a force.
bool IsWriteProtected(const std::string& path);

// Opens path to write a log into, from its start: a new file is created with mode (under the
// umask), an existing regular file (or a link to one) is emptied and keeps its mode. Anything
// else is refused before it is opened: a FIFO would block, a device would take the bytes. The
// descriptor, or -1 with why in error ("it is a FIFO, not a regular file" or the system's).
int OpenLogForWriting(const std::string& path, mode_t mode, std::string& error);

// "a FIFO", "a character device", ...: what a file of this st_mode is, for messages that
// refuse anything but a regular file.
std::string FileKindName(mode_t mode);

// Hands every byte to the descriptor, retrying short writes and interruptions; false with
// errno set on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace brevant
