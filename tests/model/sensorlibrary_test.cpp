// The sensor catalogue read from "sensor.ini" in the current directory of a real temporary folder.
#include "model/sensorlibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/scopedvariable.h"
#include "tests/support/temporaryfolder.h"

namespace brevant {

// Whole-entry comparison, so a value written into the wrong entry or field shows.
bool operator==(const SensorDefinition& a, const SensorDefinition& b) {
    // Every field is compared, the Channels array included, so a value that lands in the wrong
    // field or entry fails.
    return a.Kind == b.Kind && a.Name == b.Name && a.Polarity == b.Polarity && a.Range == b.Range &&
           a.Type == b.Type && a.Ratio == b.Ratio && a.Vect == b.Vect && a.A0 == b.A0 &&
           a.A1 == b.A1 && a.A2 == b.A2 && a.A3 == b.A3 && a.Channels == b.Channels;
}

// gtest calls this when EXPECT_EQ fails; channels print as their 1-based numbers, and only those
// that are set.
void PrintTo(const SensorDefinition& s, std::ostream* os) {
    *os << "{Name=" << s.Name << " Kind=" << s.Kind << " Polarity=" << s.Polarity
        << " Range=" << s.Range << " Type=" << s.Type << " Ratio=" << s.Ratio << " Vect=" << s.Vect
        << " A=" << s.A0 << "," << s.A1 << "," << s.A2 << "," << s.A3 << " Channels=";
    for (std::size_t k = 0; k < s.Channels.size(); ++k) {
        if (s.Channels[k] != 0) *os << k + 1 << " ";
    }
    *os << "}";
}

namespace {

namespace fs = std::filesystem;

// A fresh folder made the current directory for the test, as the program reads the bare name.
class SensorLibraryTest : public ::testing::Test {
protected:
    // The defaults give the cleared library that every case compares against.
    void SetUp() override { ApplyDefaults(model_); }

    // A bare name, so the file lands in the folder folder_ made current; binary mode keeps "\r\n"
    // exactly as written.
    static void WriteSensorFile(const std::string& bytes) {
        std::ofstream file("sensor.ini", std::ios::binary);
        file << bytes;
    }

