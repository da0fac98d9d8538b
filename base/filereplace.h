// Replacing a file whole or not at all. The bytes go to a new temporary file beside the target;
// only when all of them are written and synced is it renamed over the target, so a crash, a
// full disk or a failing write leaves the old file as it was. A symbolic link stays a link: the
// file it points at is replaced. An existing file keeps its permissions; a new one gets the
// given mode under the user's umask.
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

// Whether path could be replaced now: it is no folder and a temporary file can be created
// beside it. "" or why not, worded as Begin words it.
std::string CheckReplaceable(const std::string& path);

// Hands every byte to the descriptor, retrying short writes and interruptions; false with
// errno set on failure.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace brevant
