// Setup files on disk: what a new document does to the model, opening a setup file on top of
// the model, and saving the model as a setup file that is written whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <utility>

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

// Reads a setup file into the model line by line, on top of what the model holds; nothing is
// reset first. Every LF-ended line, its CR LF included, goes to the parser on its own; bytes
// after the last LF are dropped. observer, when given, hears of every line the parser does not
// use (numbered as lines of the file) and of a dropped tail. If the file cannot be opened or
// read, the model is left untouched and the result says why.
FileResult OpenSetupFile(ConfigurationModel& model, const std::string& path,
                         ParseObserver* observer = nullptr);

// What OpenSetupFile does with the file's bytes once they are read.
void ReadSetupFileText(ConfigurationModel& model, std::string_view bytes,
                       ParseObserver* observer = nullptr);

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
