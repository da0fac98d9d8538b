// Feeds arbitrary text to the form fields' numeric conversions, and the first four bytes as a
// float to the float field's display, checking what must hold for any text: the kinds agree with
// one another (a byte is an unsigned integer up to 255, an unsigned one a signed one, clamped,
// an integer a float), blanks and tabs around a number change nothing, and a float shows as C's
// "%g" shows it and reads back to a float that shows the same.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "forms/conversions.h"

namespace {

using namespace brevant;

void CheckShown(float value) {
    const std::string shown = FormatFloatField(value);
    if (!std::isfinite(value)) return;
    char expected[32];
    std::snprintf(expected, sizeof expected, "%g", value == 0.0f ? 0.0 : double{value});
    if (shown != expected) std::abort();
    const std::optional<float> read = ParseFloatField(shown);
    if (!read || FormatFloatField(*read) != shown) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> signedValue = ParseSignedField(text);
    const std::optional<uint32_t> unsignedValue = ParseUnsignedField(text);
    const std::optional<uint8_t> byteValue = ParseByteField(text);
    const std::optional<float> floatValue = ParseFloatField(text);

    if (byteValue.has_value() != (unsignedValue && *unsignedValue <= 255)) std::abort();
    if (byteValue && *byteValue != *unsignedValue) std::abort();
    constexpr int32_t signedMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t signedMin = std::numeric_limits<int32_t>::min();
    if (unsignedValue.has_value() != (signedValue && *signedValue >= 0)) std::abort();
    if (unsignedValue && *signedValue != static_cast<int32_t>(std::min<uint32_t>(
                                             *unsignedValue, static_cast<uint32_t>(signedMax))))
        std::abort();
    // An integer that was not clamped is a float of the same value.
    if (signedValue && *signedValue != signedMax && *signedValue != signedMin &&
        (!floatValue || *floatValue != static_cast<float>(*signedValue)))
        std::abort();
    if (floatValue && !std::isfinite(*floatValue)) std::abort();

    const std::string padded = " \t " + std::string(text) + "\t  ";
    if (ParseSignedField(padded) != signedValue || ParseUnsignedField(padded) != unsignedValue ||
        ParseByteField(padded) != byteValue)
        std::abort();
    const std::optional<float> paddedFloat = ParseFloatField(padded);
    if (paddedFloat.has_value() != floatValue.has_value() ||
        (floatValue && std::memcmp(&*paddedFloat, &*floatValue, sizeof(float)) != 0))
        std::abort();

    if (floatValue) CheckShown(*floatValue);
    if (size >= sizeof(float)) {
        float bits;  // any float at all, NaNs and infinities included
        std::memcpy(&bits, data, sizeof bits);
        CheckShown(bits);
    }
    return 0;
}
