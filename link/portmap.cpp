#include "link/portmap.h"

#include <cstdlib>
#include <map>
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

// "COMn" with n a positive decimal number; 0 when the text is anything else.
int ParsePortName(const std::string& name)
{
    if (name.size() < 4 || name.compare(0, 3, "COM") != 0)
        return 0;
    const std::string digits = name.substr(3);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 6)
        return 0;
    return std::atoi(digits.c_str());
}

std::map<int, std::string> CurrentPortMap()
{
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
            if (equals == std::string::npos || equals + 1 == entry.size())
                continue;
            const int port = ParsePortName(entry.substr(0, equals));
            if (port > 0)
                overrides[port] = entry.substr(equals + 1);
        }
    }

    std::map<int, std::string> ports;
    if (builtIn) {
        for (const DeviceFamily& family : BuiltInFamilies) {
            for (int index = 0; index < PortsPerDeviceFamily; ++index)
                ports[family.firstPort + index] = family.prefix + std::to_string(index);
        }
    }
    for (const auto& [port, path] : overrides)
        ports[port] = path;
    return ports;
}

}  // namespace

std::string PortDevicePath(int portNumber)
{
    const std::map<int, std::string> ports = CurrentPortMap();
    const auto found = ports.find(portNumber);
    return found == ports.end() ? std::string() : found->second;
}

std::vector<int> MappedPortNumbers()
{
    std::vector<int> numbers;
    for (const auto& entry : CurrentPortMap())
        numbers.push_back(entry.first);
    return numbers;
}

}  // namespace brevant
