#include "link/portmap.h"

#include "base/comport.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace brevant {
namespace {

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

}  // namespace brevant
