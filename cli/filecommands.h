// The commands that work on setup files alone: new, load and check.
#pragma once

#include "cli/command.h"

namespace brevant::cli {

CommandTable FileCommands();

}  // namespace brevant::cli
