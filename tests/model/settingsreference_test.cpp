// The settings reference: one description per setting, defaults as a new configuration has
// them, and the search a technician types into.
#include "model/settingsreference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace brevant {
namespace {

// Collects the name of each found description in the order the search returned them, so the tests
// can compare both membership and position as plain strings.
std::vector<std::string> Names(const std::vector<const SettingDescription*>& found) {
    std::vector<std::string> names;
    for (const SettingDescription* d : found) names.push_back(d->name);
    return names;
}

// A linear scan; an empty list holds nothing.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each entry's name is unique, its form and control pair is unique, its meaning is not empty, and
// both of its reading functions are set. The size check sums the table to 40 + 84 + 40 + 64 + 19 +
// 14 + 224 + 64 + 352 + 16 + 21 + 21 + 4 = 963 entries.
TEST(SettingsReferenceTest, EverySettingIsDescribedOnceWithItsMeaningAndPlace) {
    std::set<std::string> names;
    std::set<std::pair<int, int>> places;
    for (const SettingDescription& d : SettingDescriptions()) {
        EXPECT_TRUE(names.insert(d.name).second) << d.name << " twice";
        // Entries of the PC COM group are left out of the place check, so they may share a form
        // and control pair.
        if (d.form != PcComGroup) {
            EXPECT_TRUE(places.insert({d.form, d.control}).second) << d.name << " shares a place";
        }
        EXPECT_FALSE(d.meaning.empty()) << d.name;
        EXPECT_TRUE(d.value && d.rowInUse) << d.name;
        // Comparing addresses proves that lookup by name points into the very table that
        // SettingDescriptions returns.
        EXPECT_EQ(FindSetting(d.name), &d);
    }
    // 20 analog rows of 5 or 7, 8 digital of 5, 8 serial of 8, 19 internal outputs and 14
    // operands, 32 outputs of 7, 16 polynomials of 4, 16 rules of 22, 16 SMS numbers, 21 system
    // and 21 modem settings, 4 of the PC COM group.
    EXPECT_EQ(SettingDescriptions().size(), std::size_t(8 * 5 + 12 * 7 + 8 * 5 + 8 * 8 + 19 + 14 +
                                                        32 * 7 + 16 * 4 + 16 * 22 + 16 + 21 +
                                                        21 + 4));
    // Lookup by form and control number finds the same entries, and an unknown control number
    // gives nullptr.
    EXPECT_EQ(FindSetting(SystemForm, 1528)->name, "MeasDelay");
    EXPECT_EQ(FindSetting(OutputForm, 1265)->name, "P4 a1");
    EXPECT_EQ(FindSetting(SystemForm, 9999), nullptr);
}

TEST(SettingsReferenceTest, DefaultsAreThoseOfANewConfiguration) {
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"AIN9 RANGE", "2500"}, {"AIN9 POLARITY", "BIP"}, {"AIN3 MEASURE", "0"},
        {"DIN1 TYPE", "FREQ"},  {"SIN4 BRATE", "115200"}, {"OUT7 INPUT", "0"},
        {"OUT7 POLY", "P1"},    {"P1 a1", "1"},           {"P2 a1", "0"},
        {"Rule 3 TYPE", "NONE"}, {"Vref", "2500"},        {"Serial2", "115200"},
        {"DataFormat", "Default"}, {"ModemMode", "EMAIL"}, {"Baud rate", "115200"},
        {"Name", ""},
    };
    for (const auto& c : cases) {
        const SettingDescription* d = FindSetting(c.name);
        // ASSERT rather than EXPECT, so a missing name ends this case before the null pointer is
        // dereferenced on the next line.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->defaultValue, c.value) << c.name;
    }
}

