#include "forms/conversions.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace brevant {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A decimal integer with an optional sign, as its magnitude (saturated: only whether it passes a
// 32-bit limit matters) and its sign. Nothing when the text holds anything else, or when it reads
// as zero without starting with the digit 0: a field that was left as "+" or "-0" is a typing
// slip, not a zero the user meant.
struct Integer {
    uint64_t magnitude = 0;
    bool negative = false;
};

std::optional<Integer> ParseInteger(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty()) return std::nullopt;
    const char first = text.front();
    Integer value;
    size_t pos = 0;
    if (text[pos] == '+' || text[pos] == '-') {
        value.negative = text[pos] == '-';
        ++pos;
    }
    const size_t digitsStart = pos;
    constexpr uint64_t saturation = uint64_t{1} << 40;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        if (value.magnitude < saturation)
            value.magnitude = value.magnitude * 10 + static_cast<uint64_t>(text[pos] - '0');
    }
    if (pos == digitsStart || pos != text.size()) return std::nullopt;
    if (value.magnitude == 0 && first != '0') return std::nullopt;
    return value;
}

std::optional<uint32_t> ParseNonNegative(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value || value->negative) return std::nullopt;
    constexpr uint64_t max = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value->magnitude > max ? max : value->magnitude);
}

// The text is a decimal number: an optional sign, digits with at most one ".", at least one
// digit, then an optional exponent with at least one digit. from_chars alone would also take
// "inf", "nan" and hexadecimal forms, which no user types as a measurement.
bool IsDecimalNumber(std::string_view text) {
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    size_t digits = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) ++digits;
    if (pos < text.size() && text[pos] == '.') {
        for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos) ++digits;
    }
    if (digits == 0) return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        size_t exponentDigits = 0;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return pos == text.size();
}

}  // namespace

std::optional<int32_t> ParseSignedField(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value) return std::nullopt;
    constexpr uint64_t maxPositive = std::numeric_limits<int32_t>::max();
    constexpr uint64_t maxNegative = maxPositive + 1;
    if (value->negative) {
        if (value->magnitude >= maxNegative) return std::numeric_limits<int32_t>::min();
        return -static_cast<int32_t>(value->magnitude);
    }
    return static_cast<int32_t>(value->magnitude > maxPositive ? maxPositive : value->magnitude);
}

std::optional<uint32_t> ParseUnsignedField(std::string_view text) {
    return ParseNonNegative(text);
}

std::optional<uint8_t> ParseByteField(std::string_view text) {
    const auto value = ParseNonNegative(text);
    if (!value || *value > 255) return std::nullopt;
    return static_cast<uint8_t>(*value);
}

bool IsClampedField(BindingKind kind, std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value) return false;
    constexpr uint64_t maxPositive = std::numeric_limits<int32_t>::max();
    switch (kind) {
        case BindingKind::Signed:
            return value->magnitude > (value->negative ? maxPositive + 1 : maxPositive);
        case BindingKind::Unsigned:
            return !value->negative && value->magnitude > std::numeric_limits<uint32_t>::max();
        default: return false;
    }
}

std::optional<float> ParseFloatField(std::string_view text) {
    text = TrimBlanks(text);
    if (!IsDecimalNumber(text)) return std::nullopt;
    const char first = text.front();
    std::string_view number = text;
    if (number.front() == '+') number.remove_prefix(1);  // from_chars takes only a minus
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    if (!(std::fabs(value) <= FLT_MAX)) return std::nullopt;
    if (value == 0.0 && first != '0') return std::nullopt;
    return static_cast<float>(value);
}

std::string FormatFloatField(float value) {
    // A negative zero shows as 0: "-0" would be rejected by the next save of the field.
    if (value == 0.0f) value = 0.0f;
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

const char* RejectionMessage(BindingKind kind) {
    switch (kind) {
        case BindingKind::Signed: return "Enter an integer.";
        case BindingKind::Unsigned: return "Enter a positive integer.";
        case BindingKind::Byte: return "Enter an integer between 0 and 255.";
        case BindingKind::Float: return "Enter a number.";
        case BindingKind::Text:
        case BindingKind::Flag: break;
    }
    return "";
}

}  // namespace brevant
