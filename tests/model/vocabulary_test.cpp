// The value sets and their codes: every value of a coded set crosses the configuration text and
// comes back, values outside a set are written as the logger expects, and the sensor file's
// spellings select what the forms show.
#include "model/vocabulary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/configlines.h"
#include "model/configtext.h"

namespace brevant {
namespace {

ConfigurationModel Defaults() {
    ConfigurationModel m;
    ApplyDefaults(m);
    return m;
}

// The line read into a model whose coded values are none of their set, so that a value that
// comes back was set by the line.
ConfigurationModel ReadBack(const std::string& line) {
    ConfigurationModel m = Defaults();
    for (AnalogInput& a : m.Analog) a.Range = a.Polarity = "unset";
    for (DigitalInput& d : m.Digital) d.Type = "unset";
    m.System.DataFormat = "unset";
    m.Modem.ModemMode = "unset";
    const std::string text = line + "\r\n";
    ParseConfigurationText(m, text.data(), text.size());
    return m;
}

TEST(Vocabulary, EveryCodedValueComesBackThroughTheConfigurationText) {
    ConfigurationModel m = Defaults();
    for (const AnalogRange& range : AnalogRanges) {
        m.Analog[9].Range = range.text;
        EXPECT_EQ(ReadBack(configlines::Analog(m, 10)).Analog[9].Range, range.text);
    }
    for (const CodedValue& polarity : Polarities) {
        m.Analog[10].Polarity = polarity.text;
        EXPECT_EQ(ReadBack(configlines::Analog(m, 11)).Analog[10].Polarity, polarity.text);
    }
    for (const DigitalType& type : DigitalTypes) {
        m.Digital[3].Type = type.text;
        EXPECT_EQ(ReadBack(configlines::Digital(m, 4)).Digital[3].Type, type.text);
    }
    for (const CodedValue& format : DataFormats) {
        m.System.DataFormat = format.text;
        const std::string line = configlines::Line("DataFormat", m);
        EXPECT_EQ(line, std::string("DataFormat ") + format.code);
        EXPECT_EQ(ReadBack(line).System.DataFormat, format.text);
    }
    for (const CodedValue& mode : ModemModes) {
        m.Modem.ModemMode = mode.text;
        const std::string line = configlines::Line("Ftp", m);
        EXPECT_EQ(line, std::string("Ftp ") + mode.code);
        EXPECT_EQ(ReadBack(line).Modem.ModemMode, mode.text);
    }
}

TEST(Vocabulary, ValuesOutsideASetAreWrittenAsTheLoggerExpects) {
    ConfigurationModel m = Defaults();
    m.Analog[9].Range = "2500mV";
    m.Analog[9].Polarity = "unip";
    m.System.DataFormat = "5";
    m.Modem.ModemMode = "ftp";
    EXPECT_EQ(configlines::Analog(m, 10), "a 10, M=0, U=0, G=1, R=0, P=1, O=0");
    EXPECT_EQ(configlines::Line("DataFormat", m), "DataFormat 5");
    EXPECT_EQ(configlines::Line("Ftp", m), "Ftp 1");
}

TEST(Vocabulary, SensorFileSpellingsSelectTheValuesTheFormsShow) {
    EXPECT_STREQ(RangeOfSensorRange("2500mV"), "2500");
    EXPECT_STREQ(RangeOfSensorRange("635mV"), "625");  // the catalogue's own spelling
    EXPECT_EQ(RangeOfSensorRange("625mV"), nullptr);
    EXPECT_EQ(RangeOfSensorRange("2500"), nullptr);
    EXPECT_STREQ(PolarityOfSensorPolarity("unipolar"), "UNIP");
    EXPECT_STREQ(PolarityOfSensorPolarity("Unipolar"), "BIP");
    EXPECT_STREQ(PolarityOfSensorPolarity(""), "BIP");
    EXPECT_STREQ(DigitalTypeOfSensorWord("time"), "TIME");
    EXPECT_EQ(DigitalTypeOfSensorWord("Time"), nullptr);
}

TEST(Vocabulary, LoggerBaudRateTakesOnlyTheSpeedsOfTheLoggersPorts) {
    const struct {
        const char* text;
        std::optional<int> rate;
    } cases[] = {
        {"300", 300},
        {"115200", 115200},
        {"600", std::nullopt},
        {"14400", std::nullopt},
        {"4294967296", std::nullopt},
        {"+9600", std::nullopt},
        {"9600 ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(LoggerBaudRate(c.text), c.rate) << '"' << c.text << '"';
}

}  // namespace
}  // namespace brevant
