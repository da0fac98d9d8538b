// The configuration sheet: which settings it lists for a known setup file, and its HTML.
#include "model/configsheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "model/configtext.h"
#include "model/settingsreference.h"
#include "model/setupfile.h"

namespace brevant {
namespace {

// Reads a fixture file whole, in binary mode so CR LF pairs reach the parser unchanged.
// TEST_FIXTURES names the fixture directory. A missing file yields an empty string rather than an
// error.
std::string ReadFixture(const std::string& name) {
    std::ifstream file(std::string(TEST_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The station's setup file, with what a retrieval adds (serial number, firmware) and what the
// sheet must not print in the clear or let break its markup.
ConfigurationModel Station() {
    ConfigurationModel model;
    // Defaults come first so that settings the file leaves out still have values. The extra text
    // is then applied on top of the file's settings.
    ApplyDefaults(model);
    ReadSetupFileText(model, ReadFixture("station.txt"));
    // The lines end in CR LF, as the parser reads them. The name holds <, > and & so the HTML test
    // can check escaping, and the password must never be shown.
    ReadSetupFileText(model,
                      "SN 12340301\r\nVersion 2.14 (build 7)\r\nPassword s3cret\r\n"
                      "Name Lake <Station> & 4\r\n");
    return model;
}

// The sheet as lines of text: "== Form", then "CHANNEL: NAME value unit | ..." or
// "NAME: value unit".
std::string Dump(const ConfigurationSheet& sheet) {
    std::string text;
    for (const SheetSection& section : sheet.sections) {
        text += "== " + section.title + "\n";
        for (const SheetLine& line : section.lines) {
            const auto item = [](const SheetLine::Item& i) {
                // An empty unit adds nothing, so a plain value ends without a trailing space.
                return i.value + (i.unit.empty() ? "" : " " + i.unit);
            };
            // A line with no channel is a single setting: only its first item is printed, as
            // "name: value".
            if (line.channel.empty()) {
                text += line.items.front().name + ": " + item(line.items.front()) + "\n";
                continue;
            }
            text += line.channel + ":";
            // The first item follows the colon after one space; each later one is joined by " | ".
            const char* separator = " ";
            for (const SheetLine::Item& i : line.items) {
                text += separator + i.name + " " + item(i);
                separator = " | ";
            }
            text += "\n";
        }
    }
    return text;
}

TEST(ConfigurationSheetTest, ListsTheSettingsInUseFormByForm) {
    // The source name and the time are passed in and must come back unchanged in source and made.
    const ConfigurationSheet sheet =
        MakeConfigurationSheet(Station(), "station.txt", "2026-12-17 14:02");
    // The sheet keeps the raw < and &; escaping belongs to the HTML step only.
    EXPECT_EQ(sheet.station, "Lake <Station> & 4");
    EXPECT_EQ(sheet.serialNumber, "12340301");
    EXPECT_EQ(sheet.firmware, "Version 2.14 (build 7)");
    EXPECT_EQ(sheet.source, "station.txt");
    EXPECT_EQ(sheet.made, "2026-12-17 14:02");
    // Only channels in use appear: AIN3, DIN2 and OUT2, but no AIN1. The polynomials shown are P1
    // and P3, the two that those channels name. The password prints as **** and every value
    // carries its unit.
    EXPECT_EQ(Dump(sheet),
              "== Analog inputs\n"
              "AIN3: MEASURE on | VECT off | OUTPUT O2 | POLY P3\n"
              "== Digital inputs\n"
              "DIN2: MEASURE on | TYPE FREQ | OUTPUT O0 | POLY P1\n"
              "== Outputs\n"
              "OUT2: INPUT A3 | MIN on | MAX on | SDEV off | VECT off | POLY P3 | Alias Level\n"
              "P1: a0 0 | a1 1 | a2 0 | a3 0\n"
              "P3: a0 -1.25 | a1 0.5 | a2 0 | a3 0\n"
              "== Early warning\n"
              "SMS 1: +49170000001\n"
              "== System\n"
              "SN: 12340301\n"
              "Firmware: Version 2.14 (build 7)\n"
              "Name: Lake <Station> & 4\n"
              "MeasInterval: 60 sec\n"
              "MeasDelay: 0 sec\n"
              "LogInterval: 600 sec\n"
              "RepInterval: 0 sec\n"
              "Vref: 2500 mV\n"
              "Serial1: 115200 bps\n"
              "Serial2: 115200 bps\n"
              "DataFormat: Default\n"
              "== Modem\n"
              "ModemInterval: 1.5 hr\n"
              "ModemOnTime hour: 0\n"
              "ModemOnTime minute: 0\n"
              "ModemOnDuration: 0 min\n"
              "TimeZone: 0 hr\n"
              "APN: internet.example\n"
              "Password: ****\n"
              "ModemMode: EMAIL\n"
              "== PC COM\n"
              "Baud rate: 115200 bps\n"
              "Select Device: BrevantWXT\n");
}

TEST(ConfigurationSheetTest, HtmlEscapesEveryTextAndNeverHoldsASecret) {
    // The source name holds < and >, and a note is added after the sheet is made. Together these
    // cover every kind of free text the HTML prints.
    ConfigurationSheet sheet = MakeConfigurationSheet(Station(), "a<b>.txt", "2026-12-17 14:02");
    sheet.notes.push_back("2 lines of <the> file were not read");
    const std::string html = ConfigurationSheetHtml(sheet);
    // s3cret comes from the Password line in Station(). It must appear nowhere in the page, not
    // only outside the Password row.
    EXPECT_EQ(html.find("s3cret"), std::string::npos);
    EXPECT_EQ(html.find("<Station>"), std::string::npos);
    EXPECT_NE(html.find("Lake &lt;Station&gt; &amp; 4"), std::string::npos);
    EXPECT_NE(html.find("a&lt;b&gt;.txt"), std::string::npos);
    EXPECT_NE(html.find("2 lines of &lt;the&gt; file"), std::string::npos);
    // Each value is printed in bold. As the Vref check shows, a unit follows it after a
    // non-breaking space.
    EXPECT_NE(html.find(">Password</th><td><b>****</b></td>"), std::string::npos);
    EXPECT_NE(html.find(">Serial number</th><td>12340301</td>"), std::string::npos);
    EXPECT_NE(html.find(">AIN3</th>"), std::string::npos);
    // AIN1 is not in use, so it gets no row.
    EXPECT_EQ(html.find(">AIN1</th>"), std::string::npos);
    EXPECT_NE(html.find("<b>2500</b>&nbsp;mV"), std::string::npos);
}

TEST(ConfigurationSheetTest, SaysWhatTheLoggerHasNotReported) {
    ConfigurationModel model;
    // Only the defaults are set, so with no SN or Name the sheet must print its placeholders.
    ApplyDefaults(model);
    const std::string html =
        ConfigurationSheetHtml(MakeConfigurationSheet(model, "Untitled", "2026-12-17 14:02"));
    EXPECT_NE(html.find(">Serial number</th><td>not reported</td>"), std::string::npos);
    EXPECT_NE(html.find(">Station</th><td>(no name)</td>"), std::string::npos);
}

}  // namespace
}  // namespace brevant
