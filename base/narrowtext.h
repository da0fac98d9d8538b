// Text to the 8-bit bytes of setup files and of the serial line.
#pragma once

#include <string>
#include <string_view>

namespace brevant {

// UTF-8 in, one byte per character out: ASCII stays, U+0080..U+00FF become that byte, any
// other character becomes '?'. Malformed UTF-8 (a stray continuation byte, a sequence cut
// short, an overlong form, an encoded surrogate) gives one '?' for each of its maximal parts,
// never a character of its own.
std::string ToNarrowText(std::string_view utf8);

// A configuration line's text as the bytes that go into a setup file or to the logger, without
// its terminator: ToNarrowText, less the control codes 0 to 30. The reader drops those codes
// anyway, and a CR or LF inside a value would otherwise end the line early and turn the rest
// of the value into a line, or a command to the logger, of its own.
std::string ToLineBytes(std::string_view utf8);

// Each byte read as the Latin-1 character of that code, as UTF-8.
std::string FromNarrowText(std::string_view bytes);

}  // namespace brevant
