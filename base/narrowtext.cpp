#include "base/narrowtext.h"

#include <algorithm>

namespace brevant {

std::string ToNarrowText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Length of the sequence from its lead byte; a stray continuation byte counts as one.
        std::size_t length = 1;
        if ((lead & 0xE0) == 0xC0) length = 2;
        else if ((lead & 0xF0) == 0xE0) length = 3;
        else if ((lead & 0xF8) == 0xF0) length = 4;
        bool wellFormed = length > 1 && i + length <= utf8.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            wellFormed = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!wellFormed) {
            out.push_back('?');
            ++i;
            continue;
        }
        if (length == 2) {
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            // Overlong forms of ASCII (0xC0, 0xC1 leads) are not characters of their own.
            out.push_back(code >= 0x80 && code <= 0xFF ? static_cast<char>(code) : '?');
        } else {
            out.push_back('?');
        }
        i += length;
    }
    return out;
}

std::string ToLineBytes(std::string_view utf8) {
    std::string bytes = ToNarrowText(utf8);
    bytes.erase(std::remove_if(bytes.begin(), bytes.end(),
                               [](char c) { return static_cast<unsigned char>(c) < 31; }),
                bytes.end());
    return bytes;
}

std::string FromNarrowText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

}  // namespace brevant
