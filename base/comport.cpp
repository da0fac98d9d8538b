/*
 * Converts between port numbers and "COMn" names. Parsing checks the prefix without regard to
 * case, then allows digits only, then checks the 1..255 range, so "com007" reads as 7.
 */
#include "base/comport.h"

#include <cctype>

#include "base/numbers.h"

namespace brevant {

std::optional<int> ParseComPortName(std::string_view name) {
    if (name.size() < 4) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    }
    const std::string_view digits = name.substr(3);
    // Digits only: no sign, so that "COM+5" is not port 5.
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    const std::optional<int> number = ParseDecimal<int>(digits);
    // ParseDecimal fails on overflow, so an oversized number is refused before the range check.
    if (!number || *number < FirstComPort || *number > LastComPort) return std::nullopt;
    return number;
}

std::string ComPortName(int number) {
    return "COM" + std::to_string(number);
}

}  // namespace brevant
