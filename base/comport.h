// PC port names: "COM" and a number from 1 to 255, the one form the model, the forms, the
// command line and the port map use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brevant {

inline constexpr int FirstComPort = 1;
inline constexpr int LastComPort = 255;

// The number of a port name "COMn" with n from 1 to 255, read without regard to case ("com5");
// nothing for any other text ("COM5x", "COM0", "COM4294967297", "").
std::optional<int> ParseComPortName(std::string_view name);

// "COMn" for port n.
std::string ComPortName(int number);

}  // namespace brevant
