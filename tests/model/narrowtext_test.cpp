// Texts to the 8-bit bytes of setup files and of the serial line, and 8-bit bytes back to text.
#include "base/narrowtext.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace brevant {
namespace {

// One row of the narrowing table: utf8 is the text handed in, bytes the exact result expected, and
// name serves both as the generated test's name and as what a failure prints.
struct NarrowCase {
    const char* name;
    std::string utf8;
    std::string bytes;
};

// Failure messages print only the case name, since the bytes of either string may not be
// printable.
void PrintTo(const NarrowCase& c, std::ostream* os) {
    *os << c.name;
}

class ToNarrowTextCases : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(ToNarrowTextCases, GivesOneByteOrOneQuestionMarkPerCharacter) {
    EXPECT_EQ(ToNarrowText(GetParam().utf8), GetParam().bytes);
}

// The name generator returns the case name, which gtest takes as the test's suffix, so each name
// must be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    NarrowText, ToNarrowTextCases,
    ::testing::Values(
        NarrowCase{"Empty", "", ""},
        NarrowCase{"AsciiStaysAsItIs", "Name Lake 7\t~\x7F", "Name Lake 7\t~\x7F"},
        NarrowCase{"ZeroByteIsACharacterToo", std::string("a\0b", 3), std::string("a\0b", 3)},
        NarrowCase{"FirstLatin1Character", "\xC2\x80", "\x80"},
        NarrowCase{"LastLatin1Character", "y\xC3\xBFy", "y\xFFy"},
        NarrowCase{"Latin1LetterInAWord",
                   "Stra\xC3\x9F"
                   "e",
                   "Stra\xDF"
                   "e"},
        NarrowCase{"FirstCharacterBeyondLatin1", "\xC4\x80", "?"},
        NarrowCase{"ThreeByteCharacter",
                   "\xE2\x82\xAC"
                   "5",
                   "?5"},
        NarrowCase{"LargestThreeByteCharacter", "\xEF\xBF\xBF", "?"},
        NarrowCase{"FourByteEmoji",
                   "a\xF0\x9F\x98\x80"
                   "b",
                   "a?b"},
        NarrowCase{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "?"},
        NarrowCase{"LoneContinuationByte",
                   "a\x80"
                   "b",
                   "a?b"},
        NarrowCase{"TwoContinuationBytes", "\xBF\xBF", "??"},
        NarrowCase{"TruncatedTwoByteSequence",
                   "\xC3"
                   "A",
                   "?A"},
        NarrowCase{"TruncatedThreeByteSequenceKeepsTheNextCharacter",
                   "\xE2\x82"
                   "A",
                   "?A"},
        NarrowCase{"TruncatedFourByteSequenceKeepsTheNextCharacter",
                   "\xF0\x9F\x98"
                   "A",
                   "?A"},
        NarrowCase{"SequenceCutByTheEndOfTheText", "A\xF0\x9F\x98", "A?"},
        NarrowCase{"LeadByteAfterACutSequenceStartsItsOwn", "\xE2\x82\xC3\xA9", "?\xE9"},
        NarrowCase{"OverlongTwoByteZero", "\xC0\x80", "??"},
        NarrowCase{"OverlongTwoByteSlash", "\xC0\xAF", "??"},
        NarrowCase{"OverlongThreeByteLatin1", "\xE0\x83\xA9", "???"},
        NarrowCase{"OverlongFourByteLatin1", "\xF0\x80\x83\xA9", "????"},
        NarrowCase{"HighSurrogateEncoded", "\xED\xA0\x80", "???"},
        NarrowCase{"LowSurrogateEncoded", "\xED\xBF\xBF", "???"},
        NarrowCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", "????"},
        NarrowCase{"BytesThatNeverStartASequence", "\xF5\xFE\xFF", "???"}),
    [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

TEST(NarrowText, EveryByteComesBackThroughTextUnchanged) {
    std::string bytes;
    // All 256 byte values, zero included, in rising order.
    for (int code = 0; code < 256; ++code) bytes.push_back(static_cast<char>(code));
    const std::string text = FromNarrowText(bytes);
    // The 128 bytes below 0x80 stay one byte each and the upper 128 become two each, so 128 + 256
    // = 384.
    EXPECT_EQ(text.size(), 128u + 2 * 128u) << "bytes 0x80..0xFF take two bytes of UTF-8";
    // Narrowing the widened text must give back exactly the input bytes, so the two functions undo
    // each other on every byte value.
    EXPECT_EQ(ToNarrowText(text), bytes);
}

TEST(NarrowText, BytesReadAsLatin1Characters) {
    // Each byte is taken as the Latin-1 character of the same value: 0xE9 comes out as C3 A9 and
    // 0x80 as C2 80, while ASCII passes through.
    EXPECT_EQ(FromNarrowText("Sta\xE9tion \xFF\x80"), "Sta\xC3\xA9tion \xC3\xBF\xC2\x80");
}

TEST(NarrowText, LineBytesLoseTheControlCodesThatCouldEndALine) {
    // Carriage return, line feed, tab and 0x1E are dropped so no value can end the line early,
    // while 0x1F and 0x7F stay and "\xC3\xA9" narrows to 0xE9 as in ToNarrowText.
    EXPECT_EQ(ToLineBytes("a\rSaveConfig\n\t\x1E\x1F\x7F\xC3\xA9"), "aSaveConfig\x1F\x7F\xE9");
}

}  // namespace
}  // namespace brevant
