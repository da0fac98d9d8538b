// Writing a model as configuration text and reading it back: every value the text holds comes
// back, within the text's own limits, and a second write gives the same bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "model/configtext.h"
#include "model/configurationmodel.h"

namespace brevant {
namespace {

// Nine significant digits tell any two floats apart, so two records differ as text exactly when
// their values differ; 0.1f, for instance, prints as 0.100000001.
std::string Num(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);  // exact for a float
    return buffer;
}

// Every value a setup file holds, one record per line, so that a difference names its record.
std::vector<std::string> FileValues(const ConfigurationModel& m) {
    // Records go in a fixed order, analog inputs first and modem settings last, so index i names
    // the same record in both lists.
    std::vector<std::string> out;
    for (int c = 0; c < AnalogChannels; ++c) {
        const AnalogInput& a = m.Analog[c];
        std::ostringstream s;
        s << "AIN" << c + 1 << " M=" << a.Measure << " P=" << a.Poly << " O=" << a.Output;
        // AIN1..AIN8 carry only a vector flag and AIN9 onwards only ratio, range and polarity, the
        // split the text uses, so a field the text does not hold stays out of the comparison.
        if (c < 8) {
            s << " V=" << a.Vect;
        } else {
            s << " R=" << a.Ratio << " G=" << a.Range << " U=" << a.Polarity;
        }
        out.push_back(s.str());
    }
    for (int c = 0; c < DigitalChannels; ++c) {
        const DigitalInput& d = m.Digital[c];
        out.push_back("DIN" + std::to_string(c + 1) + " M=" + std::to_string(d.Measure) +
                      " T=" + d.Type + " P=" + d.Poly + " O=" + d.Output);
    }
    for (int c = 0; c < InternalChannels; ++c) {
        const InternalInput& i = m.Internal[c];
        out.push_back("IIN" + std::to_string(c + 1) + " B=" + i.Input1 + " C=" + i.Input2 +
                      " P=" + i.Poly + " O=" + i.Output);
    }
    for (int c = 0; c < SerialChannels; ++c) {
        const SerialInput& s = m.Serial[c];
        out.push_back("SIN" + std::to_string(c + 1) + " M=" + std::to_string(s.Measure) +
                      " C=" + s.Com + " S=" + s.BaudRate + " B=" + s.Bits + " P=" + s.Parity +
                      " T=" + s.StopBits + " D=" + s.Driver + " A=" + s.Address);
    }
    for (int c = 0; c < OutputChannels; ++c) {
        const OutputChannel& o = m.Outputs[c];
        out.push_back("OUT" + std::to_string(c + 1) + " I=" + o.Input +
                      " N=" + std::to_string(o.Min) + " X=" + std::to_string(o.Max) +
                      " S=" + std::to_string(o.Sdev) + " V=" + std::to_string(o.Vect) +
                      " P=" + o.Poly + " A=" + o.Alias);
    }
    for (int c = 0; c < WarningRules; ++c) {
        const WarningRule& e = m.Warnings[c];
        std::string bits;
        // Flags go from T[15] down to T[0], so the leftmost digit after B= is the last flag.
        for (int t = 15; t >= 0; --t) bits += std::to_string(e.T[t]);
        out.push_back("EWS" + std::to_string(c + 1) + " I=" + e.Input + " T=" + e.Type +
                      " L=" + e.LogInt + " M=" + e.ModemInt + " A=" + e.Alarm + " U=" + e.Units +
                      " B=" + bits);
    }
    for (int c = 0; c < Polynomials; ++c) {
        const Polynomial& p = m.Polys[c];
        // Coefficients go through Num, not std::to_string, whose six fixed decimals would write
        // 1e-8 as 0.000000.
        out.push_back("P" + std::to_string(c + 1) + " " + Num(p.A0) + " " + Num(p.A1) + " " +
                      Num(p.A2) + " " + Num(p.A3));
    }
    for (int n = 0; n < SmsNumberCount; ++n) {
        out.push_back("SMS" + std::to_string(n + 1) + " " + m.Modem.SmsNumbers[n]);
    }
    const SystemSettings& s = m.System;
    out.push_back("Name " + s.Name);
    out.push_back("MeasInterval " + std::to_string(s.MeasInterval));
    out.push_back("MeasDelay " + std::to_string(s.MeasDelay));
    out.push_back("LogInterval " + std::to_string(s.LogInterval));
    out.push_back("RepInterval " + std::to_string(s.RepInterval));
    out.push_back("Vref " + Num(s.Vref));
    out.push_back("Serial1 " + s.Serial1);
    out.push_back("Serial2 " + s.Serial2);
    out.push_back("DataFormat " + s.DataFormat);
    out.push_back("RS485Address " + s.RS485Address);
    out.push_back("RS485 " + std::to_string(s.RS485));
    out.push_back("EWS " + std::to_string(s.EWS));
    const ModemSettings& d = m.Modem;
    out.push_back("ModemInterval " + Num(d.ModemInterval));
    // Hour and minute are not zero-padded: {23, 59} gives "23:59" and {7, 5} would give "7:5";
    // both models pass through the same form.
    out.push_back("ModemOnTime " + std::to_string(d.ModemOnTime.Hour) + ":" +
                  std::to_string(d.ModemOnTime.Minute));
    out.push_back("ModemOnDuration " + std::to_string(d.ModemOnDuration));
    out.push_back("ModemPIN " + d.ModemPIN);
    out.push_back("APN " + d.APN);
    out.push_back("IP " + d.IP);
    out.push_back("EmailFrom " + d.EmailFrom);
    out.push_back("EmailTo " + d.EmailTo);
    out.push_back("UserName " + d.UserName);
    out.push_back("Password " + d.Password);
    out.push_back("TimeServer " + d.TimeServer);
    out.push_back("TimeZone " + std::to_string(d.TimeZone));
    out.push_back("ModemMode " + d.ModemMode);
    out.push_back("SmsCenter " + d.SmsCenter);
    out.push_back("IPConnect " + d.IPConnect);
    out.push_back("IPConfig " + d.IPConfig);
    out.push_back("UserNameConfig " + d.UserNameConfig);
    out.push_back("PasswordConfig " + d.PasswordConfig);
    out.push_back("UserNameApn " + d.UserNameApn);
    out.push_back("PasswordApn " + d.PasswordApn);
    return out;
}

// Sizes are asserted first, so the loop never reads past the shorter list.
void ExpectSameFileValues(const ConfigurationModel& expected, const ConfigurationModel& actual) {
    const std::vector<std::string> want = FileValues(expected);
    const std::vector<std::string> got = FileValues(actual);
    ASSERT_EQ(want.size(), got.size());
    // One check per record, so a failure prints the two differing records rather than the whole
    // model.
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(want[i], got[i]);
}

// Every value a setup file holds set away from its default, each record different, and with
// the traps of the text: values holding other keys, blanks inside and at the end, the longest
// numbers the logger's buffers take, negative numbers and floats that need an exponent.
ConfigurationModel RichModel() {
    // Defaults first, so every field the loops below leave alone still has a defined value.
    ConfigurationModel m;
    ApplyDefaults(m);
    // Eight ranges picked by c % 8, so neighbouring analog channels never share a range.
    const char* ranges[] = {"2500", "1250", "625", "312", "156", "78", "39", "19"};
    for (int c = 0; c < AnalogChannels; ++c) {
        AnalogInput& a = m.Analog[c];
        // Measure alternates 0, 1, 0, … while the vector and ratio flags run opposite, so each
        // record mixes set and cleared flags.
        a.Measure = c % 2;
        a.Poly = "P" + std::to_string(c % 16 + 1);
        a.Output = "O" + std::to_string(c + 1);
        if (c < 8) {
            a.Vect = (c + 1) % 2;
        } else {
            a.Ratio = (c + 1) % 2;
            a.Range = ranges[c % 8];
            a.Polarity = c % 3 == 0 ? "UNIP" : "BIP";
        }
    }
    const char* types[] = {"FREQ", "COUNT", "TIME"};
    for (int c = 0; c < DigitalChannels; ++c) {
        DigitalInput& d = m.Digital[c];
        d.Measure = (c + 1) % 2;
        d.Type = types[c % 3];
        d.Poly = "P" + std::to_string(16 - c);
        d.Output = "O" + std::to_string(20 + c);
    }
    for (int c = 0; c < InternalChannels; ++c) {
        InternalInput& i = m.Internal[c];
        i.Input1 = "O" + std::to_string(c + 1);
        // Odd internal channels take "0" as second input and even ones O(32 - c), e.g. c = 0 gives
        // "O32".
        i.Input2 = c % 2 ? "0" : "O" + std::to_string(32 - c);
        i.Poly = "P" + std::to_string(c % 16 + 1);
        i.Output = "O" + std::to_string(c + 2);
    }
    const char* parities[] = {"None", "Even", "Odd"};
    for (int c = 0; c < SerialChannels; ++c) {
        SerialInput& s = m.Serial[c];
        s.Measure = c % 2;
        s.Com = c % 2 ? "COM2" : "COM1";
        s.BaudRate = c % 2 ? "9600" : "38400";
        s.Bits = c % 2 ? "7" : "8";
        s.Parity = parities[c % 3];
        s.StopBits = c % 2 ? "2" : "1";
        // Only the first serial input has the driver "NONE"; the others get "WXT52" followed by
        // their index.
        s.Driver = c == 0 ? "NONE" : "WXT52" + std::to_string(c);
        s.Address = std::to_string(c) + "A";
    }
    // "S1_Wind speed" is a serial input's value name with a blank, one of the forms that must come
    // back whole.
    const char* inputs[] = {"A3", "D2", "I15", "S1_Wind speed", "0"};
    for (int c = 0; c < OutputChannels; ++c) {
        OutputChannel& o = m.Outputs[c];
        o.Input = inputs[c % 5];
        o.Min = c % 2;
        o.Max = (c / 2) % 2;
        o.Sdev = (c / 4) % 2;
        o.Vect = (c + 1) % 2;
        o.Poly = "P" + std::to_string(c % 16 + 1);
        // Each alias holds inner blanks and words that are also keys, e.g. "Out 1 SN IP Name".
        o.Alias = "Out " + std::to_string(c + 1) + " SN IP Name";
    }
    const char* ruleTypes[] = {"MORE", "LESS10M", "WL2", "RG24H", "DOOR"};
    for (int c = 0; c < WarningRules; ++c) {
        WarningRule& e = m.Warnings[c];
        e.Input = "O" + std::to_string(c + 1);
        e.Type = ruleTypes[c % 5];
        e.LogInt = std::to_string(60 * (c + 1));
        e.ModemInt = std::to_string(c + 5);
        // std::to_string of a double gives six decimals, so c = 3 writes "4.500000".
        e.Alarm = std::to_string(c * 1.5);
        e.Units = c % 2 ? "cm" : "mm/h";
        // A flag is set where (t + c) % 3 == 0: for c = 0 that is T[0], T[3], …, T[15], and each
        // further rule shifts the pattern by one.
        for (int t = 0; t < 16; ++t) e.T[t] = (t + c) % 3 == 0 ? 1 : 0;
    }
    // Tiny, huge and near-maximum values that %.9g prints with an exponent, e.g. 1e20f as
    // 1.00000002e+20.
    const float coefficients[] = {0.5f,  -3.25f,   1e-8f,      123456.7f,    -0.001234567f,
                                  1e20f, 2.5e-30f, 9999999.0f, 3.402823e38f, -7.0f};
    for (int c = 0; c < Polynomials; ++c) {
        Polynomial& p = m.Polys[c];
        p.A0 = coefficients[c % 10];
        p.A1 = coefficients[(c + 3) % 10];
        p.A2 = coefficients[(c + 6) % 10];
        // A3 runs from -8 upward with the channel, giving negative, zero and positive constants.
        p.A3 = static_cast<float>(c) - 8.0f;
    }
    for (int n = 0; n < SmsNumberCount; ++n) {
        m.Modem.SmsNumbers[n] = "+49 170 " + std::to_string(1000 + n);
    }
    m.Modem.SmsNumbers[13] = "";  // an empty number among set ones

    SystemSettings& s = m.System;
    s.Name = "Lake SN 3 Station ";  // holds the first key of the table; trailing blank stays
    s.MeasInterval = 999999999;
    s.MeasDelay = 255;
    // A negative interval, so the sign must survive writing and reading.
    s.LogInterval = -3600;
    s.RepInterval = 99999;
    s.Vref = 2498.75f;
    s.Serial1 = "9600";
    s.Serial2 = "57600";
    s.DataFormat = "CSV";
    s.RS485Address = "17";
    s.RS485 = 1;
    s.EWS = 1;

    ModemSettings& d = m.Modem;
    d.ModemInterval = 1.5f;
    d.ModemOnTime = {23, 59};
    d.ModemOnDuration = 45;
    d.ModemPIN = "0000";
    d.APN = "internet.example";
    d.IP = "192.0.2.17";
    d.EmailFrom = "logger@example.org";
    d.EmailTo = "Name Time Date@example.org";
    d.UserName = "field tech";
    d.Password = "p IP w EWS 1";
    d.TimeServer = "pool.example.org";
    d.TimeZone = -11;
    d.ModemMode = "FTP";
    d.SmsCenter = "+49 171 0760000";
    d.IPConnect = "1";
    d.IPConfig = "10.0.0.1:8080";
    d.UserNameConfig = "cfg";
    d.PasswordConfig = "SmsNumber 3 x";
    d.UserNameApn = "apn user";
    d.PasswordApn = "apn pass";
    return m;
}

// The sink gathers every written byte in one string, which the tests compare exactly.
std::string Write(const ConfigurationModel& m) {
    StringSink sink;
    WriteConfigurationText(m, sink);
    return sink.bytes;
}

// Reading into defaults, not into the model that was written, makes any value the text loses show
// up as a difference.
ConfigurationModel ReadIntoDefaults(const std::string& text) {
    ConfigurationModel m;
    ApplyDefaults(m);
    ParseConfigurationText(m, text.data(), text.size());
    return m;
}

// Each unused line adds "line: reason" and a line end, so an empty text means the parser used
// every line.
class RecordingObserver : public ParseObserver {
public:
    void LineNotUsed(int line, const std::string& what) override {
        text += std::to_string(line) + ": " + what + "\n";
    }
    std::string text;
};

TEST(RoundTrip, RichModelReadsBackEveryValueTheFileHolds) {
    const ConfigurationModel rich = RichModel();
    // The rich model stays within the text's limits (the next tests cover those), so every
    // value comes back exactly, a serial input's value name included.
    ExpectSameFileValues(rich, ReadIntoDefaults(Write(rich)));
}

TEST(RoundTrip, WriteParseWriteIsAFixedPoint) {
    // Writing what was read must give the same bytes, so no value drifts through one read.
    const std::string first = Write(RichModel());
    const std::string second = Write(ReadIntoDefaults(first));
    EXPECT_EQ(first, second);
    // Parsing on top of the same values changes nothing either.
    ConfigurationModel again = RichModel();
    // Parsing onto a model that already holds every value must leave it as it is.
    ParseConfigurationText(again, first.data(), first.size());
    EXPECT_EQ(Write(again), first);
}

TEST(RoundTrip, LineByLineAsASetupFileReadsLikeTheWholeText) {
    const std::string text = Write(RichModel());
    ConfigurationModel byLine;
    ApplyDefaults(byLine);
    for (std::size_t start = 0; start < text.size();) {
        // Each piece runs up to and including its '\n', as a setup file sent line by line would
        // arrive.
        const std::size_t end = text.find('\n', start) + 1;
        ParseConfigurationText(byLine, text.data() + start, end - start);
        start = end;
    }
    // Compared with a whole-text read, so the result must not depend on how the text is split
    // across calls.
    ExpectSameFileValues(ReadIntoDefaults(text), byLine);
}

TEST(RoundTrip, WrittenFileOfRichModelChecksClean) {
    const std::string text = Write(RichModel());
    RecordingObserver observer;
    ConfigurationModel m;
    ApplyDefaults(m);
    // Only this read passes an observer; the other tests use the three-argument form.
    ParseConfigurationText(m, text.data(), text.size(), &observer);
    EXPECT_EQ(observer.text, "");
}

// What the text cannot carry, and how it comes back.
TEST(RoundTrip, ValuesOutsideTheTextsLimitsComeBackInTheirDocumentedForm) {
    ConfigurationModel m = RichModel();
    // The analog and digital references lose the value name after the underscore, while the serial
    // one keeps it whole, as the checks below expect.
    m.Outputs[0].Input = "A3_Temperature";
    m.Outputs[1].Input = "D2_Rain gauge";
    m.Outputs[2].Input = "S2_Level_max";
    m.System.Name = "  Lake";  // key-line values lose leading blanks
    m.Modem.APN =
        "Stra\xC3\x9F"
        "e\tnet";                           // U+00DF and a tab: outside 31..127
    m.Outputs[3].Alias = "Nord\xC3\xA9st";  // channel-line texts too
    m.Polys[0].A0 = 1234567.8f;             // seven significant digits
    m.Polys[0].A1 = 12345678.0f;
    m.Polys[0].A2 = 0.1234567891f;
    m.System.Vref = 2500.1234f;  // three decimals
    m.Modem.ModemInterval = 0.1234f;

    const ConfigurationModel back = ReadIntoDefaults(Write(m));
    EXPECT_EQ(back.Outputs[0].Input, "A3");
    EXPECT_EQ(back.Outputs[1].Input, "D2");
    EXPECT_EQ(back.Outputs[2].Input, "S2_Level_max");
    EXPECT_EQ(back.System.Name, "Lake");
    // Both the two-byte character and the tab are dropped, leaving "Stra", "e" and "net" joined.
    EXPECT_EQ(back.Modem.APN, "Straenet");
    EXPECT_EQ(back.Outputs[3].Alias, "Nordst");
    // Seven significant digits: 1234567.8 rounds to 1234568, 12345678 to 12345680 and 0.1234567891
    // to 0.1234568.
    EXPECT_EQ(back.Polys[0].A0, 1234568.0f);
    EXPECT_EQ(back.Polys[0].A1, 12345680.0f);
    EXPECT_EQ(back.Polys[0].A2, 0.1234568f);
    // Three decimals: 2500.1234 becomes 2500.123 and 0.1234 becomes 0.123.
    EXPECT_EQ(back.System.Vref, 2500.123f);
    EXPECT_EQ(back.Modem.ModemInterval, 0.123f);
}

// Values the file does not hold keep what the reading model had.
TEST(RoundTrip, ValuesNotInTheFileKeepTheReadersValues) {
    ConfigurationModel source = RichModel();
    // Sensor and SN are set only on the writing side and do not reach the reader, while
    // ModemNumber is cleared by its blank line.
    source.Analog[2].Sensor = "PT100";
    source.System.SN = "20110512";
    source.Modem.ModemNumber = "+49 170 9";
    const std::string text = Write(source);

    ConfigurationModel reader;
    ApplyDefaults(reader);
    reader.Analog[2].Sensor = "kept";
    reader.Analog[2].Range = "625";  // AIN1..AIN8 carry no range in the text
    reader.Analog[12].Vect = 1;      // nor AIN9..AIN20 a vector flag
    reader.System.SN = "kept";
    reader.Modem.ModemNumber = "+49 kept";
    ParseConfigurationText(reader, text.data(), text.size());

    // The file carries neither the sensor name nor SN, so the reader's own values stay.
    EXPECT_EQ(reader.Analog[2].Sensor, "kept");
    EXPECT_EQ(reader.Analog[2].Range, "625");
    EXPECT_EQ(reader.Analog[12].Vect, 1);
    EXPECT_EQ(reader.System.SN, "kept");
    EXPECT_EQ(reader.Modem.ModemNumber, "");  // the written line has blanks only
}

}  // namespace
}  // namespace brevant