    test::TemporaryCurrentFolder folder_{"sensorlib"};
    ConfigurationModel model_;
};

// Channel numbers are 1-based and flags 0-based: {9, 10} sets flags[8] and flags[9]. Every number
// must lie in 1..SensorChannelFlags.
std::array<int32_t, SensorChannelFlags> ChannelsOf(std::initializer_list<int> channels) {
    std::array<int32_t, SensorChannelFlags> flags{};
    for (int k : channels) flags[static_cast<std::size_t>(k - 1)] = 1;
    return flags;
}

using Fill = std::function<void(SensorDefinition&)>;

struct LoadCase {
    const char* name;
    std::string file;
    std::vector<Fill> entries;  // the changes each filled entry shows, in library order
};

class SensorFileCases : public SensorLibraryTest, public ::testing::WithParamInterface<LoadCase> {};

// The expected model starts as a copy of the defaults and gets the i-th Fill on entry i, so every
// entry past the last filled one must still equal its default.
TEST_P(SensorFileCases, FillsEntriesInFileOrderAndLeavesTheRestCleared) {
    const LoadCase& c = GetParam();
    WriteSensorFile(c.file);
    ConfigurationModel expected = model_;
    for (std::size_t i = 0; i < c.entries.size(); ++i) c.entries[i](expected.SensorLibrary[i]);

    LoadSensorLibrary(model_);

    for (std::size_t i = 0; i < SensorCapacity; ++i) {
        EXPECT_EQ(model_.SensorLibrary[i], expected.SensorLibrary[i]) << "entry " << i + 1;
    }
}

const Fill PT100 = [](SensorDefinition& s) {
    s.Name = "PT100";
    s.Kind = "analog";
    s.Polarity = "bipolar";
    s.Range = "2500mV";
    s.A0 = -245.9f;
    s.A1 = 0.2357f;
    s.Channels = ChannelsOf({9, 10, 11, 12});
};
// Analog fields run name;kind;polarity;range;ratio;vect;A0;A1;A2;A3;channels. "no" leaves both
// flags cleared, and channels are comma-separated.
const std::string PT100Line = "PT100;analog;bipolar;2500mV;no;no;-245.9;0.2357;0;0;9,10,11,12";

INSTANTIATE_TEST_SUITE_P(
    SensorFile, SensorFileCases,
    ::testing::Values(
        LoadCase{"AnalogExampleOfferedOnAin9To12", PT100Line + "\n", {PT100}},
        LoadCase{"DigitalExampleCountingOnDin1And2",
                 "Rain;digital;count;0;0.2;0;0;1,2\n",
                 {[](SensorDefinition& s) {
                     // A digital line holds name;kind;type;A0..A3;channels, and the lower-case
                     // type "count" is stored as "COUNT".
                     s.Name = "Rain";
                     s.Kind = "digital";
                     s.Type = "COUNT";
                     s.A1 = 0.2f;
                     s.Channels = ChannelsOf({1, 2});
                 }}},
        LoadCase{"CommentShortAndEmptyLinesTakeNoEntry",
                 "# analog sensors\nabc\n\nWind # gust;digital;freq;0;1;0;0;1\n" + PT100Line + "\n",
                 {PT100}},
        LoadCase{"EveryAnalogFieldSignsExponentsAndTrailingComma",
                 "Level;analog;unipolar;1250mV;yes;yes;+0.5;1e-3;-2.5E+2; 7;1, 20,\n",
                 {[](SensorDefinition& s) {
                     // "+0.5", "1e-3", "-2.5E+2" and " 7" all read, "yes" sets both flags, and a
                     // blank or trailing comma in the channel list does no harm.
                     s.Name = "Level";
                     s.Kind = "analog";
                     s.Polarity = "unipolar";
                     s.Range = "1250mV";
                     s.Ratio = 1;
                     s.Vect = 1;
                     s.A0 = 0.5f;
                     s.A1 = 0.001f;
                     s.A2 = -250.0f;
                     s.A3 = 7.0f;
                     s.Channels = ChannelsOf({1, 20});
                 }}},
        LoadCase{"CapitalisedKindTakesAnEntryWithNameAndKindOnly",
                 "Temp;Analog;unipolar;1250mV;yes;yes;1;2;3;4;1,2\n" + PT100Line + "\n",
                 {[](SensorDefinition& s) {
                      // "Analog" matches neither known kind, so only name and kind are filled and
                      // the remaining fields are not read.
                      s.Name = "Temp";
                      s.Kind = "Analog";
                  },
                  PT100}},
        LoadCase{"LineWithoutSeparatorTakesAnEntryOfNoKind", "Station\n", {[](SensorDefinition& s) {
                     // A line with no ';' still names an entry, whose kind stays empty.
                     s.Name = "Station";
                 }}},
        LoadCase{"MissingFieldsAreEmptyAndNumbersKeepTheirValue",
                 "Short;analog\n",
                 {[](SensorDefinition& s) {
                     // Text fields the line lacks are set empty, while the missing numbers and
                     // channels keep their defaults.
                     s.Name = "Short";
                     s.Kind = "analog";
                     s.Polarity = "";
                     s.Range = "";
                 }}},
        LoadCase{"UnknownDigitalTypeLeavesTypeAndTextIsTakenUntrimmed",
                 " Odd ;digital;Freq;1;2;3;4;8;x;x;x;x;junk;17\n",
                 {[](SensorDefinition& s) {
                     // The name keeps its blanks, "Freq" is no known type so Type stays, and the
                     // fields after the channel list are not read.
                     s.Name = " Odd ";
                     s.Kind = "digital";
                     s.A0 = 1.0f;
                     s.A1 = 2.0f;
                     s.A2 = 3.0f;
                     s.A3 = 4.0f;
                     s.Channels = ChannelsOf({8});
                 }}},
        LoadCase{"CrLfAndLfLineEndsBothEndALine",
                 "abcd\r\nX1234;analog;unipolar;625mV;yes;yes\r\nY1234;digital;time;1;2;3;4;6\n",
                 {[](SensorDefinition& s) {
                      // The "\r" is not kept in the last field, so "yes" still sets the vector
                      // flag; "abcd" takes no entry.
                      s.Name = "X1234";
                      s.Kind = "analog";
                      s.Polarity = "unipolar";
                      s.Range = "625mV";
                      s.Ratio = 1;
                      s.Vect = 1;
                  },
                  [](SensorDefinition& s) {
                      // "time" is stored as "TIME".
                      s.Name = "Y1234";
                      s.Kind = "digital";
                      s.Type = "TIME";
                      s.A0 = 1.0f;
                      s.A1 = 2.0f;
                      s.A2 = 3.0f;
                      s.A3 = 4.0f;
                      s.Channels = ChannelsOf({6});
                  }}},
        LoadCase{"LastLineWithoutLineEndIsRead", PT100Line, {PT100}},
        LoadCase{"BadChannelNumbersAreSkippedTheGoodOnesKept",
                 "Gauge;digital;freq;0;1;0;0;0,21,-1,x,,3,99999999999,5x, 7 \n",
                 {[](SensorDefinition& s) {
                     // 0 and 21 lie outside 1..20, and -1, "x", the empty field and 99999999999
                     // are dropped, while "5x" gives 5 from its leading digits and " 7 " gives 7.
                     s.Name = "Gauge";
                     s.Kind = "digital";
                     s.Type = "FREQ";
                     s.A1 = 1.0f;
                     s.Channels = ChannelsOf({3, 5, 7});
                 }}}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Entries take the lines in file order, one per line, up to SensorCapacity; later lines are
// dropped.
TEST_F(SensorLibraryTest, SixtySensorLinesFillExactlyFiftyEntries) {
    std::string file;
    for (int n = 1; n <= 60; ++n)
        file += "Sensor" + std::to_string(n) + ";digital;freq;0;1;0;0;1\n";
    WriteSensorFile(file);

    LoadSensorLibrary(model_);

    for (int n = 1; n <= SensorCapacity; ++n) {
        EXPECT_EQ(model_.SensorLibrary[static_cast<std::size_t>(n - 1)].Name,
                  "Sensor" + std::to_string(n));
    }
}

TEST_F(SensorLibraryTest, WithoutSensorFileTheLibraryStaysCleared) {
    // A copy taken before loading, so a change to any entry shows.
    const ConfigurationModel before = model_;

    LoadSensorLibrary(model_);

    for (std::size_t i = 0; i < SensorCapacity; ++i) {
        EXPECT_EQ(model_.SensorLibrary[i], before.SensorLibrary[i]);
        EXPECT_EQ(model_.SensorLibrary[i].Kind, "");
    }
}

TEST_F(SensorLibraryTest, CoefficientThatIsNoNumberIsSkippedAndKeepsTheOldValue) {
    // Every coefficient starts at 9.5, so a skipped field can be told apart from one read as zero.
    for (SensorDefinition& s : model_.SensorLibrary) s.A0 = s.A1 = s.A2 = s.A3 = 9.5f;
    WriteSensorFile(
        "Bad;digital;count;abc;;nan;1e99;1\n"
        "Odd;analog;bip;2500mV;no;no;inf;-;.;2.5x;2\n");

    LoadSensorLibrary(model_);

    const SensorDefinition& bad = model_.SensorLibrary[0];
    EXPECT_EQ(bad.Type, "COUNT");
    EXPECT_EQ(bad.Channels, ChannelsOf({1}));
    // "abc", the empty field and "nan" are skipped, and so are "inf", "-" and "." on the next
    // line.
    EXPECT_EQ(bad.A0, 9.5f);
    EXPECT_EQ(bad.A1, 9.5f);
    EXPECT_EQ(bad.A2, 9.5f);
    EXPECT_EQ(bad.A3, 9.5f);  // beyond a float
    const SensorDefinition& odd = model_.SensorLibrary[1];
    EXPECT_EQ(odd.A0, 9.5f);
    EXPECT_EQ(odd.A1, 9.5f);
    EXPECT_EQ(odd.A2, 9.5f);
    EXPECT_EQ(odd.A3, 2.5f);  // "%f" takes the number at the start
    EXPECT_EQ(odd.Channels, ChannelsOf({2}));
}

TEST_F(SensorLibraryTest, NumberWithASecondSignIsSkippedLikeAnyUnreadableValue) {
    // The same 9.5 start marks which signed values were skipped.
    for (SensorDefinition& s : model_.SensorLibrary) s.A0 = s.A1 = s.A2 = s.A3 = 9.5f;
    WriteSensorFile(
        "Probe;analog;bipolar;2500mV;no;no;+-2.5;-+2.5;++2.5;+2.5;+-3,+4,--5\n"
        "Gauge;digital;count;+-1;-1;+1; -1;+-2,2\n");

    LoadSensorLibrary(model_);

    const SensorDefinition& probe = model_.SensorLibrary[0];
    // A sign followed by another sign is rejected, one sign of either kind is accepted, and a
    // blank before "-1" is allowed; of the channel lists only "+4" and "2" survive.
    EXPECT_EQ(probe.A0, 9.5f);
    EXPECT_EQ(probe.A1, 9.5f);
    EXPECT_EQ(probe.A2, 9.5f);
    EXPECT_EQ(probe.A3, 2.5f);
    EXPECT_EQ(probe.Channels, ChannelsOf({4}));
    const SensorDefinition& gauge = model_.SensorLibrary[1];
    EXPECT_EQ(gauge.A0, 9.5f);
    EXPECT_EQ(gauge.A1, -1.0f);
    EXPECT_EQ(gauge.A2, 1.0f);
    EXPECT_EQ(gauge.A3, -1.0f);
    EXPECT_EQ(gauge.Channels, ChannelsOf({2}));
}

TEST_F(SensorLibraryTest, OverlongNumbersAreSkippedAtTheirLimitAndLongTextsKeptWhole) {
    // 66 zeros plus "1.5" make a 69-character field that is read, while one more zero gives 70
    // characters and the field is skipped. Likewise a 19-character channel is read and a
    // 20-character one is not.
    const std::string coefficient69 = std::string(66, '0') + "1.5";
    const std::string coefficient70 = std::string(67, '0') + "2.5";
    const std::string channel19 = std::string(18, '0') + "4";
    const std::string channel20 = std::string(19, '0') + "6";
    // A 1000-character name and a 5000-digit field check that long text is kept and an overlong
    // number skipped without ending the line.
    const std::string longName(1000, 'N');
    WriteSensorFile(longName + ";digital;time;" + coefficient69 + ";" + coefficient70 + ";" +
                    std::string(5000, '7') + ";0;" + channel19 + "," + channel20 + ",9\n");

    LoadSensorLibrary(model_);

    const SensorDefinition& s = model_.SensorLibrary[0];
    EXPECT_EQ(s.Name, longName);
    EXPECT_EQ(s.A0, 1.5f);
    // Both skipped coefficients keep their default of zero.
    EXPECT_EQ(s.A1, 0.0f);
    EXPECT_EQ(s.A2, 0.0f);
    EXPECT_EQ(s.Channels, ChannelsOf({4, 9}));
    // The long line still makes exactly one entry, so the second stays cleared.
    EXPECT_EQ(model_.SensorLibrary[1].Kind, "");
}

// The forms look a chosen name up: the first entry of that name, whatever its kind, also past an
// entry without a name, and names compare exactly.
TEST_F(SensorLibraryTest, FindSensorGivesTheFirstEntryOfExactlyThatName) {
    // Two entries named Rain, an unnamed one, then Beyond.
    WriteSensorFile(
        "Rain;digital;count;0;0.2;0;0;1\n"
        "Rain;analog;unipolar;1250mV;yes;no;0;1;0;0;10\n"
        ";analog;bipolar;2500mV;no;no;0;0;0;0;\n"
        "Beyond;analog;bipolar;2500mV;no;no;0;1;0;0;9\n");
    LoadSensorLibrary(model_);

    EXPECT_EQ(FindSensor(model_, "Rain"), &model_.SensorLibrary[0]);
    // Beyond is found past the unnamed third entry.
    EXPECT_EQ(FindSensor(model_, "Beyond"), &model_.SensorLibrary[3]);
    // Letter case and a trailing blank both count in the comparison.
    EXPECT_EQ(FindSensor(model_, "rain"), nullptr);
    EXPECT_EQ(FindSensor(model_, "Rain "), nullptr);
    EXPECT_EQ(FindSensor(model_, "Missing"), nullptr);
}

// Where the catalogue is looked for: the current folder, the user's own, the installed sample.
TEST(SensorCatalogueCandidatesTest, FollowTheCurrentFolderTheUsersConfigurationAndThePrefix) {
    struct Case {
        const char* home;
        const char* configHome;
        const char* userCatalogue;  // nullptr: none looked for
    };
    // An absolute XDG_CONFIG_HOME is used as given, and a missing or relative one falls back to
    // HOME/.config. With neither set, no user catalogue is listed.
    const Case cases[] = {
        {"/home/tech", "/cfg", "/cfg/BrevantSetup/sensor.ini"},
        {"/home/tech", nullptr, "/home/tech/.config/BrevantSetup/sensor.ini"},
        {"/home/tech", "relative/cfg", "/home/tech/.config/BrevantSetup/sensor.ini"},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const test::ScopedVariable home("HOME", c.home);
        const test::ScopedVariable configHome("XDG_CONFIG_HOME", c.configHome);
        // The bare current-folder name always comes first and the installed copy last;
        // /opt/brevant/bin/brevantsetup leads to /opt/brevant/share/brevantsetup/sensor.ini.
        std::vector<std::string> expected{"sensor.ini"};
        if (c.userCatalogue != nullptr) expected.push_back(c.userCatalogue);
        expected.push_back("/opt/brevant/share/brevantsetup/sensor.ini");
        EXPECT_EQ(SensorCatalogueCandidates("/opt/brevant/bin/brevantsetup"), expected)
            << (c.configHome ? c.configHome : "(no XDG_CONFIG_HOME)");
    }
}

// The first catalogue found is read whole and named; the others are not mixed in.
TEST_F(SensorLibraryTest, TheCurrentFolderComesBeforeTheUsersCatalogue) {
    // The user's catalogue is placed inside the temporary folder through XDG_CONFIG_HOME, so no
    // real configuration is touched.
    const fs::path configHome = folder_.path() / "config";
    const test::ScopedVariable variable("XDG_CONFIG_HOME", configHome.c_str());
    fs::create_directories(configHome / "BrevantSetup");
    const fs::path userCatalogue = configHome / "BrevantSetup" / "sensor.ini";
    std::ofstream(userCatalogue) << "UserRain;digital;count;0;0.2;0;0;1\n";

    // With no sensor.ini in the current folder the user's catalogue is read, and its path is
    // returned.
    EXPECT_EQ(LoadSensorLibrary(model_), userCatalogue.string());
    EXPECT_EQ(model_.SensorLibrary[0].Name, "UserRain");
    EXPECT_EQ(NamedSensorCount(model_), 1);

    // Defaults clear the library before each load, so the count reflects only the file just read.
    ApplyDefaults(model_);
    WriteSensorFile("HereRain;digital;count;0;0.2;0;0;1\nHereWind;digital;freq;0;1;0;0;2\n");
    // The path returned is the absolute path of the current folder's file, not the bare name.
    EXPECT_EQ(LoadSensorLibrary(model_), (folder_.path() / "sensor.ini").string());
    EXPECT_EQ(model_.SensorLibrary[0].Name, "HereRain");
    EXPECT_EQ(NamedSensorCount(model_), 2);

    // A folder of that name is no catalogue: the next one is read.
    fs::remove("sensor.ini");
    fs::create_directory("sensor.ini");
    ApplyDefaults(model_);
    // A directory of that name is passed over and the user's catalogue read instead.
    EXPECT_EQ(LoadSensorLibrary(model_), userCatalogue.string());

    fs::remove_all(configHome);
    ApplyDefaults(model_);
    // When no catalogue is found, the empty path comes back and no entry has a name.
    EXPECT_EQ(LoadSensorLibrary(model_), "");
    EXPECT_EQ(NamedSensorCount(model_), 0);
}

}  // namespace
}  // namespace brevant
