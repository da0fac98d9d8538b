// Where a command's setup file goes: a file written whole or not at all, or standard output.
#pragma once

#include <string>

#include "cli/command.h"
#include "model/configurationmodel.h"

namespace brevant::cli {

// "--force": for every command that writes a file; see CommandContext::force.
extern const CommandOption ForceOption;

// Saves the model at output ("-": standard output); the status, with the reason on stderr.
// Only a regular file is replaced, and a write-protected one only with --force.
int SaveOutput(const ConfigurationModel& model, const std::string& output, CommandContext& context);

// ExitSuccess when the setup file could be saved at output now, else ExitFailure with the
// reason on stderr. Run before a logger is touched.
int CheckOutput(const std::string& output, CommandContext& context);

// The refusal to replace a write-protected file without --force: "" when path may be written.
std::string WriteProtectedRefusal(const std::string& path, const CommandContext& context);

}  // namespace brevant::cli
