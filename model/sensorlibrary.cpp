#include "model/sensorlibrary.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <optional>
#include <string_view>

#include "base/narrowtext.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t MaxFields = 12;
constexpr std::size_t ShortestLine = 5;
// The longest coefficient field and channel number the catalogue format allows; longer ones are
// not numbers the file's writers meant, so they are skipped rather than guessed at.
constexpr std::size_t MaxCoefficientLength = 69;
constexpr std::size_t MaxChannelNumberLength = 19;

using Fields = std::array<std::string_view, MaxFields>;

// Fields 1..12 left to right; missing ones stay empty, anything after a twelfth ';' is dropped.
Fields SplitFields(std::string_view line) {
    Fields fields{};
    for (std::size_t i = 0; i < MaxFields; ++i) {
        const std::size_t end = line.find(';');
        fields[i] = line.substr(0, end);
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    return fields;
}

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading white space and one optional sign, as scanf skips and accepts them. Returns the rest
// with a '-' kept (from_chars takes it) and a '+' dropped (from_chars does not); nothing when a
// second sign follows the first, which no reader of signed decimals takes ("+-2.5").
std::optional<std::string_view> SkipBlanksAndPlus(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    return text;
}

// As "%f" reads: the longest decimal number at the start; the C locale's decimal point never
// matters. Infinities, NaNs and values beyond a float are not coefficients.
std::optional<float> ScanCoefficient(std::string_view field) {
    if (field.size() > MaxCoefficientLength) return std::nullopt;
    const std::optional<std::string_view> signedText = SkipBlanksAndPlus(field);
    if (!signedText) return std::nullopt;
    const std::string_view text = *signedText;
    const std::size_t digitsAt = !text.empty() && text.front() == '-' ? 1 : 0;
    if (digitsAt >= text.size()) return std::nullopt;
    const char first = text[digitsAt];
    if (first != '.' && (first < '0' || first > '9')) return std::nullopt;
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc{} || end == text.data() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// As "%d" reads one channel number; only 1..20 address a Channels flag.
std::optional<int> ScanChannel(std::string_view item) {
    if (item.size() > MaxChannelNumberLength) return std::nullopt;
    const std::optional<std::string_view> signedText = SkipBlanksAndPlus(item);
    if (!signedText) return std::nullopt;
    const std::string_view text = *signedText;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data()) return std::nullopt;
    if (value < 1 || value > SensorChannelFlags) return std::nullopt;
    return value;
}

void SetCoefficient(float& target, std::string_view field) {
    if (const std::optional<float> value = ScanCoefficient(field)) target = *value;
}

void SetChannels(SensorDefinition& sensor, std::string_view list) {
    sensor.Channels.fill(0);
    while (true) {
        const std::size_t end = list.find(',');
        if (const std::optional<int> channel = ScanChannel(list.substr(0, end))) {
            sensor.Channels[static_cast<std::size_t>(*channel - 1)] = 1;
        }
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
}

void FillAnalog(SensorDefinition& sensor, const Fields& f) {
    sensor.Polarity = FromNarrowText(f[2]);
    sensor.Range = FromNarrowText(f[3]);
    sensor.Ratio = f[4] == "yes" ? 1 : 0;
    sensor.Vect = f[5] == "yes" ? 1 : 0;
    SetCoefficient(sensor.A0, f[6]);
    SetCoefficient(sensor.A1, f[7]);
    SetCoefficient(sensor.A2, f[8]);
    SetCoefficient(sensor.A3, f[9]);
    SetChannels(sensor, f[10]);
}

void FillDigital(SensorDefinition& sensor, const Fields& f) {
    if (const char* type = DigitalTypeOfSensorWord(f[2])) sensor.Type = type;
    SetCoefficient(sensor.A0, f[3]);
    SetCoefficient(sensor.A1, f[4]);
    SetCoefficient(sensor.A2, f[5]);
    SetCoefficient(sensor.A3, f[6]);
    SetChannels(sensor, f[7]);
}

}  // namespace

std::vector<std::string> SensorCatalogueCandidates(const std::string& programFile) {
    std::vector<std::string> candidates{SensorFileName};

    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (configHome != nullptr && configHome[0] == '/') {
        candidates.push_back(std::string(configHome) + "/BrevantSetup/" + SensorFileName);
    } else if (home != nullptr && home[0] == '/') {
        candidates.push_back(std::string(home) + "/.config/BrevantSetup/" + SensorFileName);
    }

    // The installed sample sits in PREFIX/share/brevantsetup beside PREFIX/bin, wherever the
    // package put PREFIX.
    std::error_code error;
    const fs::path program =
        programFile.empty() ? fs::read_symlink("/proc/self/exe", error) : fs::path(programFile);
    if (!error && program.has_parent_path()) {
        const fs::path prefix = program.parent_path().parent_path();
        candidates.push_back((prefix / "share" / "brevantsetup" / SensorFileName).string());
    }
    return candidates;
}

std::string LoadSensorLibrary(ConfigurationModel& model) {
    for (const std::string& path : SensorCatalogueCandidates()) {
        if (!LoadSensorLibrary(model, path)) continue;
        std::error_code error;
        const fs::path absolute = fs::absolute(path, error);
        return error ? path : absolute.lexically_normal().string();
    }
    return {};
}

bool LoadSensorLibrary(ConfigurationModel& model, const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string text;
    try {
        text.assign(std::istreambuf_iterator<char>(file), {});
    } catch (const std::ios_base::failure&) {
        return false;  // a folder of that name, say: the standard library throws on its read
    }
    if (file.bad()) return false;
    ReadSensorLibraryText(model, text);
    return true;
}

void ReadSensorLibraryText(ConfigurationModel& model, std::string_view text) {
    std::size_t filled = 0;
    while (filled < model.SensorLibrary.size() && !text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() < ShortestLine || line.find('#') != std::string_view::npos) continue;

        const Fields fields = SplitFields(line);
        SensorDefinition& sensor = model.SensorLibrary[filled++];
        sensor.Name = FromNarrowText(fields[0]);
        sensor.Kind = FromNarrowText(fields[1]);
        if (fields[1] == "analog") {
            FillAnalog(sensor, fields);
        } else if (fields[1] == "digital") {
            FillDigital(sensor, fields);
        }
    }
}

int NamedSensorCount(const ConfigurationModel& model) {
    int count = 0;
    for (const SensorDefinition& sensor : model.SensorLibrary) count += sensor.Name.empty() ? 0 : 1;
    return count;
}

const SensorDefinition* FindSensor(const ConfigurationModel& model, const std::string& name) {
    for (const SensorDefinition& sensor : model.SensorLibrary) {
        if (sensor.Name == name) return &sensor;
    }
    return nullptr;
}

}  // namespace brevant
