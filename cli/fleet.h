// "fleet": retrieve, send or diff on many loggers at once, one row of a list a logger, each on a
// line of its own, with a summary table (or one JSON document) at the end.
#pragma once

#include <vector>

#include "cli/command.h"

namespace brevant::cli {

CommandTable FleetCommands();

// The whole fleet's exit status: 0 only when every row's is, otherwise the worst of them in
// this order, worst first: 130 (interrupted), 2, 8, 6, 5, 3, 4, 7, 9, 1. The man page says why.
int WorstExitStatus(const std::vector<int>& statuses);

}  // namespace brevant::cli
