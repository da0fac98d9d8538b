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
    const SystemSettings& s = model.System;
    const ModemSettings& m = model.Modem;

    // The early-warning system stays off while the logger takes the new values.
    line(L::Ews(0));

    line(L::Name(s));
    line(L::MeasInterval(s));
    line(L::MeasDelay(s));
    line(L::LogInterval(s));
    line(L::RepInterval(s));
    line(L::Vref(s));
    line(L::Serial1(s));
    line(L::Serial2(s));
    line(L::DataFormat(s));
    line(L::RS485Address(s));
    line(L::RS485(s));

    line(L::ModemInterval(m));
    line(L::ModemOnTime(m));
    line(L::ModemOnDuration(m));
    line(L::ModemPIN(m));
    line(L::ModemNumberBlank(3));
    line(L::APN(m));
    line(L::IP(m));
    line(L::EmailFrom(m));
    line(L::EmailTo(m));
    line(L::UserName(m));
    line(L::Password(m));
    line(L::TimeServer(m));
    line(L::TimeZone(m));
    line(L::Ftp(m));
    line(L::SmsCenter(m));
    line(L::IPConnect(m));
    line(L::IPConfig(m));
    line(L::UserNameConfig(m));
    line(L::PasswordConfig(m));
    line(L::UserNameApn(m));
    line(L::PasswordApn(m));

    for (int c = 1; c <= AnalogChannels; ++c) line(L::Analog(model, c));
    for (int c = 1; c <= DigitalChannels; ++c) line(L::Digital(model, c));
    for (int c = 1; c <= InternalChannels; ++c) line(L::Internal(model, c));
    for (int c = 1; c <= SerialChannels; ++c) line(L::Serial(model, c));
    for (int c = 1; c <= OutputChannels; ++c) line(L::Output(model, c));
    for (int c = 1; c <= WarningRules; ++c) line(L::Warning(model, c));
    for (int c = 1; c <= Polynomials; ++c) line(L::Poly(model, c));
    for (int n = 1; n <= SmsNumberCount; ++n) line(L::SmsNumber(m, n));

    line(L::SaveConfig());
    line(L::Ews(s.EWS));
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
