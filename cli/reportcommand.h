// The report command: a setup file's configuration sheet as HTML or PDF.
#pragma once

#include "cli/command.h"

namespace brevant::cli {

CommandTable ReportCommands();

}  // namespace brevant::cli
