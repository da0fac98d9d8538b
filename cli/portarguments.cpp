/*
 * Turns a port name and a baud rate from the command line or a fleet list into checked values,
 * throwing UsageError with the caller's prefix `where` in front. A COMn name gives its own number.
 * A network address must first look like one, then parse, then get a number from the port map.
 */
#include "cli/portarguments.h"

#include <optional>

#include "base/comport.h"
#include "base/numbers.h"
#include "cli/command.h"
#include "link/portmap.h"
#include "link/serialport.h"

namespace brevant::cli {

int PortNumberOf(const std::string& port, const std::string& where) {
    if (const std::optional<int> number = ParseComPortName(port)) return *number;
    // A device goes through the port map (BREVANTSETUP_PORTMAP), as everywhere else in the
    // program, so that a port is always named the way setup files name it.
    if (!LooksLikeNetworkAddress(port)) {
        // The shape test comes before the parse, so text that is no address at all gets this
        // general message, and only address-like text gets the stricter one below.
        throw UsageError(where + "the port '" + port +
                         "' is neither COM1 to COM255 nor a network address (tcp://HOST:PORT, "
                         "rfc2217://HOST:PORT)");
    }
    if (!ParseNetworkAddress(port)) {
        throw UsageError(where + "'" + port +
                         "' is no network address: tcp://HOST:PORT or rfc2217://HOST:PORT");
    }
    const std::optional<int> number = PortNumberFor(port);
    // The port map can run out of COM numbers to hand out to new addresses.
    if (!number) throw UsageError(where + "no COM port number is left for '" + port + "'");
    return *number;
}

namespace {

std::string CheckedRate(const std::string& baud, const std::string& where) {
    // Only plain digits reach ParseDecimal, so a sign, a space or an empty value is refused here.
    const bool digits = !baud.empty() && baud.find_first_not_of("0123456789") == std::string::npos;
    const std::optional<uint32_t> rate =
        digits ? ParseDecimal<uint32_t>(baud) : std::optional<uint32_t>();
    if (!rate || !IsStandardBaudRate(*rate)) {
        throw UsageError(where + "the baud rate '" + baud +
                         "' is not one the serial line can run at (9600, 115200, ...)");
    }
    // The rate is rebuilt from the parsed number rather than returned as typed.
    return std::to_string(*rate);
}

}  // namespace

std::string CheckedBaud(const std::string& baud, const std::string& where) {
    // An empty rate passes only here; BaudArgument calls CheckedRate directly, so "--baud ''" is
    // refused.
    return baud.empty() ? baud : CheckedRate(baud, where);
}

std::string BaudArgument(const Arguments& args) {
    return args.Has("baud") ? CheckedRate(args.values.at("baud"), "--baud: ") : "";
}

}  // namespace brevant::cli
