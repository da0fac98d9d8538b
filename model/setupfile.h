// Setup files on disk: what a new document does to the model, opening a setup file on top of
// the model, and saving the model as a setup file that is written whole or not at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/configtext.h"
#include "model/configurationmodel.h"

namespace brevant {

// The outcome of a file operation; message names the file and the system's reason on failure.
struct FileResult {
    bool ok = true;
    std::string message;

    static FileResult Success() { return {}; }
    static FileResult Failure(std::string why) { return {false, std::move(why)}; }
    explicit operator bool() const { return ok; }
};

// What a new document does to the model, short of probing the PC's ports: the defaults, then
// the sensor library (see LoadSensorLibrary). Returns the catalogue file read, "" if none.
std::string NewDocumentConfiguration(ConfigurationModel& model);

// No setup file comes near this size (the program writes about 8 KiB); a larger input is
// refused before it is read, so that /dev/zero or a huge file cannot exhaust the memory.
inline constexpr std::size_t SetupFileByteLimit = 16 * 1024 * 1024;

// Reads a setup file into the model line by line, on top of what the model holds; nothing is
// reset first. Every LF-ended line, its CR LF included, goes to the parser on its own; bytes
// after the last LF are dropped. observer, when given, hears of every line the parser does not
// use (numbered as lines of the file) and of a dropped tail. Only a regular file of at most
// SetupFileByteLimit bytes is read: a FIFO, a device or a larger file is refused before a byte
// is read (a FIFO without a writer cannot hang the reader). If the file is refused or cannot be
// opened or read, the model is left untouched and the result says why.
FileResult OpenSetupFile(ConfigurationModel& model, const std::string& path,
                         ParseObserver* observer = nullptr);

// What OpenSetupFile does with the file's bytes once they are read.
void ReadSetupFileText(ConfigurationModel& model, std::string_view bytes,
                       ParseObserver* observer = nullptr);

// Something in a setup file that the reader skips, cuts or changes, so that the model does not
// hold what the file says.
struct SetupFileFinding {
    int line = 0;  // 1-based line of the file; 0 for the file as a whole
    std::string reason;
};

// What reading a setup file found: every line not read as written, and whether it set anything.
struct SetupFileReport {
    std::vector<SetupFileFinding> findings;  // in the order of the file
    int settingLines = 0;                    // lines from which at least one setting was read

    bool SetsNothing() const { return settingLines == 0; }
};

// "FILE:LINE: reason", or "FILE: reason" for the file as a whole: a finding as 'check' prints
// it and as the desktop lists it.
std::string FindingText(const std::string& path, const SetupFileFinding& finding);

// Opens a setup file exactly as OpenSetupFile does (the same model, the same refusals) and
// reports on it: every line the parser skips or uses only in part, bytes dropped because the
// logger cannot store them (tabs, control bytes, letters outside ASCII), a zero byte or a CR
// inside a line, empty lines, lines longer than the logger takes, a last line with no line end,
// and a file of UTF-16 text or binary data named as such (then instead of its lines); and,
// last, a file that sets no setting at all (report.SetsNothing()). A file without findings is
// one this program could have written.
FileResult ReadSetupFile(ConfigurationModel& model, const std::string& path,
                         SetupFileReport& report);

// What ReadSetupFile does with the file's bytes once they are read.
void ReadSetupFileText(ConfigurationModel& model, std::string_view bytes,
                       SetupFileReport& report);

// Writes the model as a setup file at path: a temporary file in the same folder, synced, then
// renamed over the target. On failure the temporary file is removed and an existing file keeps
// its bytes. A new file is readable by its owner only (it holds the PIN and passwords); an
// existing one keeps its permissions.
FileResult SaveSetupFile(const ConfigurationModel& model, const std::string& path);

// Whether a setup file could be saved at path now (its folder exists and takes a new file,
// and path is no folder), without touching an existing file: checked before a logger is
// talked to, so that what the logger reports is not lost for want of a place to save it.
FileResult CheckSetupFileWritable(const std::string& path);

// Writes the model as a setup file to standard output.
FileResult WriteSetupFileToStandardOutput(const ConfigurationModel& model);

}  // namespace brevant
