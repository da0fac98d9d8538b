// The conversions between a form's controls and the model's fields: the texts a field
// shows and the texts a user may type into it, for each kind of binding. No Qt, so they can be
// tested and fuzzed on their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/settingbinding.h"

namespace brevant {

// Reading a numeric field. Blanks and tabs around the number are ignored; anything else after
// it, an empty text, or a zero not written with the digit 0 first ("+0", "-0", ".0") is
// rejected. Signed and Unsigned values beyond their type are clamped to its limits.
std::optional<int32_t> ParseSignedField(std::string_view text);
std::optional<uint32_t> ParseUnsignedField(std::string_view text);  // no minus sign
std::optional<uint8_t> ParseByteField(std::string_view text);       // no minus sign, <= 255
std::optional<float> ParseFloatField(std::string_view text);        // "." point, exponent
// Whether an accepted Signed or Unsigned text lies beyond its type and was stored as the limit.
bool IsClampedField(BindingKind kind, std::string_view text);

// A float as its field shows it: six significant digits, fixed or exponent notation whichever
// is shorter ("2500", "0.25", "1.23457e+06"), independent of the C locale.
std::string FormatFloatField(float value);

// What the user is told when a text of this kind is rejected; empty for Text and Flag.
const char* RejectionMessage(BindingKind kind);

}  // namespace brevant
