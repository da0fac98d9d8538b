/*
 * Builds the texts a simulated logger sends back. QueryFor turns an incoming command into a Query.
 * ConfigurationLines, GeneralLines and DriverReportLines build that query's body lines from the
 * configuration model, and Reply wraps them with CR LF terminators and a closing OK.
 * MeasurementSource writes normal-mode data lines whose columns follow the same rule as
 * DataColumnCount; each value comes from a profile chosen per output, a sine wave and some noise.
 * FormatDate and FormatTime serve both the "?" reply and the data lines.
 */
#include "tools/loggersim/replies.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/configlines.h"
#include "base/narrowtext.h"
#include "tools/loggersim/loggersim.h"

namespace brevant::sim::replies {

namespace L = configlines;

namespace {

// The heading is exactly 16 characters: the program drops that many before it reads the
// driver lines. The column line after it becomes the program's entry 0, which its readers
// skip, so each driver lands at the entry of its own number.
constexpr const char* DriverHeading = "SerialDriverList";
constexpr const char* DriverColumns = "Nr,Kind,Name";

// The key lines of one answer as the logger writes them: in the file's order, each value with
// its unit, and the logger's own modem number where a file has blanks.
std::vector<std::string> ReplyLines(const ConfigurationModel& m, L::LineGroup group) {
    std::vector<std::string> lines;
    // Walks the whole key-line catalogue and keeps only the asked group, so the reply's order is
    // the catalogue's order.
    for (const L::KeyLine& line : L::KeyLines()) {
        if (line.group != group) continue;
        // Blank-format keys become "key value" from the bound field, with no unit. Every other
        // key's unit is appended straight after LineText, with nothing in between.
        if (line.format == L::KeyFormat::Blank) {
            lines.push_back(std::string(line.key) + " " + BoundValueText(*line.field, m));
        } else {
            lines.push_back(L::LineText(line, m) + std::string(line.unit));
        }
    }
    return lines;
}

std::vector<std::string> SystemLines(const ConfigurationModel& m) {
    return ReplyLines(m, L::LineGroup::System);
}

std::vector<std::string> ModemLines(const ConfigurationModel& m) {
    return ReplyLines(m, L::LineGroup::Modem);
}

// Zero-pads to at least two digits: 7 gives "07", while 123 prints in full.
std::string TwoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// How a measured quantity behaves: its usual level, how far it wanders, its decimals.
struct Profile {
    // Centre level the value oscillates around.
    double base;
    // Peak deviation of the sine; it also scales the noise and the Min/Max spread.
    double amplitude;
    // Printf precision handed to FormatValue.
    int decimals;
    // When set, the value and the Min column are clamped at zero.
    bool nonNegative;
};

// Tries the serial quantity first, then alias keywords, then a default.
Profile ProfileFor(const OutputChannel& output) {
    // Serial references name their quantity ("S1_TA"); the alias says what the rest measure.
    const std::size_t underscore = output.Input.find('_');
    // Only an Input that starts with 'S' and holds an underscore yields a quantity: "S1_TA" gives
    // "TA". Anything else gives an empty string, which matches no entry below.
    const std::string value = output.Input.rfind('S', 0) == 0 && underscore != std::string::npos
                                  ? output.Input.substr(underscore + 1)
                                  : std::string();
    static const struct {
        const char* name;
        Profile profile;
    } byValue[] = {
        {"TA", {15.0, 6.0, 2, false}},    {"RH", {65.0, 20.0, 1, true}},
        {"PA", {1013.0, 5.0, 1, true}},   {"WS", {4.0, 3.0, 1, true}},
        {"WD", {180.0, 120.0, 0, true}},  {"RAIN", {0.4, 0.4, 1, true}},
        {"LEVEL", {1.25, 0.3, 3, false}}, {"DISTANCE", {3.75, 0.3, 3, true}},
    };
    for (const auto& entry : byValue) {
        // Exact match on the quantity name.
        if (value == entry.name) return entry.profile;
    }
    // The alias is upper-cased so the keyword search ignores case.
    std::string alias;
    for (char c : output.Alias)
        alias += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The first keyword found anywhere in the alias wins. "TEMPDIFF" must therefore stay ahead of
    // "TEMP", or "TempDiff1" would get the temperature profile.
    static const struct {
        const char* keyword;
        Profile profile;
    } byAlias[] = {
        {"TEMPDIFF", {0.5, 0.4, 2, false}}, {"TEMP", {15.0, 6.0, 2, false}},
        {"HUM", {65.0, 20.0, 1, true}},     {"PRESS", {1013.0, 5.0, 1, true}},
        {"LEVEL", {1.25, 0.3, 3, false}},   {"RAIN", {0.4, 0.4, 1, true}},
        {"SPEED", {4.0, 3.0, 1, true}},     {"DIR", {180.0, 120.0, 0, true}},
        {"BATT", {12.6, 0.3, 2, true}},     {"VOLT", {12.6, 0.3, 2, true}},
        {"SUN", {30.0, 30.0, 0, true}},
    };
    for (const auto& entry : byAlias) {
        if (alias.find(entry.keyword) != std::string::npos) return entry.profile;
    }
    // Fallback when nothing matches: level 10, swing 2, two decimals, negatives allowed.
    return {10.0, 2.0, 2, false};
}

// Rounds to the given decimals: 12.3456 with 2 gives "12.35", and 0 decimals prints no point.
std::string FormatValue(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

// The command must match exactly, trailing CR included. "Config3?" alone, or with LF, returns
// false and leaves query untouched.
bool QueryFor(const std::string& command, Query& query) {
    static const struct {
        const char* text;
        Query query;
    } queries[] = {
        {"?\r", Query::General},        {"SerialDriver?\r", Query::SerialDriver},
        {"Config1?\r", Query::Config1}, {"Config2?\r", Query::Config2},
        {"Config3?\r", Query::Config3}, {"Config4?\r", Query::Config4},
        {"Config5?\r", Query::Config5}, {"EarlyWarning?\r", Query::EarlyWarning},
        {"Modem?\r", Query::Modem},     {"System?\r", Query::System},
    };
    for (const auto& q : queries) {
        if (command == q.text) {
            query = q.query;
            return true;
        }
    }
    return false;
}

// Modem and System count as configuration queries too.
bool IsConfigurationQuery(Query query) {
    return query != Query::General && query != Query::SerialDriver;
}

std::vector<std::string> ConfigurationLines(Query query, const ConfigurationModel& m) {
    std::vector<std::string> lines;
    switch (query) {
        // The line builders take 1-based channel numbers, while the model's arrays are 0-based,
        // hence c - 1.
        case Query::Config1:
            // The logger reports the sensor ("A") on input lines; the program never sends it.
            for (int c = 1; c <= AnalogChannels; ++c) {
                lines.push_back(L::Analog(m, c) + ", A=" + m.Analog[c - 1].Sensor);
            }
            break;
        case Query::Config2:
            for (int c = 1; c <= DigitalChannels; ++c) {
                lines.push_back(L::Digital(m, c) + ", A=" + m.Digital[c - 1].Sensor);
            }
            for (int c = 1; c <= InternalChannels; ++c) {
                lines.push_back(L::Internal(m, c) + ", A=" + m.Internal[c - 1].Sensor);
            }
            break;
        case Query::Config3:
            for (int c = 1; c <= SerialChannels; ++c) lines.push_back(L::Serial(m, c));
            break;
        case Query::Config4:
            for (int c = 1; c <= OutputChannels; ++c) lines.push_back(L::Output(m, c));
            break;
        case Query::Config5:
            for (int c = 1; c <= Polynomials; ++c) lines.push_back(L::Poly(m, c));
            break;
        case Query::EarlyWarning:
            for (int c = 1; c <= WarningRules; ++c) lines.push_back(L::Warning(m, c));
            // After the warning rules come one EWS line and then every SMS number.
            lines.push_back(L::Ews(m.System.EWS));
            for (int n = 1; n <= SmsNumberCount; ++n) lines.push_back(L::SmsNumber(m.Modem, n));
            break;
        case Query::Modem: lines = ModemLines(m); break;
        case Query::System: lines = SystemLines(m); break;
        // These two give an empty body here; their lines come from GeneralLines and
        // DriverReportLines.
        case Query::General:
        case Query::SerialDriver: break;
    }
    return lines;
}

// Hours do not wrap at 24: secondsOn 90061 gives 25:01:01. Past 99 hours the field just grows
// wider.
std::vector<std::string> GeneralLines(const ConfigurationModel& m, const std::tm& clock,
                                      long long secondsOn) {
    const long long hours = secondsOn / 3600;
    char onTime[64];
    std::snprintf(onTime, sizeof onTime, "SystemOnTime %02lld:%02lld:%02lld", hours,
                  (secondsOn / 60) % 60, secondsOn % 60);
    return {
        "SN " + m.System.SN,
        m.System.Firmware.empty() ? std::string("Version") : m.System.Firmware,
        "Date " + FormatDate(clock),
        "Time " + FormatTime(clock),
        onTime,
    };
}

std::vector<std::string> AllConfigurationLines(const ConfigurationModel& m) {
    std::vector<std::string> all;
    // System and Modem come first, then Config1 to Config5 and EarlyWarning, unlike the enum's
    // order.
    for (Query q : {Query::System, Query::Modem, Query::Config1, Query::Config2, Query::Config3,
                    Query::Config4, Query::Config5, Query::EarlyWarning}) {
        std::vector<std::string> lines = ConfigurationLines(q, m);
        all.insert(all.end(), lines.begin(), lines.end());
    }
    return all;
}

// A negative lineCount leaves the catalogue as it is.
std::vector<std::string> DriverReportLines(int lineCount) {
    std::vector<std::string> lines = {DriverHeading, DriverColumns};
    std::vector<SerialDriverEntry> entries = SerialDrivers();
    if (lineCount >= 0) {
        // A longer report continues with further drivers of four values each.
        for (int number = static_cast<int>(entries.size()) + 1;
             static_cast<int>(entries.size()) < lineCount; ++number) {
            const bool driver = number % 5 == 0;
            entries.push_back({number, driver ? 1 : 0,
                               (driver ? "GENERIC_" : "VALUE_") + std::to_string(number)});
        }
        // Cuts the catalogue short when lineCount is below its size; 0 leaves only the heading and
        // column lines.
        entries.resize(static_cast<std::size_t>(lineCount));
    }
    for (const SerialDriverEntry& e : entries) {
        lines.push_back(std::to_string(e.Number) + "," + std::to_string(e.Kind) + "," + e.Name);
    }
    return lines;
}

std::string Reply(const std::vector<std::string>& lines) {
    std::string reply;
    // An empty body still gets one CR LF ahead of "OK".
    if (lines.empty()) reply = "\r\n";
    for (const std::string& line : lines) {
        reply += ToNarrowText(line);
        reply += "\r\n";
    }
    reply += "OK\r\n";
    return reply;
}

// Seeded from random_device, so each run's noise differs.
MeasurementSource::MeasurementSource() : random_(std::random_device{}()) {}

std::string MeasurementSource::Line(const ConfigurationModel& m, const std::tm& clock,
                                    double seconds) {
    // Any DataFormat other than exactly "CSV" separates with blanks.
    const char separator = m.System.DataFormat == "CSV" ? ',' : ' ';
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::string line = FormatDate(clock) + separator + FormatTime(clock);
    for (int k = 0; k < OutputChannels; ++k) {
        const OutputChannel& o = m.Outputs[k];
        // Must agree with DataColumnCount: an output gives columns only when it has an input or a
        // set flag.
        if (o.Input != "0" || o.Min == 1 || o.Max == 1 || o.Sdev == 1) {
            const Profile p = ProfileFor(o);
            // Each output wanders on a slow wave of its own, with a little noise on top.
            const double period = 300.0 + 17.0 * k;
            const double phase = 0.7 * k;
            // Value is level ± swing plus noise up to 2% of the swing; for "TA" that is 15 ± 6 ±
            // 0.12.
            double value = p.base + p.amplitude * std::sin(6.283185307 * seconds / period + phase) +
                           0.02 * p.amplitude * unit(random_);
            if (p.nonNegative && value < 0.0) value = 0.0;
            // With unit in [-1, 1), the spread lies between 0.025 and 0.125 times the swing: 0.15
            // to 0.75 for "TA".
            const double spread = 0.05 * p.amplitude * (1.5 + unit(random_));
            auto add = [&](double v) {
                line += separator;
                line += FormatValue(v, p.decimals);
            };
            // Per output the column order is value, Min, Max, then Sdev, each only when present.
            if (o.Input != "0") add(value);
            if (o.Min == 1) add(p.nonNegative && value - spread < 0.0 ? 0.0 : value - spread);
            if (o.Max == 1) add(value + spread);
            // Sdev is reported as half the spread.
            if (o.Sdev == 1) add(spread / 2.0);
        }
    }
    return ToNarrowText(line);
}

// Each output adds up to four columns.
int DataColumnCount(const ConfigurationModel& m) {
    int columns = 0;
    for (int k = 0; k < OutputChannels; ++k) {
        const OutputChannel& o = m.Outputs[k];
        columns += (o.Input != "0" ? 1 : 0) + (o.Min == 1) + (o.Max == 1) + (o.Sdev == 1);
    }
    return columns;
}

std::string FormatDate(const std::tm& clock) {
    // tm_mon is 0-based and tm_year counts from 1900. Day and month are padded, but the year is
    // not.
    return TwoDigits(clock.tm_mday) + "." + TwoDigits(clock.tm_mon + 1) + "." +
           std::to_string(clock.tm_year + 1900);
}

std::string FormatTime(const std::tm& clock) {
    return TwoDigits(clock.tm_hour) + ":" + TwoDigits(clock.tm_min) + ":" + TwoDigits(clock.tm_sec);
}

}  // namespace brevant::sim::replies
