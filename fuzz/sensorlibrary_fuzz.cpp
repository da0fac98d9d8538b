// Feeds arbitrary bytes to the sensor catalogue's reader, as a new document hands it the file,
// and checks what the forms rely on for any file: one entry per sensor line in file order, named
// by the line's first two fields, and the rest as the defaults left them; flags that are 0 or 1,
// finite coefficients and a digital type from the TYPE list; entries that FindSensor finds by
// name; and the same library when the same file is read again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/narrowtext.h"
#include "model/configurationmodel.h"
#include "model/sensorlibrary.h"

namespace {

using namespace brevant;

bool IsFlag(int32_t value) {
    return value == 0 || value == 1;
}

bool Same(const SensorDefinition& a, const SensorDefinition& b) {
    return a.Kind == b.Kind && a.Name == b.Name && a.Polarity == b.Polarity && a.Range == b.Range &&
           a.Type == b.Type && a.Ratio == b.Ratio && a.Vect == b.Vect && a.A0 == b.A0 &&
           a.A1 == b.A1 && a.A2 == b.A2 && a.A3 == b.A3 && a.Channels == b.Channels;
}

// Of a sensor no form offers, the file gives only the name and kind.
bool OnlyNamed(const SensorDefinition& sensor, SensorDefinition before) {
    before.Kind = sensor.Kind;
    before.Name = sensor.Name;
    return Same(sensor, before);
}

// The lines that take an entry: 5 characters or more without a CR that ends them, and no '#'.
std::vector<std::string_view> SensorLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == text.npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= 5 && line.find('#') == line.npos) lines.push_back(line);
    }
    return lines;
}

// The text before the next ';', taken off line with it.
std::string NextField(std::string_view& line) {
    const std::size_t end = line.find(';');
    const std::string field = FromNarrowText(line.substr(0, end));
    line.remove_prefix(end == line.npos ? line.size() : end + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const ConfigurationModel defaults = [] {
        ConfigurationModel m;
        ApplyDefaults(m);
        return m;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ConfigurationModel model = defaults;
    ReadSensorLibraryText(model, text);

    const std::vector<std::string_view> lines = SensorLines(text);
    const std::size_t filled = std::min<std::size_t>(lines.size(), SensorCapacity);
    for (std::size_t i = 0; i < model.SensorLibrary.size(); ++i) {
        const SensorDefinition& s = model.SensorLibrary[i];
        if (i >= filled && !Same(s, defaults.SensorLibrary[i])) std::abort();
        if (i < filled) {
            std::string_view line = lines[i];
            if (s.Name != NextField(line) || s.Kind != NextField(line)) std::abort();
        }
        for (int32_t flag : s.Channels) {
            if (!IsFlag(flag)) std::abort();
        }
        if (!IsFlag(s.Ratio) || !IsFlag(s.Vect)) std::abort();
        if (!std::isfinite(s.A0) || !std::isfinite(s.A1) || !std::isfinite(s.A2) ||
            !std::isfinite(s.A3))
            std::abort();
        if (!s.Type.empty() && s.Type != "FREQ" && s.Type != "COUNT" && s.Type != "TIME")
            std::abort();
        if (s.Kind != "analog" && s.Kind != "digital" && !OnlyNamed(s, defaults.SensorLibrary[i]))
            std::abort();
        const SensorDefinition* found = FindSensor(model, s.Name);
        if (found == nullptr || found > &s || found->Name != s.Name) std::abort();
    }
    if (NamedSensorCount(model) > static_cast<int>(filled)) std::abort();

    ConfigurationModel again = model;
    ReadSensorLibraryText(again, text);
    for (std::size_t i = 0; i < model.SensorLibrary.size(); ++i) {
        if (!Same(again.SensorLibrary[i], model.SensorLibrary[i])) std::abort();
    }
    return 0;
}
