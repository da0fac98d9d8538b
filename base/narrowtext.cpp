#include "base/narrowtext.h"

#include <algorithm>

namespace brevant {

namespace {

// What a lead byte promises: the sequence's length, the bits of the lead that belong to the
// code, and the range of the second byte. The narrow second-byte ranges shut out overlong
// forms, UTF-16 surrogates and codes above U+10FFFF; a length of 0 marks a byte that never
// begins a sequence.
struct Lead {
    std::size_t length;
    unsigned bits;
    unsigned secondLow;
    unsigned secondHigh;
};

Lead LeadOf(unsigned byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x1F, 0x80, 0xBF};
    if (byte == 0xE0) return {3, 0x0F, 0xA0, 0xBF};
    if (byte == 0xED) return {3, 0x0F, 0x80, 0x9F};
    if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x0F, 0x80, 0xBF};
    if (byte == 0xF0) return {4, 0x07, 0x90, 0xBF};
    if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x07, 0x80, 0xBF};
    if (byte == 0xF4) return {4, 0x07, 0x80, 0x8F};
    return {0, 0, 0, 0};
}

}  // namespace

std::string ToNarrowText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto first = static_cast<unsigned char>(utf8[i]);
        if (first < 0x80) {
            out.push_back(static_cast<char>(first));
            ++i;
            continue;
        }
        const Lead lead = LeadOf(first);
        unsigned code = first & lead.bits;
        std::size_t taken = 1;
        for (; taken < lead.length && i + taken < utf8.size(); ++taken) {
            const auto byte = static_cast<unsigned char>(utf8[i + taken]);
            const unsigned low = taken == 1 ? lead.secondLow : 0x80;
            const unsigned high = taken == 1 ? lead.secondHigh : 0xBF;
            if (byte < low || byte > high) break;
            code = (code << 6) | (byte & 0x3Fu);
        }
        if (lead.length != 0 && taken == lead.length) {
            out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
        } else {
            // A broken sequence gives one '?' for the bytes that began it, as the Unicode
            // standard recommends; the byte that broke it starts afresh, so a cut-off sequence
            // never swallows the character after it.
            out.push_back('?');
        }
        i += taken;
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
