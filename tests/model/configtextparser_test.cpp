// The configuration text parser: line kinds, decodings, what it must never write, and what it
// tells the command-line check about.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "model/configtext.h"
#include "model/configurationmodel.h"

namespace brevant {
namespace {

// Prints with %.7g, seven significant digits. For example, 1234568 stays whole and 12345678
// becomes 1.234568e+07. Exponents get at least two digits, so -2e-008 read from a line prints as
// -2e-08.
std::string Num(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

// Each record helper lists every field of one record as letter=value, using the letters of the
// channel lines (G for the range, U for the polarity, N and X for min and max). One expected
// string then pins down the whole record, and a field changed by mistake shows.
std::string AnalogText(const AnalogInput& a) {
    return "M=" + std::to_string(a.Measure) + " R=" + std::to_string(a.Ratio) +
           " V=" + std::to_string(a.Vect) + " G=" + a.Range + " U=" + a.Polarity +
           " A=" + a.Sensor + " P=" + a.Poly + " O=" + a.Output;
}

std::string DigitalText(const DigitalInput& d) {
    return "M=" + std::to_string(d.Measure) + " T=" + d.Type + " A=" + d.Sensor + " P=" + d.Poly +
           " O=" + d.Output;
}

std::string InternalText(const InternalInput& i) {
    return "B=" + i.Input1 + " C=" + i.Input2 + " A=" + i.Sensor + " P=" + i.Poly +
           " O=" + i.Output;
}

std::string SerialText(const SerialInput& s) {
    return "M=" + std::to_string(s.Measure) + " C=" + s.Com + " S=" + s.BaudRate + " B=" + s.Bits +
           " P=" + s.Parity + " T=" + s.StopBits + " D=" + s.Driver + " A=" + s.Address;
}

std::string OutputText(const OutputChannel& o) {
    return "I=" + o.Input + " N=" + std::to_string(o.Min) + " X=" + std::to_string(o.Max) +
           " S=" + std::to_string(o.Sdev) + " V=" + std::to_string(o.Vect) + " P=" + o.Poly +
           " A=" + o.Alias;
}

std::string WarningText(const WarningRule& e) {
    std::string bits;
    // Bits go from T[15] down to T[0], so the string reads in the same order as a B= field. After
    // B=0000000000000011, T[1] and T[0] are the bits set.
    for (int t = 15; t >= 0; --t) bits += std::to_string(e.T[t]);
    return "I=" + e.Input + " T=" + e.Type + " L=" + e.LogInt + " M=" + e.ModemInt +
           " A=" + e.Alarm + " U=" + e.Units + " B=" + bits;
}

std::string PolyText(const Polynomial& p) {
    return "0=" + Num(p.A0) + " 1=" + Num(p.A1) + " 2=" + Num(p.A2) + " 3=" + Num(p.A3);
}

// Every stored value, records beyond the channels in use included, one record per line, so
// that "nothing changed" also covers records the parser must not reach.
std::vector<std::string> Dump(const ConfigurationModel& m) {
    std::vector<std::string> out;
    // Each entry is the table name, the index and the record text, so a failed comparison names
    // the record.
    auto add = [&out](const std::string& name, std::size_t i, const std::string& text) {
        out.push_back(name + "[" + std::to_string(i) + "] " + text);
    };
    for (std::size_t i = 0; i < m.Analog.size(); ++i) add("Analog", i, AnalogText(m.Analog[i]));
    for (std::size_t i = 0; i < m.Digital.size(); ++i) add("Digital", i, DigitalText(m.Digital[i]));
    for (std::size_t i = 0; i < m.Internal.size(); ++i)
        add("Internal", i, InternalText(m.Internal[i]));
    for (std::size_t i = 0; i < m.Serial.size(); ++i) add("Serial", i, SerialText(m.Serial[i]));
    for (std::size_t i = 0; i < m.Outputs.size(); ++i) add("Outputs", i, OutputText(m.Outputs[i]));
    for (std::size_t i = 0; i < m.Warnings.size(); ++i)
        add("Warnings", i, WarningText(m.Warnings[i]));
    for (std::size_t i = 0; i < m.Polys.size(); ++i) add("Polys", i, PolyText(m.Polys[i]));
    for (std::size_t i = 0; i < m.Modem.SmsNumbers.size(); ++i)
        add("Sms", i, m.Modem.SmsNumbers[i]);
    // System, Modem and PcCom become one entry each, with every field joined by '|'. A stray write
    // to any of those fields therefore changes the dump.
    const SystemSettings& s = m.System;
    std::ostringstream sys;
    // The cast makes MeasDelay print as a number rather than as a character, which a one-byte type
    // would otherwise print.
    sys << s.Name << '|' << s.SN << '|' << s.Firmware << '|' << s.MeasInterval << '|'
        << int(s.MeasDelay) << '|' << s.LogInterval << '|' << s.RepInterval << '|' << Num(s.Vref)
        << '|' << s.Serial1 << '|' << s.Serial2 << '|' << s.DataFormat << '|' << s.RS485 << '|'
        << s.RS485Address << '|' << s.EWS << '|' << s.Date.Day << '.' << s.Date.Month << '.'
        << s.Date.Year << '|' << s.Time.Hour << ':' << s.Time.Minute << ':' << s.Time.Second << '|'
        << s.SetTime;
    out.push_back("System " + sys.str());
    const ModemSettings& d = m.Modem;
    std::ostringstream modem;
    modem << Num(d.ModemInterval) << '|' << d.ModemOnTime.Hour << ':' << d.ModemOnTime.Minute << '|'
          << d.ModemOnDuration << '|' << d.ModemPIN << '|' << d.ModemNumber << '|' << d.APN << '|'
          << d.IP << '|' << d.EmailFrom << '|' << d.EmailTo << '|' << d.UserName << '|'
          << d.Password << '|' << d.TimeServer << '|' << d.TimeZone << '|' << d.ModemMode << '|'
          << d.SmsCenter << '|' << d.IPConnect << '|' << d.IPConfig << '|' << d.UserNameConfig
          << '|' << d.PasswordConfig << '|' << d.UserNameApn << '|' << d.PasswordApn;
    out.push_back("Modem " + modem.str());
    out.push_back("PcCom " + m.PcCom.Port + '|' + m.PcCom.BaudRate + '|' +
                  std::to_string(m.PcCom.SetSystemTime) + '|' + m.PcCom.Device);
    return out;
}

// One report: the line number handed to LineNotUsed, counted from 1, and its message.
struct Report {
    int line;
    std::string what;
};

class RecordingObserver : public ParseObserver {
public:
    // Reports are kept in the order the parser sends them, and the tests compare them by position.
    void LineNotUsed(int line, const std::string& what) override {
        reports.push_back({line, what});
    }
    // Joins all reports as "line: text" lines, for printing when an expectation fails.
    std::string Summary() const {
        std::string s;
        for (const Report& r : reports) s += std::to_string(r.line) + ": " + r.what + "\n";
        return s;
    }
    std::vector<Report> reports;
};

class ParserTest : public ::testing::Test {
protected:
    // Every test starts from the defaults. Any value a case does not set is therefore the default
    // one, such as G=2500, U=BIP or P=P1.
    ParserTest() { ApplyDefaults(model); }

    // Passes a pointer and a size rather than a C string, so texts with embedded NUL bytes reach
    // the parser whole. The observer defaults to null, which the parser must accept.
    void Parse(std::string_view text, ParseObserver* observer = nullptr) {
        ParseConfigurationText(model, text.data(), text.size(), observer);
    }

    ConfigurationModel model;
};

// ---- Key lines ----------------------------------------------------------------------------

struct FieldCase {
    // One or more CR-ended lines, parsed from the defaults.
    const char* text;
    // Reads the value under test back as a string, so one case type serves fields of every type.
    std::function<std::string(const ConfigurationModel&)> field;
    std::string expected;
};

// gtest prints a failing parameter through PrintTo. The std::function member has no printer, so
// only the input text is shown.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class KeyLineTest : public ParserTest, public ::testing::WithParamInterface<FieldCase> {};

// Number cases: a whole number stops at its first non-digit, so 42abc gives 42. Text without
// digits, or a blank value, stores 0 over an earlier 5. Values beyond 32 bits clamp to 2147483647
// or -2147483648, and MeasDelay 300 gives 44, which is 300 less 256. Real numbers take a point and
// an exponent but never a comma, so 2499,5 gives 2499. 1e99 clamps to the largest float,
// 3.402823e+38, while inf and nan give 0.
TEST_P(KeyLineTest, StoresTheDecodedValue) {
    // Key cases: a key inside a longer key never sets it. UserName, UserNameConfig,
    // PasswordConfig, SystemOnTime and ModemOnTime leave Name, UserName, Password and Time alone,
    // and IPConnect leaves IP empty. Spaces after a key are skipped but trailing ones stay, so
    // "Password   s3cret " stores "s3cret ". A tab and bytes of 0x80 and above are dropped from
    // Name, and a key word later in a value is just part of that value.
    Parse(GetParam().text);
    // Switch cases: a blank RS485 sets the flag, and RS485Address does not switch it on. Ftp and
    // EWS keep their earlier value after 2 or 5. DataFormat 0 and 1 become names, while 3 stays as
    // its digit. SmsNumber slots count from 1, so slot 12 is SmsNumbers[11], and a blank or
    // missing text empties the slot.
    EXPECT_EQ(GetParam().field(model), GetParam().expected);
}

// The hour and minute print as numbers, so leading zeros vanish: 06:30:00 gives 6:30. A time with
// only two parts, 6:30, gives 6:0, and a lone 9 gives 0:0.
std::string OnTime(const ConfigurationModel& m) {
    return std::to_string(m.Modem.ModemOnTime.Hour) + ":" +
           std::to_string(m.Modem.ModemOnTime.Minute);
}
// Time parts are stored as text, so a missing part shows as an empty slot: Time 12:34 gives
// "12|34|".
std::string TimeOf(const ConfigurationModel& m) {
    return m.System.Time.Hour + "|" + m.System.Time.Minute + "|" + m.System.Time.Second;
}
// Date parts are text too, which keeps leading zeros such as 05.
std::string DateOf(const ConfigurationModel& m) {
    return m.System.Date.Day + "|" + m.System.Date.Month + "|" + m.System.Date.Year;
}

// Several cases are two lines, the first setting a value, so that "left unchanged" shows.
INSTANTIATE_TEST_SUITE_P(
    Parser, KeyLineTest,
    ::testing::Values(
        FieldCase{"MeasInterval 60 sec\r",
                  [](auto& m) { return std::to_string(m.System.MeasInterval); }, "60"},
        FieldCase{"MeasInterval 5\rMeasInterval abc\r",
                  [](auto& m) { return std::to_string(m.System.MeasInterval); }, "0"},
        FieldCase{"MeasInterval 5\rMeasInterval \r",
                  [](auto& m) { return std::to_string(m.System.MeasInterval); }, "0"},
        FieldCase{"MeasInterval 99999999999\r",
                  [](auto& m) { return std::to_string(m.System.MeasInterval); }, "2147483647"},
        FieldCase{"MeasInterval -99999999999\r",
                  [](auto& m) { return std::to_string(m.System.MeasInterval); }, "-2147483648"},
        FieldCase{"MeasInterval 42abc\r",
                  [](auto& m) { return std::to_string(m.System.MeasInterval); }, "42"},
        FieldCase{"MeasDelay 300 sec\r", [](auto& m) { return std::to_string(m.System.MeasDelay); },
                  "44"},
        FieldCase{"LogInterval +900\r",
                  [](auto& m) { return std::to_string(m.System.LogInterval); }, "900"},
        FieldCase{"RepInterval 45 sec\r",
                  [](auto& m) { return std::to_string(m.System.RepInterval); }, "45"},
        FieldCase{"Vref 2500.000 mV\r", [](auto& m) { return Num(m.System.Vref); }, "2500"},
        FieldCase{"Vref 2499.5\r", [](auto& m) { return Num(m.System.Vref); }, "2499.5"},
        // A comma is never a decimal point, whatever the C locale says.
        FieldCase{"Vref 2499,5\r", [](auto& m) { return Num(m.System.Vref); }, "2499"},
        FieldCase{"Vref 1e3\r", [](auto& m) { return Num(m.System.Vref); }, "1000"},
        FieldCase{"Vref 1e99\r", [](auto& m) { return Num(m.System.Vref); }, "3.402823e+38"},
        FieldCase{"Vref inf\r", [](auto& m) { return Num(m.System.Vref); }, "0"},
        FieldCase{"Vref nan\r", [](auto& m) { return Num(m.System.Vref); }, "0"},
        FieldCase{"Serial1 9600 bps\r", [](auto& m) { return m.System.Serial1; }, "9600"},
        FieldCase{"Serial2 19200\r", [](auto& m) { return m.System.Serial2; }, "19200"},
        FieldCase{"DataFormat 0\r", [](auto& m) { return m.System.DataFormat; }, "Default"},
        FieldCase{"DataFormat 1\r", [](auto& m) { return m.System.DataFormat; }, "CSV"},
        FieldCase{"DataFormat 3\r", [](auto& m) { return m.System.DataFormat; }, "3"},
        FieldCase{"RS485 1\rRS485 0\r", [](auto& m) { return std::to_string(m.System.RS485); },
                  "0"},
        FieldCase{"RS485 \r", [](auto& m) { return std::to_string(m.System.RS485); }, "1"},
        FieldCase{
            "RS485Address 12\r",
            [](auto& m) { return m.System.RS485Address + "|" + std::to_string(m.System.RS485); },
            "12|0"},
        FieldCase{"ModemInterval 1.5 hr\r", [](auto& m) { return Num(m.Modem.ModemInterval); },
                  "1.5"},
        FieldCase{"ModemOnTime 06:30:00\r", OnTime, "6:30"},
        FieldCase{"ModemOnTime 6:30\r", OnTime, "6:0"},
        FieldCase{"ModemOnTime 6:5:00\r", OnTime, "6:5"},
        FieldCase{"ModemOnTime 9\r", OnTime, "0:0"},
        FieldCase{"ModemOnDuration 15 min\r",
                  [](auto& m) { return std::to_string(m.Modem.ModemOnDuration); }, "15"},
        FieldCase{"ModemPIN 1234\r", [](auto& m) { return m.Modem.ModemPIN; }, "1234"},
        FieldCase{"ModemNumber +4917\rModemNumber   \r",
                  [](auto& m) { return m.Modem.ModemNumber; }, ""},
        FieldCase{"APN internet.example\r", [](auto& m) { return m.Modem.APN; },
                  "internet.example"},
        FieldCase{"IPConnect 1\r", [](auto& m) { return m.Modem.IPConnect + "|" + m.Modem.IP; },
                  "1|"},
        FieldCase{"IP 10.0.0.1\r", [](auto& m) { return m.Modem.IP; }, "10.0.0.1"},
        FieldCase{"Password   s3cret \r", [](auto& m) { return m.Modem.Password; }, "s3cret "},
        FieldCase{"EmailFrom a@b.example\r", [](auto& m) { return m.Modem.EmailFrom; },
                  "a@b.example"},
        FieldCase{"EmailTo c@d.example\r", [](auto& m) { return m.Modem.EmailTo; }, "c@d.example"},
        FieldCase{"TimeServer ntp.example\r", [](auto& m) { return m.Modem.TimeServer; },
                  "ntp.example"},
        FieldCase{"TimeZone -5\r", [](auto& m) { return std::to_string(m.Modem.TimeZone); }, "-5"},
        FieldCase{"Ftp 1\r", [](auto& m) { return m.Modem.ModemMode; }, "FTP"},
        FieldCase{"Ftp 1\rFtp 0\r", [](auto& m) { return m.Modem.ModemMode; }, "EMAIL"},
        FieldCase{"Ftp 1\rFtp 2\r", [](auto& m) { return m.Modem.ModemMode; }, "FTP"},
        FieldCase{"EWS 1\r", [](auto& m) { return std::to_string(m.System.EWS); }, "1"},
        FieldCase{"EWS 1\rEWS 5\r", [](auto& m) { return std::to_string(m.System.EWS); }, "1"},
        FieldCase{"EWS 1\rEWS 0\r", [](auto& m) { return std::to_string(m.System.EWS); }, "0"},
        FieldCase{"Time 12:34:56\rSystemOnTime 01:00:00\r", TimeOf, "12|34|56"},
        FieldCase{"ModemOnTime 6:5:00\r", TimeOf, "||"},
        FieldCase{"Time 12:34\r", TimeOf, "12|34|"},
        FieldCase{"Date 05.06.2024\r", DateOf, "05|06|2024"},
        FieldCase{"Logger Version 2.1 (build 7)\r", [](auto& m) { return m.System.Firmware; },
                  "Version 2.1 (build 7)"},
        FieldCase{"UserName tech\r", [](auto& m) { return m.Modem.UserName + "|" + m.System.Name; },
                  "tech|"},
        FieldCase{"Name  Station 7\r", [](auto& m) { return m.System.Name; }, "Station 7"},
        FieldCase{"Name Stra\xDF"
                  "e\t1\xE2\x82\xAC\r",
                  [](auto& m) { return m.System.Name; }, "Strae1"},
        FieldCase{"Name \x1F"
                  "a\x7F\x80\x1E\r",
                  [](auto& m) { return m.System.Name; },
                  "\x1F"
                  "a\x7F"},
        // A value that holds another key stays with the key its line begins with.
        FieldCase{"Name Lake SN 3\r", [](auto& m) { return m.System.Name + "|" + m.System.SN; },
                  "Lake SN 3|"},
        FieldCase{"Password a IP b Name c\r",
                  [](auto& m) { return m.Modem.Password + "|" + m.Modem.IP + "|" + m.System.Name; },
                  "a IP b Name c||"},
        // Text before a key is dropped; the value still follows the key.
        FieldCase{" Name Station\r", [](auto& m) { return m.System.Name; }, "Station"},
        FieldCase{"SmsCenter +4917\r", [](auto& m) { return m.Modem.SmsCenter; }, "+4917"},
        FieldCase{"SmsNumber 12 0123\r", [](auto& m) { return m.Modem.SmsNumbers[11]; }, "0123"},
        FieldCase{"SmsNumber 3 +49 170 1\rSmsNumber 3 \r",
                  [](auto& m) { return m.Modem.SmsNumbers[2]; }, ""},
        FieldCase{"SmsNumber 3 +49 170 1\r", [](auto& m) { return m.Modem.SmsNumbers[2]; },
                  "+49 170 1"},
        FieldCase{"SmsNumber 16 x\rSmsNumber 16\r", [](auto& m) { return m.Modem.SmsNumbers[15]; },
                  ""},
        FieldCase{"IPConfig 2\r", [](auto& m) { return m.Modem.IPConfig; }, "2"},
        FieldCase{"UserNameConfig uc\r",
                  [](auto& m) { return m.Modem.UserNameConfig + "|" + m.Modem.UserName; }, "uc|"},
        FieldCase{"PasswordConfig pc\r",
                  [](auto& m) { return m.Modem.PasswordConfig + "|" + m.Modem.Password; }, "pc|"},
        FieldCase{"UserNameApn ua\r", [](auto& m) { return m.Modem.UserNameApn; }, "ua"},
        FieldCase{"PasswordApn pa\r", [](auto& m) { return m.Modem.PasswordApn; }, "pa"}));

// A serial number and the device the lookup should pick from it.
struct DeviceCase {
    const char* serial;
    const char* device;  // expected Device; the fixture starts it at "before"
};

class SerialNumberTest : public ParserTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(SerialNumberTest, StoresTheNumberAndLooksUpTheDevice) {
    // Device is set before parsing, so an expected "before" shows that the lookup left it alone.
    model.PcCom.Device = "before";
    Parse(std::string("SN ") + GetParam().serial + "\r");
    // SN is stored in every case, even when no device is found.
    EXPECT_EQ(model.System.SN, GetParam().serial);
    EXPECT_EQ(model.PcCom.Device, GetParam().device);
}

// For eight or six digits, the code is the fifth and sixth digit. 12340517 reads 05, the fifth
// name in the table, Aquarel16; 99990199 reads 01 and 123409 reads 09. The four-digit 1203 is read
// at its end as 03. The unknown code 12, a single digit or an empty number leaves Device
// unchanged.
INSTANTIATE_TEST_SUITE_P(Parser, SerialNumberTest,
                         ::testing::Values(DeviceCase{"12340517", "Aquarel16"},
                                           DeviceCase{"12341217", "before"},
                                           DeviceCase{"99990199", "Talmar"},
                                           DeviceCase{"123409", "Palmeta"},
                                           DeviceCase{"1203", "BrevantWXT"},  // shorter: its end
                                           DeviceCase{"7", "before"}, DeviceCase{"", "before"}));

// The table holds exactly the codes 01 to 09, in this order.
TEST(DeviceTypeTable, NamesTheNineCodesAndNothingElse) {
    const char* names[] = {"Talmar",     "BrevantGSM", "BrevantWXT", "Ventoria", "Aquarel16",
                           "AquarelEWS", "CubetaSE",   "Aquarel17",  "Palmeta"};
    for (int code = 1; code <= 9; ++code) {
        const char* name = DeviceNameForCode("0" + std::to_string(code));
        ASSERT_NE(name, nullptr) << code;
        EXPECT_STREQ(name, names[code - 1]);
    }
    // Only an exact two-character code is found, so 1, 001, 00, 10, 0 1 and the empty string all
    // give null.
    for (const char* unknown : {"00", "10", "1", "", "001", "0 1"}) {
        EXPECT_EQ(DeviceNameForCode(unknown), nullptr) << '"' << unknown << '"';
    }
}

// ---- Channel lines ------------------------------------------------------------------------

class ChannelLineTest : public ParserTest, public ::testing::WithParamInterface<FieldCase> {};

// A channel line changes just the fields it names, and the rest of its record keeps the defaults.
// For an analog input those are R=0, V=0, G=2500, U=BIP, P=P1 and O=O0, as the whole-record
// expectations show.
TEST_P(ChannelLineTest, UpdatesOnlyTheNamedFieldsOfItsRecord) {
    // Channel numbers count from 1, so a 10 is Analog[9] and o 32 is Outputs[31]. Spaces around
    // '=' and after commas are allowed, and a doubled '=' is skipped. P and O numbers become names
    // such as P3 and O7, and C=2 on a serial line becomes COM2, while an empty C leaves COM.
    Parse(GetParam().text);
    // A B= field sets bits from T[15] down, one per character. A shorter field leaves the lower
    // bits as they were, and a 20-character field uses only its first 16. Over all ones, x0y0
    // leaves 1 where x and y stand.
    EXPECT_EQ(GetParam().field(model), GetParam().expected);
}

// Further rules from the cases below: a comma ends a value, so A=North,East keeps North. A value
// keeps its inner and trailing spaces ("Pt 100 "), and a part with no '=' such as spare is
// ignored. Bytes of 0x80 and above are dropped from an alias. In a polynomial, .25 reads as 0.25,
// abc stores 0 over an earlier 5, and an exponent with three digits is accepted.
INSTANTIATE_TEST_SUITE_P(
    Parser, ChannelLineTest,
    ::testing::Values(
        FieldCase{"a 10, M=1, G=4\r", [](auto& m) { return AnalogText(m.Analog[9]); },
                  "M=1 R=0 V=0 G=312 U=BIP A= P=P1 O=O0"},
        FieldCase{"a 9, M=1, U=1, G=8, R=1, P=3, O=7, A=PT100\r",
                  [](auto& m) { return AnalogText(m.Analog[8]); },
                  "M=1 R=1 V=0 G=19 U=UNIP A=PT100 P=P3 O=O7"},
        FieldCase{"a 3, M=1\ra 3, M=0\r", [](auto& m) { return AnalogText(m.Analog[2]); },
                  "M=0 R=0 V=0 G=2500 U=BIP A= P=P1 O=O0"},
        // A flag is 0 only for "0": empty and anything else set it.
        FieldCase{"a 1, M=, V=yes\r", [](auto& m) { return AnalogText(m.Analog[0]); },
                  "M=1 R=0 V=1 G=2500 U=BIP A= P=P1 O=O0"},
        FieldCase{"a 20,M = 0,  U=2,G==2\r", [](auto& m) { return AnalogText(m.Analog[19]); },
                  "M=0 R=0 V=0 G=1250 U=UNIP A= P=P1 O=O0"},
        FieldCase{"a 5, A=Pt 100 , spare\r", [](auto& m) { return AnalogText(m.Analog[4]); },
                  "M=0 R=0 V=0 G=2500 U=BIP A=Pt 100  P=P1 O=O0"},
        FieldCase{"d 2, T=1\rd 2, F=0\r", [](auto& m) { return DigitalText(m.Digital[1]); },
                  "M=0 T=TIME A= P=P1 O=O0"},
        FieldCase{"d 2, C=1\r", [](auto& m) { return DigitalText(m.Digital[1]); },
                  "M=0 T=COUNT A= P=P1 O=O0"},
        FieldCase{"d 8, M=1, T=1, C=2, P=4, O=12, A=Rain\r",
                  [](auto& m) { return DigitalText(m.Digital[7]); },
                  "M=1 T=TIME A=Rain P=P4 O=O12"},
        FieldCase{"i 19, B=O5, C=O6, P=2, O=9, A=QNH2\r",
                  [](auto& m) { return InternalText(m.Internal[18]); },
                  "B=O5 C=O6 A=QNH2 P=P2 O=O9"},
        FieldCase{"s 8, M=1, C=2, S=9600, B=7, P=Even, T=2, D=SDI12, A=0\r",
                  [](auto& m) { return SerialText(m.Serial[7]); },
                  "M=1 C=COM2 S=9600 B=7 P=Even T=2 D=SDI12 A=0"},
        FieldCase{"s 1, C=\r", [](auto& m) { return SerialText(m.Serial[0]); },
                  "M=0 C=COM S=115200 B=8 P=None T=1 D= A="},
        FieldCase{"o 2, A=North,East\r", [](auto& m) { return OutputText(m.Outputs[1]); },
                  "I=0 N=0 X=0 S=0 V=0 P=P1 A=North"},
        FieldCase{"o 32, I=S1_Wind, L=3, N=1, X=1, S=1, V=1, P=16, A=Gust\r",
                  [](auto& m) { return OutputText(m.Outputs[31]); },
                  "I=S1_Wind N=1 X=1 S=1 V=1 P=P16 A=Gust"},
        FieldCase{"o 1, A=Nord\xE9st\r", [](auto& m) { return OutputText(m.Outputs[0]); },
                  "I=0 N=0 X=0 S=0 V=0 P=P1 A=Nordst"},
        FieldCase{"e 4, B=1010101010101010\re 4, B=0000000000000011\r",
                  [](auto& m) { return WarningText(m.Warnings[3]); },
                  "I=0 T=NONE L= M= A= U= B=0000000000000011"},
        FieldCase{"e 4, B=0000000000000011\re 4, B=11\r",
                  [](auto& m) { return WarningText(m.Warnings[3]); },
                  "I=0 T=NONE L= M= A= U= B=1100000000000011"},
        FieldCase{"e 5, B=1111111111111111\re 5, B=x0y0\r",
                  [](auto& m) { return WarningText(m.Warnings[4]); },
                  "I=0 T=NONE L= M= A= U= B=1010111111111111"},
        FieldCase{"e 16, I=O12, T=MORE10M, L=5, M=60, A=Flood, U=cm, B=11111111111111110000\r",
                  [](auto& m) { return WarningText(m.Warnings[15]); },
                  "I=O12 T=MORE10M L=5 M=60 A=Flood U=cm B=1111111111111111"},
        FieldCase{"p 3, 0=1.5, 1=-2e-008, 2=1234568, 3=1.234568e+007\r",
                  [](auto& m) { return PolyText(m.Polys[2]); },
                  "0=1.5 1=-2e-08 2=1234568 3=1.234568e+07"},
        FieldCase{"p 16, 0=5, 1=.25\rp 16, 0=abc\r", [](auto& m) { return PolyText(m.Polys[15]); },
                  "0=0 1=0.25 2=0 3=0"}));

// ---- Never outside a table ----------------------------------------------------------------

class OutOfRangeTest : public ParserTest, public ::testing::WithParamInterface<const char*> {};

// Under AddressSanitizer a write past a table fails here outright; the dump also covers the
// records between the channels in use and the storage capacity.
TEST_P(OutOfRangeTest, LeavesTheWholeModelUnchanged) {
    // The whole model is dumped before and after, so a write to any record, in range or not, makes
    // the dumps differ.
    const std::vector<std::string> before = Dump(model);
    Parse(GetParam());
    const std::vector<std::string> after = Dump(model);
    // Asserting equal sizes first stops the test before the loop could index past the shorter
    // dump.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]);
}

// Cases cover channel and slot numbers below 1 or past each table (a 21, d 9, i 20, s 9, o 33, e
// 17, p 17, SmsNumber 17) and 4294967297, which would be 1 if cut to 32 bits. Also covered: gain
// codes 0, 9, -1 and x; lines with no channel number, even right after a bad one; replies such as
// OK and SaveConfig; blank lines; and a last line with no CR or ended by LF alone.
INSTANTIATE_TEST_SUITE_P(
    Parser, OutOfRangeTest,
    ::testing::Values("a 0, M=1\r", "a 21, M=1, A=x\r", "a -3, M=1\r", "a 4294967297, M=1\r",
                      "d 9, M=1, A=x\r", "i 20, B=O1, A=x\r", "i 32, B=O1\r", "s 9, M=1\r",
                      "s 16, M=1\r", "o 33, I=A1\r", "o 64, I=A1\r", "e 17, B=1111111111111111\r",
                      "p 17, 0=5\r", "p 0, 0=5\r", "a 10, G=0\r", "a 10, G=9\r", "a 10, G=x\r",
                      "a 10, G=-1\r", "a, M=1\r", "a x, M=1\r", "aM=1\r", "a 25, M=1\ra, M=1\r",
                      "SmsNumber 0 x\r", "SmsNumber 17 x\r", "SmsNumber -1 x\r", "SmsNumber x\r",
                      "SmsNumber 99999999999 x\r", "OK\r", "Config1?\r", "ok\r", "SaveConfig\r",
                      "\r\n\r\n", "EWS 1", "EWS 1\n"));

TEST_F(ParserTest, GoodNumberFieldAfterABadOneAddressesItsRecord) {
    // A new "a N" field inside a line re-addresses the fields after it. The bad a 25 gives its M=1
    // no record, and a 5 takes M=1 and G=3, which gives range 625.
    Parse("a 25, M=1, a 5, M=1, G=3, a 0, M=1\r");
    EXPECT_EQ(AnalogText(model.Analog[4]), "M=1 R=0 V=0 G=625 U=BIP A= P=P1 O=O0");
    int measured = 0;
    // Exactly one measured input shows that the M=1 fields after a 25 and a 0 set no other record.
    for (const AnalogInput& a : model.Analog) measured += a.Measure;
    EXPECT_EQ(measured, 1);
}

// ---- Splitting into lines -----------------------------------------------------------------

struct SplitCase {
    // Built with an explicit length where the text holds a NUL.
    std::string text;
    // Expected MeasInterval after parsing from the defaults, whose value is 0.
    int32_t measInterval;
};

class LineSplitTest : public ParserTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(LineSplitTest, ReadsOnlyLinesClosedByCr) {
    Parse(GetParam().text);
    EXPECT_EQ(model.System.MeasInterval, GetParam().measInterval);
}

// Only a CR closes a line: with LF alone or no line end, the line is not read. An LF after a CR or
// before the line is ignored, and text after the last CR is dropped. A NUL ends the input: after
// the CR it hides the second line, and before the CR it loses the whole line. Tabs, other control
// bytes and bytes of 0x80 and above around or inside a key are removed, so the key still matches.
INSTANTIATE_TEST_SUITE_P(
    Parser, LineSplitTest,
    ::testing::Values(SplitCase{"MeasInterval 7", 0}, SplitCase{"MeasInterval 7\n", 0},
                      SplitCase{"MeasInterval 7\r", 7}, SplitCase{"MeasInterval 7\r\n", 7},
                      SplitCase{"\nMeasInterval 7\r", 7},
                      SplitCase{"MeasInterval 7\rMeasInterval 8", 7},
                      SplitCase{"MeasInterval 7\r\nMeasInterval 8\r\n", 8},
                      SplitCase{std::string("MeasInterval 7\r\0MeasInterval 8\r", 31), 7},
                      SplitCase{std::string("MeasInterval 7\0\r", 16), 0},
                      SplitCase{"Meas\tInter\x01val 7\r", 7},
                      SplitCase{"\xA0MeasInterval\xFF 7\r", 7}));

TEST_F(ParserTest, NullTextChangesNothing) {
    const std::vector<std::string> before = Dump(model);
    // A null pointer with a nonzero length must read nothing. The observer argument is left to its
    // default.
    ParseConfigurationText(model, nullptr, 10);
    EXPECT_EQ(Dump(model), before);
}

// ---- Text as the logger sends it ----------------------------------------------------------

TEST_F(ParserTest, LoggerRepliesWithEchoUnitsAndOkFillTheModel) {
    // The text is a logger reply: the echoed command first, CR LF line ends, units after values, a
    // Firmware key and a final OK with no CR.
    Parse(
        "System?\r\n"
        "SN 20110512\r\n"
        "Firmware Version 3.02 2019-04-01\r\n"
        "Name Lake Bled\r\n"
        "MeasInterval 60 sec\r\n"
        "MeasDelay 5 sec\r\n"
        "LogInterval 600 sec\r\n"
        "Vref 2498.750 mV\r\n"
        "Serial1 9600 bps\r\n"
        "SystemOnTime 00:12:01\r\n"
        "Date 24.12.2023\r\n"
        "Time 23:59:58\r\n"
        "ModemInterval 0.500 hr\r\n"
        "ModemOnDuration 10 min\r\n"
        "OK");
    EXPECT_EQ(model.System.SN, "20110512");
    // Serial number 20110512 carries code 05, so the device is found as Aquarel16 without any
    // device line.
    EXPECT_EQ(model.PcCom.Device, "Aquarel16");
    EXPECT_EQ(model.System.Firmware, "Version 3.02 2019-04-01");
    EXPECT_EQ(model.System.Name, "Lake Bled");
    EXPECT_EQ(model.System.MeasInterval, 60);
    EXPECT_EQ(model.System.MeasDelay, 5);
    EXPECT_EQ(model.System.LogInterval, 600);
    // Vref is a float, so it is compared with EXPECT_FLOAT_EQ.
    EXPECT_FLOAT_EQ(model.System.Vref, 2498.75f);
    EXPECT_EQ(model.System.Serial1, "9600");
    EXPECT_EQ(DateOf(model), "24|12|2023");
    EXPECT_EQ(TimeOf(model), "23|59|58");
    EXPECT_FLOAT_EQ(model.Modem.ModemInterval, 0.5f);
    EXPECT_EQ(model.Modem.ModemOnDuration, 10u);
}

TEST_F(ParserTest, MultiLineReplyCarriesTheChannelNumberToLinesWithoutOne) {
    Parse(
        "Config1?\r\n"
        "a 12, M=1, U=1\r\n"
        "a, G=3, R=1\r\n"  // no number of its own: still AIN12
        "a 13, M=1\r\n"
        "a 30, M=1\r\n"  // a bad number is not replaced by the one before
        "a, G=5\r\n"
        "d, M=1\r\n"  // a number of another kind is not borrowed
        "OK");
    // AIN12 takes U=1 from its own line and G=3 and R=1 from the numberless line after it.
    EXPECT_EQ(AnalogText(model.Analog[11]), "M=1 R=1 V=0 G=625 U=UNIP A= P=P1 O=O0");
    // AIN13 only has M=1: the a, G=5 after the bad a 30 does not fall back to 13.
    EXPECT_EQ(AnalogText(model.Analog[12]), "M=1 R=0 V=0 G=2500 U=BIP A= P=P1 O=O0");
    // The numberless d line finds no digital number to borrow, so no digital input is measured.
    for (const DigitalInput& d : model.Digital) EXPECT_EQ(d.Measure, 0);
}

TEST_F(ParserTest, ChannelNumberIsNotCarriedFromOneCallToTheNext) {
    // Each call starts with no channel number, so the second call's G=3 is lost and AIN12 keeps
    // its default range.
    Parse("a 12, M=1\r");
    Parse("a, G=3\r");
    EXPECT_EQ(model.Analog[11].Range, "2500");
}

// ---- What the check is told ---------------------------------------------------------------

struct ReportCase {
    std::string text;
    std::vector<std::pair<int, std::string>> expected;  // line and a part of its text
};

// PrintToString escapes the CR and LF bytes, so a failing case's text stays on one readable line.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text);
}

class ObserverTest : public ParserTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ObserverTest, ReportsEachUnusedLineWithItsNumber) {
    // Collects every report the parse sends.
    RecordingObserver observer;
    Parse(GetParam().text, &observer);
    const auto& expected = GetParam().expected;
    // Reports must match in count and order. Asserting the count first keeps the indexing below
    // within range.
    ASSERT_EQ(observer.reports.size(), expected.size()) << observer.Summary();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(observer.reports[i].line, expected[i].first) << observer.Summary();
        // A message need only contain the given part, so the wording around it may change.
        EXPECT_NE(observer.reports[i].what.find(expected[i].second), std::string::npos)
            << observer.Summary();
    }
}

