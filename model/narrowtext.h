// Text to the 8-bit bytes of setup files and of the serial line.
#pragma once

#include <string>
#include <string_view>

namespace brevant {

// UTF-8 in, one byte per character out: ASCII stays, U+0080..U+00FF become that byte,
// anything else (and any malformed sequence) becomes '?'.
std::string ToNarrowText(std::string_view utf8);

// Each byte read as the Latin-1 character of that code, as UTF-8.
std::string FromNarrowText(std::string_view bytes);

}  // namespace brevant
