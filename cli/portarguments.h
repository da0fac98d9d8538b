// A port and a baud rate as the command line and a fleet list give them, checked before any
// port is opened.
#pragma once

#include <string>

#include "cli/command.h"

namespace brevant::cli {

// The COM port number that port opens: "COMn" itself, or for a network address
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT") the number the port map gives it (see
// PortNumberFor). Throws UsageError, its text begun with where, for anything else.
int PortNumberOf(const std::string& port, const std::string& where);

// The rate as digits, "" for "" (a list's row that leaves it to the command), or UsageError,
// its text begun with where, when the serial line cannot run at it.
std::string CheckedBaud(const std::string& baud, const std::string& where);

// The rate --baud gives, checked as CheckedBaud does; "" without --baud. "--baud ''" names no
// rate and is refused.
std::string BaudArgument(const Arguments& args);

}  // namespace brevant::cli
