// COM port numbers to terminal devices and network addresses. The built-in map is
// COM1..COM32 = /dev/ttyS0..31, COM33..COM64 = /dev/ttyUSB0..31 and COM65..COM96 =
// /dev/ttyACM0..31. The program adds entries of its own on top (the desktop's network ports,
// the command line's addresses), and BREVANTSETUP_PORTMAP, read at every lookup, holds
// whitespace-separated entries "COMn=/path" or "COMn=tcp://HOST:PORT" that win over both; its
// entry "default=off" drops the built-in part.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brevant {

// The device or address of port n, or "" when the map holds no such port.
std::string PortDevicePath(int portNumber);

// Every port number the map holds, in increasing order.
std::vector<int> MappedPortNumbers();

// The program's own entries, in place of the ones it had. Safe from any thread.
void SetProgramPortEntries(const std::map<int, std::string>& entries);
std::map<int, std::string> ProgramPortEntries();

// A port number for a device or address that has none of its own (a "--port tcp://..." on the
// command line): the number the map already gives it, else the highest number the map leaves
// free, added to the program's entries. Nothing when every number is taken.
std::optional<int> PortNumberFor(const std::string& deviceOrAddress);

// A logger's line reached over the network: "tcp://HOST:PORT" (the raw byte stream a serial
// device server offers) or "rfc2217://HOST:PORT" (Telnet with the COM-port control option, which
// also sets the far line's speed and framing). HOST is a name, an IPv4 address or an IPv6
// address in brackets; PORT is 1 to 65535.
struct NetworkAddress {
    enum class Kind { RawTcp, Rfc2217 };
    Kind kind = Kind::RawTcp;
    std::string host;  // without brackets
    std::string port;  // the digits as written

    // "10.0.0.5:4001", "[::1]:4001": how messages name the far end.
    std::string HostAndPort() const;
    // The address as written in the map: "tcp://10.0.0.5:4001".
    std::string Text() const;
};

// True for text that starts with "tcp://" or "rfc2217://", well formed or not: such text is
// never a device path.
bool LooksLikeNetworkAddress(const std::string& text);
// The address, or nothing when the text is not a well-formed one.
std::optional<NetworkAddress> ParseNetworkAddress(const std::string& text);

}  // namespace brevant
