#include <string>

#include "model/configlines.h"
#include "model/configtext.h"
#include "base/narrowtext.h"

namespace brevant {

namespace {

class LineWriter {
public:
    explicit LineWriter(ByteSink& sink) : sink_(sink) {}

    // A value too long for the logger's 127-byte line is still written whole: a setup file
    // must never lose part of a configuration, and the forms warn before such a value is sent.
    void operator()(const std::string& text) {
        std::string bytes = ToLineBytes(text);
        bytes += "\r\n";
        sink_.Write(bytes.data(), bytes.size());
    }

private:
    ByteSink& sink_;
};

}  // namespace

void WriteConfigurationText(const ConfigurationModel& model, ByteSink& sink) {
    namespace L = configlines;
    LineWriter line(sink);

    // The early-warning system stays off while the logger takes the new values.
    line(L::Ews(0));

    for (const L::KeyLine& key : L::KeyLines()) {
        if (key.written) line(L::LineText(key, model));
    }

    for (int c = 1; c <= AnalogChannels; ++c) line(L::Analog(model, c));
    for (int c = 1; c <= DigitalChannels; ++c) line(L::Digital(model, c));
    for (int c = 1; c <= InternalChannels; ++c) line(L::Internal(model, c));
    for (int c = 1; c <= SerialChannels; ++c) line(L::Serial(model, c));
    for (int c = 1; c <= OutputChannels; ++c) line(L::Output(model, c));
    for (int c = 1; c <= WarningRules; ++c) line(L::Warning(model, c));
    for (int c = 1; c <= Polynomials; ++c) line(L::Poly(model, c));
    for (int n = 1; n <= SmsNumberCount; ++n) line(L::SmsNumber(model.Modem, n));

    line(L::SaveConfig());
    line(L::Ews(model.System.EWS));
    line(L::SaveConfig());
}

std::vector<std::string> LinesTooLongForLogger(const ConfigurationModel& model) {
    StringSink text;
    WriteConfigurationText(model, text);
    std::vector<std::string> tooLong;
    // Configuration lines go to the logger ended by CR alone, the clock lines by CR LF.
    const auto check = [&tooLong](std::string line) {
        if (line.size() > LoggerLineBytes) tooLong.push_back(std::move(line));
    };
    std::size_t start = 0;
    while (start < text.bytes.size()) {
        const std::size_t end = text.bytes.find("\r\n", start);
        if (end == std::string::npos) break;
        check(text.bytes.substr(start, end - start) + '\r');
        start = end + 2;
    }
    check(ToLineBytes(configlines::Date(model.System.Date)) + "\r\n");
    check(ToLineBytes(configlines::Time(model.System.Time)) + "\r\n");
    return tooLong;
}

}  // namespace brevant
