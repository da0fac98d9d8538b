#include "link/portmap.h"

#include "base/comport.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>

namespace brevant {
namespace {

// Each family spans this many numbers: the family starting at 33 yields COM33=/dev/ttyUSB0 up to
// COM64=/dev/ttyUSB31.
constexpr int PortsPerDeviceFamily = 32;

struct DeviceFamily {
    int firstPort;
    const char* prefix;
};

constexpr DeviceFamily BuiltInFamilies[] = {
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
};

std::mutex ProgramEntriesLock;
// Guarded by ProgramEntriesLock; every read and write here takes it.
std::map<int, std::string> ProgramEntries;

std::map<int, std::string> CurrentPortMap() {
    std::map<int, std::string> overrides;
    bool builtIn = true;
    if (const char* variable = std::getenv("BREVANTSETUP_PORTMAP")) {
        std::istringstream entries(variable);
        std::string entry;
        while (entries >> entry) {
            if (entry == "default=off") {
                builtIn = false;
                continue;
            }
            // Malformed entries are skipped: one typo must not hide the other ports.
            const std::size_t equals = entry.find('=');
            // "COM5=" (equals sign last) and entries with no equals sign are skipped, as is a name
            // ParseComPortName rejects; a later entry for the same number replaces an earlier one.
            if (equals == std::string::npos || equals + 1 == entry.size()) continue;
            if (const std::optional<int> port = ParseComPortName(entry.substr(0, equals)))
                overrides[*port] = entry.substr(equals + 1);
        }
    }

    std::map<int, std::string> ports;
    if (builtIn) {
        for (const DeviceFamily& family : BuiltInFamilies) {
            for (int index = 0; index < PortsPerDeviceFamily; ++index)
                ports[family.firstPort + index] = family.prefix + std::to_string(index);
        }
    }
    // The order sets precedence: program entries replace built-in ones, then the variable's
    // entries replace both.
    for (const auto& [port, path] : ProgramPortEntries()) ports[port] = path;
    for (const auto& [port, path] : overrides) ports[port] = path;
    return ports;
}

}  // namespace

std::string PortDevicePath(int portNumber) {
    const std::map<int, std::string> ports = CurrentPortMap();
    const auto found = ports.find(portNumber);
    return found == ports.end() ? std::string() : found->second;
}

std::vector<int> MappedPortNumbers() {
    std::vector<int> numbers;
    for (const auto& entry : CurrentPortMap()) numbers.push_back(entry.first);
    return numbers;
}

void SetProgramPortEntries(const std::map<int, std::string>& entries) {
    std::lock_guard<std::mutex> hold(ProgramEntriesLock);
    ProgramEntries.clear();
    for (const auto& [port, path] : entries) {
        if (port >= FirstComPort && port <= LastComPort && !path.empty())
            ProgramEntries[port] = path;
    }
}

std::map<int, std::string> ProgramPortEntries() {
    std::lock_guard<std::mutex> hold(ProgramEntriesLock);
    return ProgramEntries;
}

std::optional<int> PortNumberFor(const std::string& deviceOrAddress) {
    // One lock around the look and the addition, so that two threads asking for different
    // addresses never get the same number.
    static std::mutex numbering;
    std::lock_guard<std::mutex> hold(numbering);
    const std::map<int, std::string> ports = CurrentPortMap();
    // A device or address already mapped keeps its number, so asking twice for the same address
    // yields the same port.
    for (const auto& [port, path] : ports) {
        if (path == deviceOrAddress) return port;
    }
    // Searches from LastComPort downward; a number counts as free only when no layer maps it.
    for (int port = LastComPort; port >= FirstComPort; --port) {
        if (ports.count(port) != 0) continue;
        std::lock_guard<std::mutex> entries(ProgramEntriesLock);
        ProgramEntries[port] = deviceOrAddress;
        return port;
    }
    return std::nullopt;
}

namespace {

constexpr std::string_view RawTcpScheme = "tcp://";
constexpr std::string_view Rfc2217Scheme = "rfc2217://";

bool StartsWith(const std::string& text, std::string_view prefix) {
    // Text shorter than the prefix compares unequal, so it returns false rather than reading past
    // the end.
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string NetworkAddress::HostAndPort() const {
    // The parser accepts a host with a colon only from brackets, so one here is IPv6 and gets them
    // back: "::1" and "4001" give "[::1]:4001".
    const bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + port;
}

std::string NetworkAddress::Text() const {
    return std::string(kind == Kind::RawTcp ? RawTcpScheme : Rfc2217Scheme) + HostAndPort();
}

bool LooksLikeNetworkAddress(const std::string& text) {
    return StartsWith(text, RawTcpScheme) || StartsWith(text, Rfc2217Scheme);
}

std::optional<NetworkAddress> ParseNetworkAddress(const std::string& text) {
    NetworkAddress address;
    std::string rest;
    if (StartsWith(text, RawTcpScheme)) {
        rest = text.substr(RawTcpScheme.size());
    } else if (StartsWith(text, Rfc2217Scheme)) {
        address.kind = NetworkAddress::Kind::Rfc2217;
        rest = text.substr(Rfc2217Scheme.size());
    } else {
        return std::nullopt;
    }
    // Only one trailing slash is dropped.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();  // "tcp://host:4001/" as pasted

    std::size_t portStart = 0;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        // For "[fe80::1]:4001", close is 8 and rest[9] is ':', so host is "fe80::1" and the port
        // starts at 10.
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        address.host = rest.substr(1, close - 1);
        portStart = close + 2;
    } else {
        const std::size_t colon = rest.rfind(':');
        if (colon == std::string::npos) return std::nullopt;
        address.host = rest.substr(0, colon);
        // An IPv6 address needs its brackets, or its last group would read as the port.
        if (address.host.find(':') != std::string::npos) return std::nullopt;
        portStart = colon + 1;
    }
    address.port = rest.substr(portStart);
    if (address.host.empty() || address.host.find_first_of("/@ \t") != std::string::npos)
        return std::nullopt;
    // At most five digits and nothing else, so stoi below cannot throw or overflow; the range
    // check then rejects "0" and "99999". The port text stays as written, so "04001" keeps its
    // leading zero.
    if (address.port.empty() || address.port.size() > 5 ||
        address.port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int number = std::stoi(address.port);
    if (number < 1 || number > 65535) return std::nullopt;
    return address;
}

}  // namespace brevant