// Line numbers count from 1, and a CR LF pair ends one line. Blank text keys are not reported, nor
// are the accepted fields of a channel line such as F, P, O and L. Every other unused line or
// field is reported, with a message naming the key, letter or problem. An unknown letter is
// quoted, as in 'Q', or 'E' from North,East. A trailing comma is an empty field, and text before a
// key names that key. One line can give several reports, in the order of its fields.
INSTANTIATE_TEST_SUITE_P(
    Parser, ObserverTest,
    ::testing::Values(
        // Lines that a setup file rightly holds: text keys the writer leaves blank.
        ReportCase{"SaveConfig\r\nName \r\nSmsNumber 16 \r\nModemNumber   \r\n"
                   "RS485Address \r\nPasswordApn \r\n\r\n",
                   {}},
        // A number, switch, date or time is never written blank: each such line is told once.
        ReportCase{"MeasInterval \r\nMeasDelay  \r\nVref \r\nRS485 \r\nModemOnTime \r\n"
                   "TimeZone \r\nFtp \r\nEWS \r\nSmsNumber \r\nDate \r\nTime \r\n",
                   {{1, "MeasInterval: no value"},
                    {2, "MeasDelay: no value"},
                    {3, "Vref: no value"},
                    {4, "RS485: no value"},
                    {5, "ModemOnTime: no value"},
                    {6, "TimeZone: no value"},
                    {7, "Ftp: no value"},
                    {8, "EWS: no value"},
                    {9, "SmsNumber: no value"},
                    {10, "Date: no value"},
                    {11, "Time: no value"}}},
        ReportCase{"d 2, M=0, F=0, P=1, O=0\r\no 1, I=0, L=2\r\n", {}},
        ReportCase{"Name a\r\nBogus line\r\nEWS 0\r\nOK\r\n", {{2, "no key"}, {4, "no key"}}},
        ReportCase{"o 2, A=North,East\r\n", {{1, "'E'"}}},
        ReportCase{"a 9, M=1, Q=2, A=x,\r\n", {{1, "'Q'"}, {1, "empty field"}}},
        ReportCase{"a 21, M=1, G=3\r\n", {{1, "out of range"}}},
        ReportCase{"a, M=1\r\n", {{1, "no channel number"}}},
        ReportCase{"a x, M=1\r\n", {{1, "not a number"}}}, ReportCase{"a 12, M=1\ra, G=3\r", {}},
        ReportCase{"a 10, G=9\r\na 10, G=x\r\n", {{1, "gain code"}, {2, "G is not a number"}}},
        ReportCase{"SmsNumber 17 x\r\nSmsNumber x\r\n", {{1, "out of range"}, {2, "not a number"}}},
        ReportCase{"MeasInterval abc\r\nVref x mV\r\n", {{1, "MeasInterval"}, {2, "Vref"}}},
        ReportCase{"TimeZone 99999999999\r\n", {{1, "TimeZone"}}},
        ReportCase{"p 1, 0=x, 1=1e99\r\n", {{1, "0 is not a number"}, {1, "1 is beyond"}}},
        ReportCase{"EWS 2\r\nFtp x\r\n", {{1, "EWS"}, {2, "Ftp"}}},
        ReportCase{"ModemOnTime 6:30\r\n", {{1, "ModemOnTime"}}},
        ReportCase{"xx Name Station\r\n", {{1, "Name"}}}, ReportCase{"Logger Version 2\r\n", {}},
        ReportCase{"EWS 0\r\nEWS 1", {{2, "no CR at the end of the line"}}},
        ReportCase{"EWS 0\r\n", {}},
        // A number followed by text the reading ignores is a slip, never what was meant: each
        // is stored as its start but told, so that it is not sent as another number.
        ReportCase{"MeasInterval 6O\r\nMeasInterval 12.5\r\nMeasInterval 1,5\r\n"
                   "MeasInterval 0x3C\r\nMeasInterval 6e1\r\nMeasInterval 6 0\r\n"
                   "MeasInterval 60 sec\r\nTimeZone -1 \r\n",
                   {{1, "\"6O\" is not a whole number; read as 6"},
                    {2, "\"12.5\" is not a whole number; read as 12"},
                    {3, "\"1,5\" is not a whole number; read as 1"},
                    {4, "\"0x3C\" is not a whole number; read as 0"},
                    {5, "\"6e1\" is not a whole number; read as 6"},
                    {6, "\"6 0\" is not a whole number; read as 6"}}},
        ReportCase{"Vref 2500,5 mV\r\nModemInterval 1.5x hr\r\nVref 2.5e3 mV\r\n",
                   {{1, "Vref: \"2500,5\" is not a number; read as \"2500\""},
                    {2, "ModemInterval: \"1.5x\" is not a number"}}},
        ReportCase{"ModemOnTime 6O:30:00\r\nModemOnTime 06:3O:00\r\n",
                   {{1, "hour is not a whole number"}, {2, "minute is not a whole number"}}},
        ReportCase{"a 1O, M=1\r\na 10, G=4x\r\np 1, 0=1.5.2\r\n",
                   {{1, "channel number \"1O\""}, {2, "G \"4x\""}, {3, "0 \"1.5.2\""}}},
        ReportCase{"a 1, M=O\r\no 2, N=yes\r\nRS485 l\r\n",
                   {{1, "M \"O\" is neither 0 nor 1"},
                    {2, "N \"yes\" is neither 0 nor 1"},
                    {3, "RS485: \"l\" is neither 0 nor 1"}}}));

