// A port and a baud rate as the command line and a fleet list give them, checked before any
// port is opened.
#pragma once

#include <string>

namespace brevant::cli {

// The COM port number that port opens: "COMn" itself, or for a network address
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT") the number the port map gives it (see
// PortNumberFor). Throws UsageError, its text begun with where, for anything else.
int PortNumberOf(const std::string& port, const std::string& where);

// The rate as digits, "" for "", or UsageError when the serial line cannot run at it.
std::string CheckedBaud(const std::string& baud, const std::string& where);

}  // namespace brevant::cli
