// Checked reading of decimal numbers from outside input (command lines, the logger's reports,
// files): the whole text must be the number, and it must fit its type. Nothing wraps around.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

namespace brevant {

// The integer the whole text spells in decimal ("+" or "-" allowed before the digits where the
// type is signed, no blanks), or nothing when the text is empty, holds anything else, or the
// value does not fit T.
template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
    static_assert(std::is_integral_v<T>, "integers only");
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || (!std::is_signed_v<T> && text.front() == '-')) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace brevant
