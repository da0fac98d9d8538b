// COM port numbers to terminal devices. The built-in map is COM1..COM32 = /dev/ttyS0..31,
// COM33..COM64 = /dev/ttyUSB0..31 and COM65..COM96 = /dev/ttyACM0..31. BREVANTSETUP_PORTMAP
// holds whitespace-separated entries "COMn=/path" that add or override ports; the entry
// "default=off" drops the built-in part. The variable is read at every lookup.
#pragma once

#include <string>
#include <vector>

namespace brevant {

// The device of port n, or "" when the map holds no such port.
std::string PortDevicePath(int portNumber);

// Every port number the map holds, in increasing order.
std::vector<int> MappedPortNumbers();

}  // namespace brevant
