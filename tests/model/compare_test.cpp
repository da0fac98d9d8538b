// Two configurations compared setting by setting, as their configuration text writes them.
#include "model/compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace brevant {

// Found by gtest through argument-dependent lookup in this namespace, so a failed comparison
// prints the setting, both values and the form place instead of raw bytes.
void PrintTo(const SettingDifference& d, std::ostream* os) {
    *os << "{" << d.setting << ": '" << d.left << "' -> '" << d.right << "' at form "
        << d.place.form << " control " << d.place.control << "}";
}

// Every field is compared, the place included, which lets EXPECT_EQ compare whole vectors of
// differences.
bool operator==(const SettingDifference& a, const SettingDifference& b) {
    return a.setting == b.setting && a.left == b.left && a.right == b.right &&
           a.place.form == b.place.form && a.place.control == b.place.control;
}

namespace {

// Every case starts from these defaults, so each expected left value is the default value of that
// setting.
ConfigurationModel Defaults() {
    ConfigurationModel model;
    ApplyDefaults(model);
    return model;
}

TEST(CompareTest, ConfigurationsThatWriteTheSameTextHaveNoDifferences) {
    const ConfigurationModel left = Defaults();
    ConfigurationModel right = Defaults();
    // Nothing of this reaches the configuration text: the logger's own reports, the PC side,
    // sensor names, an output's sensor suffix, ranges the line does not carry or sends as full
    // scale, a modem mode in lower case.
    right.System.SN = "A1B2050001";
    right.System.Date = {"1", "2", "2024"};
    right.PcCom.Port = "COM3";
    right.Analog[1].Sensor = "PT100";
    right.Outputs[0].Input = "0_none";
    right.Analog[9].Range = "9999";
    right.Analog[0].Range = "1250";
    right.Modem.ModemMode = "ftp";
    ConfigurationModel ftp = left;
    ftp.Modem.ModemMode = "FTP";

    EXPECT_TRUE(CompareConfigurations(left, left).empty());
    // Apart from the modem mode, right differs from ftp only in fields the configuration text does
    // not carry, and "ftp" against "FTP" is written the same, so no difference may appear.
    EXPECT_TRUE(CompareConfigurations(ftp, right).empty());
    // An empty list gives empty text, with no heading line.
    EXPECT_EQ(DifferencesText({}), "");
}

// One case: a label for SCOPED_TRACE, a change to the right side, and the single difference it
// must cause. The place is {form, control}, and {0, 0} stands for a setting that is on no form.
struct OneChange {
    const char* what;
    std::function<void(ConfigurationModel&)> change;  // applied to the right side
    SettingDifference expected;
};

// One change of each line kind, each reported once, by the name and column the forms show,
// with the values as a person reads them there and the place it is edited.
TEST(CompareTest, EachChangeIsOneDifferenceNamedAndPlacedAsTheFormsShowIt) {
    const std::vector<OneChange> cases = {
        {"key line", [](auto& m) { m.System.Name = "Zürich"; }, {"Name", "", "Zürich", {7, 1526}}},
        {"number",
         [](auto& m) { m.System.MeasInterval = 60; },
         {"MeasInterval", "0", "60", {7, 1527}}},
        {"coded key line",
         [](auto& m) { m.System.DataFormat = "CSV"; },
         {"DataFormat", "Default", "CSV", {7, 1534}}},
        {"modem mode",
         [](auto& m) { m.Modem.ModemMode = "FTP"; },
         {"ModemMode", "EMAIL", "FTP", {8, 1109}}},
        {"EWS switch, written twice",
         [](auto& m) { m.System.EWS = 1; },
         {"EWS", "0", "1", {7, 1075}}},
        {"SMS number",
         [](auto& m) { m.Modem.SmsNumbers[6] = "+4912345"; },
         {"SMS 7", "", "+4912345", {6, 1180}}},
        {"SMS number 16",
         [](auto& m) { m.Modem.SmsNumbers[15] = "110"; },
         {"SMS 16", "", "110", {6, 1225}}},
        {"analog flag",
         [](auto& m) { m.Analog[2].Measure = 1; },
         {"AIN3 MEASURE", "0", "1", {1, 1078}}},
        {"AIN13, not AIN3",
         [](auto& m) { m.Analog[12].Measure = 1; },
         {"AIN13 MEASURE", "0", "1", {1, 1183}}},
        {"analog range by its text",
         [](auto& m) { m.Analog[8].Range = "1250"; },
         {"AIN9 RANGE", "2500", "1250", {1, 1106}}},
        {"analog polarity",
         [](auto& m) { m.Analog[9].Polarity = "UNIP"; },
         {"AIN10 POLARITY", "BIP", "UNIP", {1, 1134}}},
        {"analog polynomial",
         [](auto& m) { m.Analog[3].Poly = "P3"; },
         {"AIN4 POLY", "P1", "P3", {1, 1061}}},
        {"digital type",
         [](auto& m) { m.Digital[1].Type = "COUNT"; },
         {"DIN2 TYPE", "FREQ", "COUNT", {2, 1258}}},
        {"digital type the logger lacks",
         [](auto& m) { m.Digital[3].Type = "count"; },
         {"DIN4 TYPE", "FREQ", "", {2, 1022}}},
        {"serial port",
         [](auto& m) { m.Serial[1].Com = "COM2"; },
         {"SIN2 COM", "COM1", "COM2", {3, 1015}}},
        {"serial address",
         [](auto& m) { m.Serial[0].Address = "7"; },
         {"SIN1 ADDRESS", "", "7", {3, 1397}}},
        {"internal operand",
         [](auto& m) { m.Internal[11].Input1 = "O5"; },
         {"IIN12 INPUT1", "0", "O5", {4, 1115}}},
        {"internal output",
         [](auto& m) { m.Internal[0].Output = "O9"; },
         {"IIN1 OUTPUT", "O0", "O9", {4, 1379}}},
        {"internal polynomial, on no form",
         [](auto& m) { m.Internal[4].Poly = "P2"; },
         {"IIN5 POLY", "P1", "P2", {0, 0}}},
        {"output alias",
         [](auto& m) { m.Outputs[11].Alias = "Rain"; },
         {"OUT12 Alias", "", "Rain", {5, 1327}}},
        {"output input as sent",
         [](auto& m) { m.Outputs[0].Input = "A3_PT100"; },
         {"OUT1 INPUT", "0", "A3", {5, 1005}}},
        {"output flag",
         [](auto& m) { m.Outputs[31].Sdev = 1; },
         {"OUT32 SDEV", "0", "1", {5, 1188}}},
        {"coefficient", [](auto& m) { m.Polys[3].A1 = 2.5f; }, {"P4 a1", "0", "2.5", {5, 1265}}},
        {"rule type",
         [](auto& m) { m.Warnings[4].Type = "MORE"; },
         {"Rule 5 TYPE", "NONE", "MORE", {6, 1168}}},
        {"rule flag T3", [](auto& m) { m.Warnings[1].T[2] = 1; }, {"Rule 2 T3", "0", "1", {6, 1010}}},
        {"rule flag T16",
         [](auto& m) { m.Warnings[15].T[15] = 1; },
         {"Rule 16 T16", "0", "1", {6, 1353}}},
        {"PIN", [](auto& m) { m.Modem.ModemPIN = "4711"; }, {"ModemPIN", "", "****", {8, 1062}}},
        {"password",
         [](auto& m) { m.Modem.Password = "secret"; },
         {"Password", "", "****", {8, 1073}}},
        {"configuration password",
         [](auto& m) { m.Modem.PasswordConfig = "x"; },
         {"PasswordConfig", "", "****", {8, 1071}}},
        {"APN password",
         [](auto& m) { m.Modem.PasswordApn = "y"; },
         {"PasswordApn", "", "****", {8, 1079}}},
        {"user name, no secret",
         [](auto& m) { m.Modem.UserNameApn = "web"; },
         {"UserNameApn", "", "web", {8, 1078}}},
    };
    // A fresh pair for each case keeps changes from carrying over. Expecting exactly one
    // difference checks that EWS, written twice, is reported once, and that zero-based indexes
    // show one-based, as SmsNumbers[6] becomes "SMS 7" and Analog[12] becomes "AIN13". Values are
    // compared as sent: "A3_PT100" is "A3", and the "count" the logger lacks is "".
    for (const OneChange& c : cases) {
        SCOPED_TRACE(c.what);
        const ConfigurationModel left = Defaults();
        ConfigurationModel right = left;
        c.change(right);
        EXPECT_EQ(CompareConfigurations(left, right), std::vector<SettingDifference>{c.expected});
    }
}

TEST(CompareTest, SecretsThatDifferAreFoundWithBothValuesMasked) {
    ConfigurationModel left = Defaults();
    ConfigurationModel right = left;
    left.Modem.ModemPIN = "1234";
    right.Modem.ModemPIN = "4321";
    left.Modem.PasswordApn = "old";

    const std::vector<SettingDifference> differences = CompareConfigurations(left, right);

    ASSERT_EQ(differences.size(), 2u);
    // A secret is masked on both sides even when the two values differ, so only the fact that they
    // differ shows.
    EXPECT_EQ(differences[0], (SettingDifference{"ModemPIN", "****", "****", {8, 1062}}));
    // An empty secret stays empty rather than masked, and the text writes it as "(empty)".
    EXPECT_EQ(differences[1], (SettingDifference{"PasswordApn", "****", "", {8, 1079}}));
    const std::string text = DifferencesText(differences);
    EXPECT_EQ(text, "ModemPIN: **** -> ****\nPasswordApn: **** -> (empty)\n");
    // None of the three secret values may appear anywhere in the text.
    for (const char* secret : {"1234", "4321", "old"})
        EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST(CompareTest, DifferencesComeInTextOrderOneLineEach) {
    ConfigurationModel left = Defaults();
    ConfigurationModel right = left;
    left.System.EWS = 1;  // its real value is written last
    right.Modem.SmsNumbers[0] = "0171";
    right.Analog[2].Measure = 1;
    right.Analog[2].Poly = "P2";
    right.System.Name = "North";
    right.Outputs[2].Alias = "a, N=1";  // a value holding a field's text stays in its field

    // The differences follow the order of the configuration text, not the order of the changes
    // above: Name, then AIN3, the output, SMS and EWS last.
    EXPECT_EQ(DifferencesText(CompareConfigurations(left, right)),
              "Name: (empty) -> North\n"
              "AIN3 MEASURE: 0 -> 1\n"
              "AIN3 POLY: P1 -> P2\n"
              "OUT3 Alias: (empty) -> a, N=1\n"
              "SMS 1: (empty) -> 0171\n"
              "EWS: 1 -> 0\n");
}

}  // namespace
}  // namespace brevant