// Whatever WriteConfigurationText writes for the defaults, blank text keys included, must read
// back with no report, so the check never flags a file the writer made.
TEST_F(ParserTest, WriterOutputOfDefaultModelChecksClean) {
    StringSink sink;
    // StringSink collects the written bytes so they can be parsed again.
    WriteConfigurationText(model, sink);
    RecordingObserver observer;
    Parse(sink.bytes, &observer);
    EXPECT_TRUE(observer.reports.empty()) << observer.Summary();
}

TEST_F(ParserTest, ObserverDoesNotChangeWhatIsStored) {
    const std::string text =
        "a 10, M=1, G=9, Q=1\r\nBogus\r\na 30, M=1\r\nSmsNumber 20 x\r\nName n\r\n"
        "MeasInterval x\r\np 2, 0=1e99, 1=x\r\nEWS 1";
    // A copy of the defaults parsed without an observer gives the reference result.
    ConfigurationModel quiet = model;
    ParseConfigurationText(quiet, text.data(), text.size());
    RecordingObserver observer;
    Parse(text, &observer);
    // The text holds bad, unknown and unfinished lines, so the reports must not be empty. This
    // shows the observer was called on the same input that is compared.
    EXPECT_FALSE(observer.reports.empty());
    // Parsing with an observer must store exactly what parsing without one stores.
    EXPECT_EQ(Dump(model), Dump(quiet));
}

}  // namespace
}  // namespace brevant
