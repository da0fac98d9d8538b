#include "model/configlines.h"

#include <cstdio>
#include <cstring>

#include "model/vocabulary.h"

namespace brevant::configlines {

namespace {

const char* Flag(int32_t flag) {
    return flag == 1 ? "1" : "0";
}

// "P3" gives "3", "O0" gives "0": the model keeps the letter the forms show.
std::string NumberOf(const std::string& text) {
    return text.empty() ? std::string() : text.substr(1);
}

std::string Int(int32_t value) {
    return std::to_string(value);
}

std::string Field(char key, const std::string& value) {
    std::string f = ", ";
    f += key;
    f += '=';
    f += value;
    return f;
}

std::string ChannelHead(char kind, int channel, char firstKey, const std::string& value) {
    std::string line(1, kind);
    line += ' ';
    line += std::to_string(channel);
    line += Field(firstKey, value);
    return line;
}

}  // namespace

std::string FormatFixed3(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.3f", value);
    return buffer;
}

std::string FormatCoefficient(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.7g", value);
    std::string text = buffer;
    // The logger and existing setup files write the exponent with at least three digits.
    const std::size_t e = text.find('e');
    if (e != std::string::npos && e + 2 < text.size()) {
        const std::size_t digits = text.size() - (e + 2);
        if (digits < 3) text.insert(e + 2, 3 - digits, '0');
    }
    return text;
}

std::string Ews(int32_t flag) {
    return std::string("EWS ") + Flag(flag);
}
std::string Name(const SystemSettings& s) {
    return "Name " + s.Name;
}
std::string MeasInterval(const SystemSettings& s) {
    return "MeasInterval " + Int(s.MeasInterval);
}
std::string MeasDelay(const SystemSettings& s) {
    return "MeasDelay " + Int(s.MeasDelay);
}
std::string LogInterval(const SystemSettings& s) {
    return "LogInterval " + Int(s.LogInterval);
}
std::string RepInterval(const SystemSettings& s) {
    return "RepInterval " + Int(s.RepInterval);
}
std::string Vref(const SystemSettings& s) {
    return "Vref " + FormatFixed3(s.Vref);
}
std::string Serial1(const SystemSettings& s) {
    return "Serial1 " + s.Serial1;
}
std::string Serial2(const SystemSettings& s) {
    return "Serial2 " + s.Serial2;
}

std::string DataFormat(const SystemSettings& s) {
    return std::string("DataFormat ").append(DataFormatCodeOf(s.DataFormat));
}

std::string RS485Address(const SystemSettings& s) {
    return "RS485Address " + s.RS485Address;
}
std::string RS485(const SystemSettings& s) {
    return std::string("RS485 ") + Flag(s.RS485);
}

std::string ModemInterval(const ModemSettings& m) {
    return "ModemInterval " + FormatFixed3(m.ModemInterval);
}

std::string ModemOnTime(const ModemSettings& m) {
    // Written as signed decimals, as the logger's own "%d" does, so any stored value reads back.
    return "ModemOnTime " + Int(static_cast<int32_t>(m.ModemOnTime.Hour)) + ":" +
           Int(static_cast<int32_t>(m.ModemOnTime.Minute)) + ":00";
}

std::string ModemOnDuration(const ModemSettings& m) {
    return "ModemOnDuration " + Int(static_cast<int32_t>(m.ModemOnDuration));
}

std::string ModemPIN(const ModemSettings& m) {
    return "ModemPIN " + m.ModemPIN;
}
std::string ModemNumberBlank(int blanks) {
    return "ModemNumber" + std::string(blanks, ' ');
}
std::string APN(const ModemSettings& m) {
    return "APN " + m.APN;
}
std::string IP(const ModemSettings& m) {
    return "IP " + m.IP;
}
std::string EmailFrom(const ModemSettings& m) {
    return "EmailFrom " + m.EmailFrom;
}
std::string EmailTo(const ModemSettings& m) {
    return "EmailTo " + m.EmailTo;
}
std::string UserName(const ModemSettings& m) {
    return "UserName " + m.UserName;
}
std::string Password(const ModemSettings& m) {
    return "Password " + m.Password;
}
std::string TimeServer(const ModemSettings& m) {
    return "TimeServer " + m.TimeServer;
}
std::string TimeZone(const ModemSettings& m) {
    return "TimeZone " + Int(m.TimeZone);
}
std::string Ftp(const ModemSettings& m) {
    return std::string("Ftp ") + FtpCodeOf(m.ModemMode);
}
std::string SmsCenter(const ModemSettings& m) {
    return "SmsCenter " + m.SmsCenter;
}
std::string IPConnect(const ModemSettings& m) {
    return "IPConnect " + m.IPConnect;
}
std::string IPConfig(const ModemSettings& m) {
    return "IPConfig " + m.IPConfig;
}
std::string UserNameConfig(const ModemSettings& m) {
    return "UserNameConfig " + m.UserNameConfig;
}
std::string PasswordConfig(const ModemSettings& m) {
    return "PasswordConfig " + m.PasswordConfig;
}
std::string UserNameApn(const ModemSettings& m) {
    return "UserNameApn " + m.UserNameApn;
}
std::string PasswordApn(const ModemSettings& m) {
    return "PasswordApn " + m.PasswordApn;
}

std::string SmsNumber(const ModemSettings& m, int number) {
    return "SmsNumber " + std::to_string(number) + " " + m.SmsNumbers.at(number - 1);
}

std::string SaveConfig() {
    return "SaveConfig";
}
std::string Date(const DateText& d) {
    return "Date " + d.Day + "." + d.Month + "." + d.Year;
}
std::string Time(const TimeText& t) {
    return "Time " + t.Hour + ":" + t.Minute + ":" + t.Second;
}

std::string Analog(const ConfigurationModel& model, int channel) {
    const AnalogInput& a = model.Analog.at(channel - 1);
    std::string line = ChannelHead('a', channel, 'M', Flag(a.Measure));
    if (channel <= 8) {  // AIN1..AIN8 always measure 2500 mV and have no range fields
        line += Field('V', Flag(a.Vect));
    } else {
        line += Field('U', PolarityCodeOf(a.Polarity));
        line += Field('G', GainCodeOf(a.Range));
        line += Field('R', Flag(a.Ratio));
    }
    line += Field('P', NumberOf(a.Poly));
    line += Field('O', NumberOf(a.Output));
    return line;
}

std::string Digital(const ConfigurationModel& model, int channel) {
    const DigitalInput& d = model.Digital.at(channel - 1);
    std::string line = ChannelHead('d', channel, 'M', Flag(d.Measure));
    // One field names the type; a type the logger does not know is sent as "F=0".
    const char key = DigitalTypeKeyOf(d.Type);
    line += key != '\0' ? Field(key, "1") : Field('F', "0");
    line += Field('P', NumberOf(d.Poly));
    line += Field('O', NumberOf(d.Output));
    return line;
}

std::string Internal(const ConfigurationModel& model, int channel) {
    const InternalInput& i = model.Internal.at(channel - 1);
    std::string line = ChannelHead('i', channel, 'B', i.Input1);
    line += Field('C', i.Input2);
    line += Field('P', NumberOf(i.Poly));
    line += Field('O', NumberOf(i.Output));
    return line;
}

std::string Serial(const ConfigurationModel& model, int channel) {
    const SerialInput& s = model.Serial.at(channel - 1);
    std::string line = ChannelHead('s', channel, 'M', Flag(s.Measure));
    line += Field('C', s.Com.size() > 3 ? s.Com.substr(3) : std::string());
    line += Field('S', s.BaudRate);
    line += Field('B', s.Bits);
    line += Field('P', s.Parity);
    line += Field('T', s.StopBits);
    line += Field('D', s.Driver);
    line += Field('A', s.Address);
    return line;
}

std::string Output(const ConfigurationModel& model, int channel) {
    const OutputChannel& o = model.Outputs.at(channel - 1);
    // The logger knows inputs by channel alone; only serial references need their value name.
    std::string input = o.Input;
    if (input.rfind('S', 0) != 0) input = input.substr(0, input.find('_'));
    std::string line = ChannelHead('o', channel, 'I', input);
    line += Field('N', Flag(o.Min));
    line += Field('X', Flag(o.Max));
    line += Field('S', Flag(o.Sdev));
    line += Field('V', Flag(o.Vect));
    line += Field('P', NumberOf(o.Poly));
    line += Field('A', o.Alias);
    return line;
}

std::string Warning(const ConfigurationModel& model, int channel) {
    const WarningRule& e = model.Warnings.at(channel - 1);
    std::string line = ChannelHead('e', channel, 'I', e.Input);
    line += Field('T', e.Type);
    line += Field('L', e.LogInt);
    line += Field('M', e.ModemInt);
    line += Field('A', e.Alarm);
    line += Field('U', e.Units);
    std::string bits;
    for (int t = 15; t >= 0; --t) bits += Flag(e.T[t]);
    line += Field('B', bits);
    return line;
}

std::string Poly(const ConfigurationModel& model, int channel) {
    const Polynomial& p = model.Polys.at(channel - 1);
    std::string line = "p " + std::to_string(channel);
    line += ", 0=" + FormatCoefficient(p.A0);
    line += ", 1=" + FormatCoefficient(p.A1);
    line += ", 2=" + FormatCoefficient(p.A2);
    line += ", 3=" + FormatCoefficient(p.A3);
    return line;
}

std::string MaskSecrets(const std::string& line) {
    for (const char* key : {"ModemPIN ", "Password ", "PasswordConfig ", "PasswordApn "}) {
        const std::size_t keyLength = std::strlen(key);
        if (line.compare(0, keyLength, key) != 0) continue;
        std::size_t end = line.size();
        while (end > keyLength && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
        if (end == keyLength) return line;  // nothing to hide
        return std::string(key) + "****" + line.substr(end);
    }
    return line;
}

}  // namespace brevant::configlines
