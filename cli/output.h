// Where a command's setup file goes: a file written whole or not at all, or standard output.
#pragma once

#include <string>

#include "cli/command.h"
#include "model/configurationmodel.h"

namespace brevant::cli {

// Saves the model at output ("-": standard output); the status, with the reason on stderr.
int SaveOutput(const ConfigurationModel& model, const std::string& output, CommandContext& context);

// ExitSuccess when the setup file could be saved at output now, else ExitFailure with the
// reason on stderr. Run before a logger is touched.
int CheckOutput(const std::string& output, CommandContext& context);

}  // namespace brevant::cli