// The lowercase query "apn" finds "APN" first, so matching ignores case and ranks name matches at
// the front.
TEST(SettingsReferenceTest, SearchFindsNamesFirstThenMeanings) {
    const std::vector<std::string> apn = Names(SearchSettings("apn"));
    ASSERT_GE(apn.size(), 3u);
    EXPECT_EQ(apn[0], "APN");
    EXPECT_TRUE(Holds(apn, "UserNameApn") && Holds(apn, "PasswordApn"));

    // "Rule 1 LOGINT" and "Rule 16 MODEMINT" do not contain "Interval" in their names, so they can
    // only be found through their meanings.
    const std::vector<std::string> interval = Names(SearchSettings("Interval"));
    for (const char* name : {"MeasInterval", "LogInterval", "RepInterval", "ModemInterval",
                             "Rule 1 LOGINT", "Rule 16 MODEMINT"})
        EXPECT_TRUE(Holds(interval, name)) << name;

    const std::vector<std::string> sms = Names(SearchSettings("sms"));
    for (const char* name : {"SMS 1", "SMS 16", "SMS Center", "Rule 2 T5", "Rule 4 TYPE"})
        EXPECT_TRUE(Holds(sms, name)) << name;
    // "SMS 16" matches by name and "Rule 2 T5" only by meaning, so the first must come earlier in
    // the results.
    EXPECT_LT(std::find(sms.begin(), sms.end(), "SMS 16") - sms.begin(),
              std::find(sms.begin(), sms.end(), "Rule 2 T5") - sms.begin());

    // Every word must be found, in any order.
    const std::vector<std::string> both = Names(SearchSettings("range ain12"));
    // Both words must match, in either order; "AIN1 RANGE" fails the word "ain12", which leaves
    // exactly one result.
    EXPECT_EQ(both, std::vector<std::string>{"AIN12 RANGE"});
    // An empty query returns nothing rather than every setting.
    EXPECT_TRUE(SearchSettings("").empty());
    EXPECT_TRUE(SearchSettings("no such setting").empty());
}

TEST(SettingsReferenceTest, HelpTextGivesMeaningKindUnitRangeAndDefault) {
    EXPECT_EQ(SettingHelpText(*FindSetting("MeasDelay")),
              "MeasDelay (System form)\nThe measuring delay.\n"
              "Kind: whole number. Unit: sec. Range: 0 to 255. Default: 0.");
    const std::string range = SettingHelpText(*FindSetting("AIN12 RANGE"));
    EXPECT_NE(range.find("Unit: mV. Range: one of 2500, 1250, 625, 312, 156, 78, 39 or 19. "
                         "Default: 2500."),
              std::string::npos)
        << range;
    // Only a phrase is checked here, so the rest of these texts may change without breaking the
    // test.
    EXPECT_NE(SettingHelpText(*FindSetting("AIN1 OUTPUT")).find("shown only"), std::string::npos);
    EXPECT_NE(SettingHelpText(*FindSetting("OUT1 SDEV")).find("Default: off."), std::string::npos);
}

// Indexes are zero-based and names are one-based: Analog[11] is AIN12, Polys[3] is P4 and
// Warnings[4] is Rule 5.
TEST(SettingsReferenceTest, ValuesAreReadFromTheConfigurationAsTheFormsShowThem) {
    ConfigurationModel m;
    ApplyDefaults(m);
    m.Analog[11].Measure = 1;
    m.Polys[3].A1 = 2.5f;
    m.Modem.Password = "secret";
    m.Warnings[4].Type = "MORE";
    EXPECT_EQ(FindSetting("AIN12 MEASURE")->value(m), "1");
    // Measure = 1 puts AIN12's row in use, while AIN11 keeps its default and stays out of use.
    EXPECT_TRUE(FindSetting("AIN12 RANGE")->rowInUse(m));
    EXPECT_FALSE(FindSetting("AIN11 RANGE")->rowInUse(m));
    // The float 2.5f is written as "2.5", without trailing zeros.
    EXPECT_EQ(FindSetting("P4 a1")->value(m), "2.5");
    EXPECT_TRUE(FindSetting("P4 a0")->rowInUse(m));
    EXPECT_TRUE(FindSetting("Rule 5 ALARM")->rowInUse(m));
    const SettingDescription& password = *FindSetting("Password");
    // The six-character password shows as four stars, so the display does not reveal its length;
    // an empty value shows as "(empty)".
    EXPECT_EQ(DisplayValue(password, password.value(m)), "****");
    EXPECT_EQ(DisplayValue(password, ""), "(empty)");
}

}  // namespace
}  // namespace brevant
