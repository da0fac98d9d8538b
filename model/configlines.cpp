/*
 * Builds the text of each configuration line from a ConfigurationModel. A table of key lines is
 * built once and ties each key to its format, model field, answer group, unit, reader search order
 * and upload placement. Each channel-line kind has its own formatter. LineText chooses a spelling
 * first by the row's format and then by the bound field's kind. Each channel formatter joins a
 * head "kind channel, key=value" with more ", key=value" fields. KeyLineOf and MaskSecrets search
 * the table in its order, and the two number formatters keep floats and coefficients spelled the
 * same everywhere.
 */
#include "model/configlines.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "model/vocabulary.h"

namespace brevant::configlines {

namespace {

// Only exactly 1 gives "1"; any other value, 2 or -1 included, is written "0".
const char* Flag(int32_t flag) {
    return flag == 1 ? "1" : "0";
}

// "P3" gives "3", "O0" gives "0": the model keeps the letter the forms show.
std::string NumberOf(const std::string& text) {
    // The empty check keeps substr(1) from throwing on an empty text; a one-letter text such as
    // "P" gives "".
    return text.empty() ? std::string() : text.substr(1);
}

std::string Int(int32_t value) {
    return std::to_string(value);
}

// Field('M', "1") gives ", M=1", so every field after a channel head starts with a comma and a
// blank.
std::string Field(char key, const std::string& value) {
    std::string f = ", ";
    f += key;
    f += '=';
    f += value;
    return f;
}

// ChannelHead('a', 3, 'M', "1") gives "a 3, M=1"; the formatters append the rest with Field.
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
    // Width 1 means no padding: 2.5 gives "2.500" and 60 gives "60.000".
    std::snprintf(buffer, sizeof buffer, "%1.3f", value);
    return buffer;
}

std::string FormatCoefficient(double value) {
    char buffer[64];
    // Seven significant digits: 0.00000001 gives "1e-08" here, which the step below widens.
    std::snprintf(buffer, sizeof buffer, "%1.7g", value);
    std::string text = buffer;
    // The logger and existing setup files write the exponent with at least three digits.
    const std::size_t e = text.find('e');
    // e + 2 skips the 'e' and the exponent sign. For "1e-08", e is 1, two digits follow, and one
    // '0' is inserted at 3 to give "1e-008". "1.5e+100" already has three digits and is left
    // alone.
    if (e != std::string::npos && e + 2 < text.size()) {
        const std::size_t digits = text.size() - (e + 2);
        if (digits < 3) text.insert(e + 2, 3 - digits, '0');
    }
    return text;
}

namespace {

// A line as the writer, the upload and the simulator know it; the reader's order aside.
struct Sent {
    UploadPart part;
    int order;
    int progress;
};
// Lines the upload never sends in a part: progress -1 is the "none" the KeyLine field expects.
constexpr Sent NotSent = {UploadPart::Alone, 0, -1};
constexpr Sent Before(int order, int progress) {
    return {UploadPart::BeforeChannels, order, progress};
}
constexpr Sent After(int order, int progress) {
    return {UploadPart::AfterChannels, order, progress};
}

// The braced list below fills KeyLine in declaration order, so these parameters must stay in the
// order of KeyLine's fields. secret defaults to false, so only the PIN and password rows pass
// true.
KeyLine Row(std::string_view key, KeyFormat format, std::optional<FieldBinding> field,
            LineGroup group, std::string_view unit, int search, bool written, Sent sent,
            bool secret = false) {
    return {key,     format,    std::move(field), group,         unit,  search,
            written, sent.part, sent.order,       sent.progress, secret};
}

// The row order is the order KeyLines hands out, not the reader's order: search runs 1 for SN, 2
// for UserName, 3 for Name. The seven rows at the end have written false and are never sent. Some
// progress values repeat, such as 7 for DataFormat and RS485Address, so two acknowledged lines can
// report the same progress.
std::vector<KeyLine> BuildKeyLines() {
    using S = SystemSettings;
    using M = ModemSettings;
    using F = KeyFormat;
    constexpr LineGroup Sys = LineGroup::System;
    constexpr LineGroup Mod = LineGroup::Modem;
    // Short names for the three answer groups, so that each row fits the table's layout.
    constexpr LineGroup Own = LineGroup::Other;
    // The upload sends RepInterval before LogInterval, leaves out Vref and Serial2 (the speed
    // goes last, on its own) and sends the remote-configuration lines after the channels.
    return {
        Row("Name", F::Field, Text(SystemField(&S::Name)), Sys, "", 3, true, Before(1, -1)),
        Row("MeasInterval", F::Field, Signed(SystemField(&S::MeasInterval)), Sys, " sec", 4, true,
            Before(2, 2)),
        Row("MeasDelay", F::Field, Byte(SystemField(&S::MeasDelay)), Sys, " sec", 5, true,
            Before(3, 3)),
        Row("LogInterval", F::Field, Signed(SystemField(&S::LogInterval)), Sys, " sec", 6, true,
            Before(5, 5)),
        Row("RepInterval", F::Field, Signed(SystemField(&S::RepInterval)), Sys, " sec", 7, true,
            Before(4, 4)),
        Row("Vref", F::Field, Float(SystemField(&S::Vref)), Sys, " mV", 8, true, NotSent),
        Row("Serial1", F::Field, Text(SystemField(&S::Serial1)), Sys, " bps", 9, true,
            Before(6, 6)),
        Row("Serial2", F::Field, Text(SystemField(&S::Serial2)), Sys, " bps", 10, true, NotSent),
        Row("DataFormat", F::DataFormat, Text(SystemField(&S::DataFormat)), Sys, "", 11, true,
            Before(7, 7)),
        Row("RS485Address", F::Field, Text(SystemField(&S::RS485Address)), Sys, "", 12, true,
            Before(8, 7)),
        Row("RS485", F::Field, brevant::Flag(SystemField(&S::RS485)), Sys, "", 13, true,
            Before(9, 8)),
        Row("ModemInterval", F::Field, Float(ModemField(&M::ModemInterval)), Mod, " hr", 14, true,
            Before(10, 9)),
        Row("ModemOnTime", F::OnTime, std::nullopt, Mod, "", 15, true, Before(11, 10)),
        Row("ModemOnDuration", F::Field, Unsigned(ModemField(&M::ModemOnDuration)), Mod, " min", 16,
            true, Before(12, 11)),
        Row("ModemPIN", F::Field, Text(ModemField(&M::ModemPIN)), Mod, "", 17, true, Before(13, 12),
            true),
        Row("ModemNumber", F::Blank, Text(ModemField(&M::ModemNumber)), Mod, "", 18, true,
            Before(14, 13)),
        Row("APN", F::Field, Text(ModemField(&M::APN)), Mod, "", 19, true, Before(15, 14)),
        Row("IP", F::Field, Text(ModemField(&M::IP)), Mod, "", 20, true, Before(16, 15)),
        Row("EmailFrom", F::Field, Text(ModemField(&M::EmailFrom)), Mod, "", 22, true,
            Before(17, 16)),
        Row("EmailTo", F::Field, Text(ModemField(&M::EmailTo)), Mod, "", 23, true, Before(18, 17)),
        Row("UserName", F::Field, Text(ModemField(&M::UserName)), Mod, "", 2, true, Before(19, 18)),
        Row("Password", F::Field, Text(ModemField(&M::Password)), Mod, "", 21, true, Before(20, 19),
            true),
        Row("TimeServer", F::Field, Text(ModemField(&M::TimeServer)), Mod, "", 24, true,
            Before(21, 20)),
        Row("TimeZone", F::Field, Signed(ModemField(&M::TimeZone)), Mod, "", 25, true,
            Before(22, 21)),
        Row("Ftp", F::Ftp, Text(ModemField(&M::ModemMode)), Mod, "", 26, true, Before(23, 22)),
        Row("SmsCenter", F::Field, Text(ModemField(&M::SmsCenter)), Mod, "", 32, true,
            After(7, 94)),
        Row("IPConnect", F::Field, Text(ModemField(&M::IPConnect)), Mod, "", 34, true,
            After(1, 91)),
        Row("IPConfig", F::Field, Text(ModemField(&M::IPConfig)), Mod, "", 35, true, After(2, 92)),
        Row("UserNameConfig", F::Field, Text(ModemField(&M::UserNameConfig)), Mod, "", 36, true,
            After(3, 93)),
        Row("PasswordConfig", F::Field, Text(ModemField(&M::PasswordConfig)), Mod, "", 37, true,
            After(4, 93), true),
        Row("UserNameApn", F::Field, Text(ModemField(&M::UserNameApn)), Mod, "", 38, true,
            After(5, 94)),
        Row("PasswordApn", F::Field, Text(ModemField(&M::PasswordApn)), Mod, "", 39, true,
            After(6, 94), true),
        // Lines the logger writes, and those the writer and the upload place on their own.
        Row("SN", F::SerialNumber, Text(SystemField(&S::SN)), Own, "", 1, false, NotSent),
        Row("SystemOnTime", F::Ignored, std::nullopt, Own, "", 27, false, NotSent),
        Row("Version", F::Version, Text(SystemField(&S::Firmware)), Own, "", 28, false, NotSent),
        Row("Time", F::Time, std::nullopt, Own, "", 29, false, NotSent),
        Row("Date", F::Date, std::nullopt, Own, "", 30, false, NotSent),
        Row("EWS", F::Ews, brevant::Flag(SystemField(&S::EWS)), Own, "", 31, false, NotSent),
        Row("SmsNumber", F::SmsNumber, std::nullopt, Own, "", 33, false, NotSent),
    };
}

// KeyAnd("LogInterval", "600") gives "LogInterval 600"; an empty value leaves the key and one
// blank.
std::string KeyAnd(std::string_view key, const std::string& value) {
    std::string line(key);
    line += ' ';
    line += value;
    return line;
}

}  // namespace

// A function-local static is built on the first call and initialised once even across threads. The
// keys are views of string literals, so the returned rows stay valid for the whole program.
const std::vector<KeyLine>& KeyLines() {
    static const std::vector<KeyLine> lines = BuildKeyLines();
    return lines;
}

// A linear search in table order, and the first row with an equal key wins.
const KeyLine& KeyLineOf(std::string_view key) {
    for (const KeyLine& line : KeyLines()) {
        if (line.key == key) return line;
    }
    throw std::out_of_range("no key line " + std::string(key));
}

// Formats with a spelling of their own return from the first switch. Time and Date read the
// model's typed texts, not a binding. Every other format, from Field to SmsNumber, is written from
// the row's binding.
std::string LineText(const KeyLine& line, const ConfigurationModel& model) {
    switch (line.format) {
        // The stored modem number is never written; the line is always "ModemNumber" and three
        // blanks.
        case KeyFormat::Blank: return BlankLine(line, 3);
        case KeyFormat::DataFormat:
            // DataFormat and Ftp dereference line.field without a check, so each row of these
            // formats must carry a binding.
            return KeyAnd(line.key,
                          std::string(DataFormatCodeOf(BoundValueText(*line.field, model))));
        case KeyFormat::Ftp: return KeyAnd(line.key, FtpCodeOf(BoundValueText(*line.field, model)));
        case KeyFormat::OnTime: {
            // Written as signed decimals, as the logger's own "%d" does, so any stored value
            // reads back.
            const ModemOnTimeValue& t = model.Modem.ModemOnTime;
            // Hour 7 and minute 5 give "ModemOnTime 7:5:00", with no zero padding.
            return KeyAnd(line.key, Int(static_cast<int32_t>(t.Hour)) + ":" +
                                        Int(static_cast<int32_t>(t.Minute)) + ":00");
        }
        case KeyFormat::Time: return Time(model.System.Time);
        case KeyFormat::Date: return Date(model.System.Date);
        default: break;
    }
    // Rows without a binding that reach this point, such as SystemOnTime and SmsNumber, come back
    // as the bare key.
    if (!line.field) return std::string(line.key);
    const FieldBinding& field = *line.field;
    // The accessors hand out a reference for reading and writing alike; these only read.
    auto& m = const_cast<ConfigurationModel&>(model);
    switch (field.kind) {
        case BindingKind::Float:
            // std::get throws std::bad_variant_access if the binding's kind and its stored
            // accessor disagree. A Vref of 2500 gives "Vref 2500.000".
            return KeyAnd(line.key, FormatFixed3(std::get<FieldAccess<float>>(field.field)(m)));
        case BindingKind::Unsigned:
            // As signed decimals, as the logger's own "%d" writes them.
            return KeyAnd(
                line.key,
                Int(static_cast<int32_t>(std::get<FieldAccess<uint32_t>>(field.field)(m))));
        // Text, signed, byte and flag bindings take their text from BoundValueText.
        default: return KeyAnd(line.key, BoundValueText(field, model));
    }
}

std::string Line(std::string_view key, const ConfigurationModel& model) {
    // Throws std::out_of_range, by way of KeyLineOf, for a key the table lacks.
    return LineText(KeyLineOf(key), model);
}

std::string BlankLine(const KeyLine& line, int blanks) {
    return std::string(line.key) + std::string(blanks, ' ');
}

std::string Ews(int32_t flag) {
    // Ews(2) gives "EWS 0" by Flag's rule.
    return std::string("EWS ") + Flag(flag);
}

std::string SmsNumber(const ModemSettings& m, int number) {
    // at throws for a number outside the stored list; number 16 reads SmsNumbers[15].
    return "SmsNumber " + std::to_string(number) + " " + m.SmsNumbers.at(number - 1);
}

std::string SaveConfig() {
    return "SaveConfig";
}
std::string Date(const DateText& d) {
    // The three texts are joined as stored, with no padding or checks.
    return "Date " + d.Day + "." + d.Month + "." + d.Year;
}
std::string Time(const TimeText& t) {
    return "Time " + t.Hour + ":" + t.Minute + ":" + t.Second;
}

std::string Analog(const ConfigurationModel& model, int channel) {
    // at(channel - 1) throws std::out_of_range for channel 0 or one past the list.
    const AnalogInput& a = model.Analog.at(channel - 1);
    std::string line = ChannelHead('a', channel, 'M', Flag(a.Measure));
    // A fixed-range channel writes V in place of U, G and R. With Poly "P3" and Output "O0" it
    // gives "a N, M=1, V=0, P=3, O=0".
    if (HasFixedRange(channel)) {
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
    // B and C carry the stored Input1 and Input2 texts as they stand, not flags.
    std::string line = ChannelHead('i', channel, 'B', i.Input1);
    line += Field('C', i.Input2);
    line += Field('P', NumberOf(i.Poly));
    line += Field('O', NumberOf(i.Output));
    return line;
}

std::string Serial(const ConfigurationModel& model, int channel) {
    const SerialInput& s = model.Serial.at(channel - 1);
    std::string line = ChannelHead('s', channel, 'M', Flag(s.Measure));
    // The first three characters of Com are dropped, so a stored "COM2" gives "C=2". A text of
    // three characters or fewer gives an empty C.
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
    // A text starting with 'S' is kept whole. Any other is cut at its first '_', so "X3_Y" gives
    // "X3"; a text with no '_' is kept whole because substr(0, npos) takes it all.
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
    // T[15] is written first, so only T[0] set gives "B=0000000000000001", sixteen characters
    // always.
    for (int t = 15; t >= 0; --t) bits += Flag(e.T[t]);
    line += Field('B', bits);
    return line;
}

std::string Poly(const ConfigurationModel& model, int channel) {
    const Polynomial& p = model.Polys.at(channel - 1);
    // Poly has no flag head, so it is built directly: A0 = 1e-8 and A1 = 1 give "p 4, 0=1e-008,
    // 1=1, ...".
    std::string line = "p " + std::to_string(channel);
    line += ", 0=" + FormatCoefficient(p.A0);
    line += ", 1=" + FormatCoefficient(p.A1);
    line += ", 2=" + FormatCoefficient(p.A2);
    line += ", 3=" + FormatCoefficient(p.A3);
    return line;
}

// The match is the key plus its blank at the start of the line, so "Password " never matches
// "PasswordConfig ...".
std::string MaskSecrets(const std::string& line) {
    for (const KeyLine& secret : KeyLines()) {
        if (!secret.secret) continue;
        const std::string key = std::string(secret.key) + ' ';
        const std::size_t keyLength = key.size();
        if (line.compare(0, keyLength, key) != 0) continue;
        std::size_t end = line.size();
        while (end > keyLength && (line[end - 1] == '\r' || line[end - 1] == '\n')) --end;
        if (end == keyLength) return line;  // nothing to hide
        return key + "****" + line.substr(end);
    }
    return line;
}

}  // namespace brevant::configlines
