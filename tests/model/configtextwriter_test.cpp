/*
 * Tests the configuration text built from a ConfigurationModel. WrittenLines runs
 * WriteConfigurationText into a StringSink and splits the bytes at CR LF. Defaults builds a model
 * through ApplyDefaults, so each test changes only the fields it checks. The tests pin the line
 * count and order, the channel-line encodings and number formats of configlines, eight-bit output,
 * the dropping of line breaks inside values, and the detection of lines longer than the logger
 * takes. They also cover secret masking and the key-line table's orders.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/configlines.h"
#include "model/configtext.h"

namespace brevant {
namespace {

// Returns the lines without their CR LF terminators; bytes after the last CR LF are left out of
// the result and caught by the check below.
std::vector<std::string> WrittenLines(const ConfigurationModel& m) {
    StringSink sink;
    WriteConfigurationText(m, sink);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each search starts two bytes past the previous terminator, so the bytes "A\r\nB\r\n" give
    // "A" and "B" and leave start at 6, the full size.
    for (std::size_t end; (end = sink.bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(sink.bytes.substr(start, end - start));
    }
    // start reaches the size only when the output is empty or ends in CR LF; a lone CR or LF
    // inside a line is not a terminator and does not split it.
    EXPECT_EQ(start, sink.bytes.size()) << "every line ends in CR LF";
    return lines;
}

// Gives each test the same starting model, so any difference in the written text comes from the
// test's own changes.
ConfigurationModel Defaults() {
    ConfigurationModel m;
    ApplyDefaults(m);
    return m;
}

TEST(WriteConfigurationText, DefaultModelGivesTheFixedLineOrder) {
    const std::vector<std::string> lines = WrittenLines(Defaults());
    // 33 key lines, the channel blocks, 16 SMS numbers and the closing SaveConfig, EWS, SaveConfig
    // make up these 171 lines.
    ASSERT_EQ(lines.size(), 171u);
    const std::vector<std::string> head = {"EWS 0",
                                           "Name ",
                                           "MeasInterval 0",
                                           "MeasDelay 0",
                                           "LogInterval 0",
                                           "RepInterval 0",
                                           "Vref 2500.000",
                                           "Serial1 115200",
                                           "Serial2 115200",
                                           "DataFormat 0",
                                           "RS485Address ",
                                           "RS485 0",
                                           "ModemInterval 0.000",
                                           "ModemOnTime 0:0:00",
                                           "ModemOnDuration 0",
                                           "ModemPIN ",
                                           "ModemNumber   ",
                                           "APN ",
                                           "IP ",
                                           "EmailFrom ",
                                           "EmailTo ",
                                           "UserName ",
                                           "Password ",
                                           "TimeServer ",
                                           "TimeZone 0",
                                           "Ftp 0",
                                           "SmsCenter ",
                                           "IPConnect ",
                                           "IPConfig ",
                                           "UserNameConfig ",
                                           "PasswordConfig ",
                                           "UserNameApn ",
                                           "PasswordApn "};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);

    // Channel blocks follow in their fixed order, each channel in use written once.
    EXPECT_EQ(lines[33], "a 1, M=0, V=0, P=1, O=0");
    // By these indices the blocks start at 33 (analog), 53 (digital), 61 (internal), 80 (serial),
    // 88 (outputs), 120 (warnings), 136 (polynomials) and 152 (SMS numbers); analog channel 9 uses
    // the U, G, R fields where channel 1 has V.
    EXPECT_EQ(lines[41], "a 9, M=0, U=0, G=1, R=0, P=1, O=0");
    EXPECT_EQ(lines[53], "d 1, M=0, F=1, P=1, O=0");
    EXPECT_EQ(lines[61], "i 1, B=0, C=0, P=1, O=0");
    EXPECT_EQ(lines[80], "s 1, M=0, C=1, S=115200, B=8, P=None, T=1, D=, A=");
    EXPECT_EQ(lines[88], "o 1, I=0, N=0, X=0, S=0, V=0, P=1, A=");
    EXPECT_EQ(lines[120], "e 1, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000000");
    // Polynomial 1 is written as the identity, A1 = 1, while polynomial 2 is all zeros, matching
    // the defaults.
    EXPECT_EQ(lines[136], "p 1, 0=0, 1=1, 2=0, 3=0");
    EXPECT_EQ(lines[137], "p 2, 0=0, 1=0, 2=0, 3=0");
    EXPECT_EQ(lines[152], "SmsNumber 1 ");
    EXPECT_EQ(lines[167], "SmsNumber 16 ");
    // The model is saved with EWS 0, then EWS is set again and saved a second time.
    EXPECT_EQ(lines[168], "SaveConfig");
    EXPECT_EQ(lines[169], "EWS 0");
    EXPECT_EQ(lines[170], "SaveConfig");
}

// The first line always writes EWS 0; the model's own EWS value appears only in the closing EWS
// line, index 169.
TEST(WriteConfigurationText, EwsOnlyComesBackOnAtTheEnd) {
    ConfigurationModel m = Defaults();
    m.System.EWS = 1;
    const std::vector<std::string> lines = WrittenLines(m);
    EXPECT_EQ(lines.front(), "EWS 0");
    EXPECT_EQ(lines[169], "EWS 1");
}

TEST(ConfigLines, ValueEncodings) {
    ConfigurationModel m = Defaults();
    // Written as "6:5:00": hour and minute without zero padding and a fixed ":00" for seconds.
    m.Modem.ModemOnTime = {6, 5};
    m.Analog[9].Range = "1250";
    // Channel 5 writes the V form, so its range does not show; channel 10 writes G, and "1250"
    // there gives G=2 where the default "2500" gives G=1.
    m.Analog[4].Range = "1250";
    // Fields are Measure, Ratio, Vect, Range, Polarity, Sensor, Poly, Output: "UNIP" gives U=1,
    // Ratio gives R=1, "19" gives G=8, and "P16" and "O32" lose their letter.
    m.Analog[10] = {1, 1, 0, "19", "UNIP", "", "P16", "O32"};
    // A range of "999" on channel 12 is written as G=1, the same as the default range.
    m.Analog[11].Range = "999";
    // Type "" gives F=0, "COUNT" gives C=1 and "TIME" gives T=1, each in place of the F field that
    // the default "FREQ" writes as F=1.
    m.Digital[0].Type = "";
    m.Digital[1].Type = "COUNT";
    m.Digital[2].Type = "TIME";
    // T[0] sets the last character of B and T[15] the first, so B lists the flags from index 15
    // down to 0.
    m.Warnings[0].T[0] = 1;
    m.Warnings[1].T[15] = 1;
    // "D2_Rain" is written as "D2", while "S1_Temp_Air" stays whole and "A3" is unchanged.
    m.Outputs[0].Input = "D2_Rain";
    m.Outputs[1].Input = "S1_Temp_Air";
    m.Outputs[2].Input = "A3";
    // "COM2" is written as C=2.
    m.Serial[0].Com = "COM2";
    // "CSV" is written as 1 where the default "Default" gives 0, and ModemMode "FTP" gives Ftp 1
    // where "EMAIL" gives 0.
    m.System.DataFormat = "CSV";
    m.Modem.ModemMode = "FTP";
    // Internal inputs keep the letter of their source, B=O5, unlike the P and O fields of analog
    // lines.
    m.Internal[4].Input1 = "O5";

    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {configlines::Line("ModemOnTime", m), "ModemOnTime 6:5:00"},
        {configlines::Analog(m, 10), "a 10, M=0, U=0, G=2, R=0, P=1, O=0"},
        {configlines::Analog(m, 5), "a 5, M=0, V=0, P=1, O=0"},
        {configlines::Analog(m, 11), "a 11, M=1, U=1, G=8, R=1, P=16, O=32"},
        {configlines::Analog(m, 12), "a 12, M=0, U=0, G=1, R=0, P=1, O=0"},
        {configlines::Digital(m, 1), "d 1, M=0, F=0, P=1, O=0"},
        {configlines::Digital(m, 2), "d 2, M=0, C=1, P=1, O=0"},
        {configlines::Digital(m, 3), "d 3, M=0, T=1, P=1, O=0"},
        {configlines::Warning(m, 1), "e 1, I=0, T=NONE, L=, M=, A=, U=, B=0000000000000001"},
        {configlines::Warning(m, 2), "e 2, I=0, T=NONE, L=, M=, A=, U=, B=1000000000000000"},
        {configlines::Output(m, 1), "o 1, I=D2, N=0, X=0, S=0, V=0, P=1, A="},
        {configlines::Output(m, 2), "o 2, I=S1_Temp_Air, N=0, X=0, S=0, V=0, P=1, A="},
        {configlines::Output(m, 3), "o 3, I=A3, N=0, X=0, S=0, V=0, P=1, A="},
        {configlines::Serial(m, 1), "s 1, M=0, C=2, S=115200, B=8, P=None, T=1, D=, A="},
        {configlines::Internal(m, 5), "i 5, B=O5, C=0, P=1, O=0"},
        {configlines::Line("DataFormat", m), "DataFormat 1"},
        {configlines::Line("Ftp", m), "Ftp 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// A Measure of 2 and an RS485 of -1 are both written as 0.
TEST(ConfigLines, FlagsOtherThanOneAreWrittenAsZero) {
    ConfigurationModel m = Defaults();
    m.Analog[0].Measure = 2;
    m.System.RS485 = -1;
    EXPECT_EQ(configlines::Analog(m, 1), "a 1, M=0, V=0, P=1, O=0");
    EXPECT_EQ(configlines::Line("RS485", m), "RS485 0");
}

// The coefficient form keeps at most seven significant digits and writes exponents with three
// digits, as in 1.234568e+007; the fixed form always has three decimals.
TEST(ConfigLines, NumberFormats) {
    struct Case {
        double value;
        const char* coefficient;
        const char* fixed;
    };
    const Case cases[] = {
        {0.0, "0", "0.000"},
        {0.5, "0.5", "0.500"},
        {-245.9f, "-245.9", "-245.900"},
        {1234567.8f, "1234568", "1234567.750"},
        {12345678.0, "1.234568e+007", "12345678.000"},
        {1e-8, "1e-008", "0.000"},
        {0.0001, "0.0001", "0.000"},
        {1.5e100, "1.5e+100", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(configlines::FormatCoefficient(c.value), c.coefficient);
        if (c.fixed) {
            EXPECT_EQ(configlines::FormatFixed3(c.value), c.fixed);
        }
    }
}

TEST(WriteConfigurationText, TextIsWrittenAsEightBitCharacters) {
    ConfigurationModel m = Defaults();
    m.System.Name = "Sta\xC3\xA9tion \xE2\x82\xAC";  // e acute is Latin-1, the euro sign is not
    // A character that fits one byte is written as that byte, and one that does not becomes a
    // single '?'.
    EXPECT_EQ(WrittenLines(m)[1], "Name Sta\xE9tion ?");
}

TEST(WriteConfigurationText, LineBreaksInsideAValueCannotAddLines) {
    ConfigurationModel m = Defaults();
    // The CR is dropped, so "SaveConfig" cannot become a line of its own and the count stays 171.
    m.System.Name = "x\rSaveConfig";
    // CR, LF and the tab are all removed, leaving "aEWS 1" inside the alias field.
    m.Outputs[0].Alias = "a\r\nEWS 1\t";
    const std::vector<std::string> lines = WrittenLines(m);
    ASSERT_EQ(lines.size(), 171u);
    EXPECT_EQ(lines[1], "Name xSaveConfig");
    EXPECT_EQ(lines[88], "o 1, I=0, N=0, X=0, S=0, V=0, P=1, A=aEWS 1");
}

// Neither a 212-character address nor a seven-digit interval is cut short.
TEST(WriteConfigurationText, LongValuesAreWrittenWhole) {
    ConfigurationModel m = Defaults();
    m.Modem.EmailTo = std::string(200, 'x') + "@example.org";
    m.System.RepInterval = 1234567;
    const std::vector<std::string> lines = WrittenLines(m);
    EXPECT_EQ(lines[20], "EmailTo " + m.Modem.EmailTo);
    EXPECT_EQ(lines[5], "RepInterval 1234567");
}

// Each reported line carries its terminator, so "Name " plus 122 characters plus CR is 128 bytes,
// one too many.
TEST(LinesTooLongForLogger, FindsEveryLineTheLoggerWouldCutAndOnlyThose) {
    // "Name " and 121 characters and CR are the 127 bytes the logger takes.
    struct Case {
        const char* what;
        void (*change)(ConfigurationModel&);
        std::vector<std::string> tooLong;
    };
    const std::vector<Case> cases = {
        {"defaults", [](ConfigurationModel&) {}, {}},
        {"longest name that fits", [](ConfigurationModel& m) { m.System.Name.assign(121, 'n'); },
         {}},
        {"one more", [](ConfigurationModel& m) { m.System.Name.assign(122, 'n'); },
         {"Name " + std::string(122, 'n') + "\r"}},
        {"an output's alias",
         [](ConfigurationModel& m) { m.Outputs[11].Alias.assign(100, 'a'); },
         {"o 12, I=0, N=0, X=0, S=0, V=0, P=1, A=" + std::string(100, 'a') + "\r"}},
        {"a secret, then an SMS number, in sending order",
         [](ConfigurationModel& m) {
             // The SMS number is changed first, yet the result lists the password first: lines are
             // reported in the order they are written.
             m.Modem.SmsNumbers[15].assign(130, '5');
             m.Modem.Password.assign(130, 'p');
         },
         {"Password " + std::string(130, 'p') + "\r",
          "SmsNumber 16 " + std::string(130, '5') + "\r"}},
    };
    for (const Case& c : cases) {
        ConfigurationModel m = Defaults();
        c.change(m);
        EXPECT_EQ(LinesTooLongForLogger(m), c.tooLong) << c.what;
    }

    // The clock lines go with CR LF: one byte less for the value.
    ConfigurationModel m = Defaults();
    // The date line is 126 characters, and with CR LF it is 128 bytes, over the 127 the logger
    // takes.
    m.System.Date = {"1", "1", std::string(117, '2')};
    EXPECT_EQ(configlines::Date(m.System.Date).size(), 126u);
    EXPECT_EQ(LinesTooLongForLogger(m),
              std::vector<std::string>{configlines::Date(m.System.Date) + "\r\n"});
}

// A non-empty value of a secret key becomes "****" with its CR kept; an empty value and a
// non-secret key such as UserName are left as they are.
TEST(ConfigLines, SecretsAreMaskedForDisplay) {
    EXPECT_EQ(configlines::MaskSecrets("ModemPIN 1234\r"), "ModemPIN ****\r");
    EXPECT_EQ(configlines::MaskSecrets("PasswordApn s3cret\r"), "PasswordApn ****\r");
    EXPECT_EQ(configlines::MaskSecrets("Password \r"), "Password \r");
    EXPECT_EQ(configlines::MaskSecrets("UserName tech\r"), "UserName tech\r");
}

// Each key line has a place of its own in the reader's search and in its part of the upload, so
// neither order depends on how the table happens to be sorted; and every key reads back what its
// line writes, the reader finding the line by the same key.
TEST(ConfigLines, KeyLineTableGivesEveryOrderOnePlacePerLine) {
    // Unique search positions whose smallest is 1 and largest is the table size must be exactly 1
    // to N.
    std::set<int> searched;
    std::set<std::pair<configlines::UploadPart, int>> uploaded;
    for (const configlines::KeyLine& line : configlines::KeyLines()) {
        EXPECT_TRUE(searched.insert(line.search).second) << line.key;
        // Lines sent alone have no upload order, so only the others must be unique within their
        // part.
        if (line.upload != configlines::UploadPart::Alone) {
            EXPECT_TRUE(uploaded.insert({line.upload, line.uploadOrder}).second) << line.key;
        }
        // Comparing addresses shows the lookup returns this very table entry, so no two lines
        // share a key.
        EXPECT_EQ(&configlines::KeyLineOf(line.key), &line);
    }
    EXPECT_EQ(*searched.begin(), 1);
    EXPECT_EQ(*searched.rbegin(), static_cast<int>(configlines::KeyLines().size()));
    // An unknown key throws out_of_range.
    EXPECT_THROW(configlines::KeyLineOf("Nothing"), std::out_of_range);
}

}  // namespace
}  // namespace brevant
