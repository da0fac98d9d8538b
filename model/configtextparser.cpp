// The one reader of configuration text: setup files and the logger's replies go through the
// same path. It never resets the model; what a text does not mention keeps its value.
#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "model/configlines.h"
#include "model/configtext.h"
#include "model/vocabulary.h"

namespace brevant {
namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view TrimLeadingSpace(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    return s.substr(i);
}

// Drops trailing characters that belong to a unit's set: " sec" turns "60 sec" into "60".
std::string_view TrimUnit(std::string_view s, std::string_view unitChars) {
    while (!s.empty() && unitChars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
    return s;
}

struct IntegerRead {
    int32_t value = 0;
    bool found = false;    // the text began with a number
    bool clamped = false;  // beyond the 32-bit range
    std::size_t end = 0;   // where the number ends in the text read
};

// Whether a number that was found has more than white space after it, which the reading
// ignores: "6O", "12.5", "1,5", "0x3C", "6 0" are typing slips, never what the logger reads.
bool HasTrailingText(std::string_view text, std::size_t end) {
    for (std::size_t i = end; i < text.size(); ++i) {
        if (!IsSpace(text[i])) return true;
    }
    return false;
}

// A decimal integer from the start of the text after leading white space, up to the first
// character that does not fit. Saturates at the 32-bit limits, as strtol with a 32-bit long
// does, instead of wrapping into an arbitrary value. No number reads 0.
IntegerRead ReadInteger(std::string_view text) {
    IntegerRead r;
    const std::size_t leading = text.size() - TrimLeadingSpace(text).size();
    text = TrimLeadingSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t magnitude = 0;
    constexpr int64_t limit = int64_t{1} << 31;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        r.found = true;
        if (magnitude <= limit) magnitude = magnitude * 10 + (text[i] - '0');
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) {
        r.value = INT32_MAX;
        r.clamped = true;
    } else if (value < INT32_MIN) {
        r.value = INT32_MIN;
        r.clamped = true;
    } else {
        r.value = static_cast<int32_t>(value);
    }
    r.end = leading + i;
    return r;
}

struct FloatRead {
    float value = 0.0f;
    bool found = false;
    bool clamped = false;  // beyond the float range: saturated, or flushed to zero
    std::size_t end = 0;   // where the number ends in the text read
};

// Whether a decimal number that float cannot hold is too large (rather than too small), from
// the position of its first significant digit and its exponent.
bool IsHugeDecimal(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == '0') ++i;
    int64_t magnitude = 0;
    while (i < s.size() && IsDigit(s[i])) {
        ++magnitude;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (magnitude == 0) {
            while (i < s.size() && s[i] == '0') {
                --magnitude;
                ++i;
            }
        }
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        const IntegerRead exponent = ReadInteger(s.substr(i + 1));
        magnitude += exponent.value;
    }
    return magnitude > 0;
}

// A number in decimal notation from the start of the text after leading white space. Unlike
// strtod it never depends on the C locale's decimal point and takes no "inf", "nan" or hex.
FloatRead ReadFloat(std::string_view text) {
    FloatRead r;
    const std::size_t leading = text.size() - TrimLeadingSpace(text).size();
    text = TrimLeadingSpace(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool startsNumber =
        i < text.size() &&
        (IsDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && IsDigit(text[i + 1])));
    if (!startsNumber) return r;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        r.clamped = true;
        value = IsHugeDecimal(std::string_view(first, static_cast<std::size_t>(end - first)))
                    ? FLT_MAX
                    : 0.0f;
    } else if (ec != std::errc()) {
        return r;
    }
    r.found = true;
    r.value = negative ? -value : value;
    r.end = leading + static_cast<std::size_t>(end - text.data());
    return r;
}

int32_t Flag(std::string_view value) {
    return value == "0" ? 0 : 1;
}

bool IsFlagValue(std::string_view value) {
    value = TrimUnit(value, " ");
    return value == "0" || value == "1";
}

// The running state of one call: the observer, the line being read and the channel number
// that channel lines carry from one line to the next.
struct ParseContext {
    ConfigurationModel& model;
    ParseObserver* observer;
    int lineNumber = 0;
    char channelKind = 0;  // the kind whose number field set channel
    int channel = 0;       // 1-based; 0 while no usable number is known

    void Append(std::string& out, std::string_view part) const { out.append(part); }
    void Append(std::string& out, const char* part) const { out.append(part); }
    void Append(std::string& out, char part) const { out.push_back(part); }
    void Append(std::string& out, int part) const { out.append(std::to_string(part)); }

    // Builds the text only when someone listens, so that plain parsing pays nothing for it.
    template <typename... Parts>
    void Report(const Parts&... parts) const {
        if (observer == nullptr) return;
        std::string text;
        (Append(text, parts), ...);
        observer->LineNotUsed(lineNumber, text);
    }

    void SettingRead() const {
        if (observer != nullptr) observer->SettingRead(lineNumber);
    }
};

// ---- Channel lines ------------------------------------------------------------------------

// NotWhole and NotAFlag still store what the logger would read ("6O" as 6, "yes" as 1).
enum class FieldOutcome { Used, UnknownKey, NotANumber, OutOfRange, Clamped, NotWhole, NotAFlag };

FieldOutcome SetFlag(int32_t& field, std::string_view value) {
    field = Flag(value);
    return IsFlagValue(value) ? FieldOutcome::Used : FieldOutcome::NotAFlag;
}

FieldOutcome ApplyPolyOutput(std::string& poly, std::string& output, char key,
                             std::string_view value) {
    if (key == 'P') {
        poly.assign("P").append(value);
    } else if (key == 'O') {
        output.assign("O").append(value);
    } else {
        return FieldOutcome::UnknownKey;
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplyAnalog(AnalogInput& a, char key, std::string_view value) {
    switch (key) {
        case 'M': return SetFlag(a.Measure, value);
        case 'V': return SetFlag(a.Vect, value);
        case 'R': return SetFlag(a.Ratio, value);
        case 'U': a.Polarity = PolarityOfCode(value); break;
        case 'A': a.Sensor.assign(value); break;
        case 'G': {
            const IntegerRead code = ReadInteger(value);
            if (!code.found) return FieldOutcome::NotANumber;
            const char* range = RangeOfGainCode(std::to_string(code.value));
            if (range == nullptr) return FieldOutcome::OutOfRange;
            a.Range = range;
            if (HasTrailingText(value, code.end)) return FieldOutcome::NotWhole;
            break;
        }
        default: return ApplyPolyOutput(a.Poly, a.Output, key, value);
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplyDigital(DigitalInput& d, char key, std::string_view value) {
    switch (key) {
        case 'M': return SetFlag(d.Measure, value);
        case 'A': d.Sensor.assign(value); break;
        default:
            if (const char* type = DigitalTypeOfKey(key)) {
                // The writer marks an input without a known type with "F=0": that leaves Type
                // alone.
                if (value == "1") d.Type = type;
                break;
            }
            return ApplyPolyOutput(d.Poly, d.Output, key, value);
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplyInternal(InternalInput& in, char key, std::string_view value) {
    switch (key) {
        case 'B': in.Input1.assign(value); break;
        case 'C': in.Input2.assign(value); break;
        case 'A': in.Sensor.assign(value); break;
        default: return ApplyPolyOutput(in.Poly, in.Output, key, value);
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplySerial(SerialInput& s, char key, std::string_view value) {
    switch (key) {
        case 'M': return SetFlag(s.Measure, value);
        case 'C': s.Com.assign("COM").append(value); break;
        case 'S': s.BaudRate.assign(value); break;
        case 'B': s.Bits.assign(value); break;
        case 'P': s.Parity.assign(value); break;
        case 'T': s.StopBits.assign(value); break;
        case 'D': s.Driver.assign(value); break;
        case 'A': s.Address.assign(value); break;
        default: return FieldOutcome::UnknownKey;
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplyOutput(OutputChannel& o, char key, std::string_view value) {
    switch (key) {
        case 'I': o.Input.assign(value); break;
        case 'L': break;  // the logger's own field: accepted, nothing in the model for it
        case 'N': return SetFlag(o.Min, value);
        case 'X': return SetFlag(o.Max, value);
        case 'S': return SetFlag(o.Sdev, value);
        case 'V': return SetFlag(o.Vect, value);
        case 'P': o.Poly.assign("P").append(value); break;
        case 'A': o.Alias.assign(value); break;
        default: return FieldOutcome::UnknownKey;
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplyWarning(WarningRule& e, char key, std::string_view value) {
    switch (key) {
        case 'I': e.Input.assign(value); break;
        case 'T': e.Type.assign(value); break;
        case 'L': e.LogInt.assign(value); break;
        case 'M': e.ModemInt.assign(value); break;
        case 'A': e.Alarm.assign(value); break;
        case 'U': e.Units.assign(value); break;
        case 'B':
            // T16 comes first; a character other than 0 or 1, or a missing one, changes nothing.
            for (std::size_t i = 0; i < 16 && i < value.size(); ++i) {
                if (value[i] == '1') e.T[15 - i] = 1;
                if (value[i] == '0') e.T[15 - i] = 0;
            }
            break;
        default: return FieldOutcome::UnknownKey;
    }
    return FieldOutcome::Used;
}

FieldOutcome ApplyPolynomial(Polynomial& p, char key, std::string_view value) {
    float* coefficient = nullptr;
    switch (key) {
        case '0': coefficient = &p.A0; break;
        case '1': coefficient = &p.A1; break;
        case '2': coefficient = &p.A2; break;
        case '3': coefficient = &p.A3; break;
        default: return FieldOutcome::UnknownKey;
    }
    const FloatRead r = ReadFloat(value);
    *coefficient = r.value;  // like atof, text that is no number reads 0
    if (!r.found) return FieldOutcome::NotANumber;
    if (r.clamped) return FieldOutcome::Clamped;
    return HasTrailingText(value, r.end) ? FieldOutcome::NotWhole : FieldOutcome::Used;
}

// Channels in use per kind letter; 0 for a letter that starts no channel line.
int ChannelsInUse(char kind) {
    switch (kind) {
        case 'a': return AnalogChannels;
        case 'd': return DigitalChannels;
        case 'i': return InternalChannels;
        case 's': return SerialChannels;
        case 'o': return OutputChannels;
        case 'e': return WarningRules;
        case 'p': return Polynomials;
        default: return 0;
    }
}

FieldOutcome ApplyChannelField(ConfigurationModel& m, char kind, int channel, char key,
                               std::string_view value) {
    const std::size_t index = static_cast<std::size_t>(channel - 1);
    switch (kind) {
        case 'a': return ApplyAnalog(m.Analog[index], key, value);
        case 'd': return ApplyDigital(m.Digital[index], key, value);
        case 'i': return ApplyInternal(m.Internal[index], key, value);
        case 's': return ApplySerial(m.Serial[index], key, value);
        case 'o': return ApplyOutput(m.Outputs[index], key, value);
        case 'e': return ApplyWarning(m.Warnings[index], key, value);
        default: return ApplyPolynomial(m.Polys[index], key, value);
    }
}

// The number field (the kind letter's own) picks the record for the fields after it. A number
// outside the channels in use stops the fields until a usable one; a field with no number at
// all keeps the one an earlier line of the same kind set, so that a reply may carry it over.
// Returns whether it reported the line.
bool ApplyNumberField(ParseContext& c, char kind, int limit, std::string_view value) {
    const IntegerRead number = ReadInteger(value);
    if (!number.found) {
        if (!value.empty()) {
            c.Report(kind, ": channel number is not a number");
            return true;
        }
        if (c.channelKind != kind || c.channel == 0) {
            c.Report(kind, ": no channel number");
            return true;
        }
        return false;
    }
    c.channelKind = kind;
    if (number.value < 1 || number.value > limit) {
        c.channel = 0;
        c.Report(kind, ": channel number ", number.value, " out of range 1..", limit);
        return true;
    }
    c.channel = number.value;
    if (HasTrailingText(value, number.end)) {
        c.Report(kind, ": channel number \"", value, "\" is not a whole number; read as ",
                 number.value);
        return true;
    }
    return false;
}

void ParseChannelLine(ParseContext& c, std::string_view line) {
    const char kind = line[0];
    const int limit = ChannelsInUse(kind);
    bool channelReported = false;  // one report per line for a missing or unusable number
    std::size_t start = 0;
    for (bool first = true;; first = false) {
        const std::size_t comma = line.find(',', start);
        std::string_view field = line.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (!first) field = TrimLeadingSpace(field);

        if (field.empty()) {
            c.Report(kind, ": empty field");
        } else {
            const char key = field[0];
            std::size_t valueStart = 1;
            while (valueStart < field.size() &&
                   (field[valueStart] == ' ' || field[valueStart] == '=')) {
                ++valueStart;
            }
            const std::string_view value = field.substr(valueStart);

            if (key == kind) {
                channelReported = ApplyNumberField(c, kind, limit, value) || channelReported;
            } else if (c.channelKind != kind || c.channel == 0) {
                if (!channelReported) c.Report(kind, ": no channel number; fields skipped");
                channelReported = true;
            } else {
                switch (ApplyChannelField(c.model, kind, c.channel, key, value)) {
                    case FieldOutcome::Used:
                        if (!(kind == 'o' && key == 'L')) c.SettingRead();
                        break;
                    case FieldOutcome::UnknownKey:
                        c.Report(kind, ' ', c.channel, ": unknown field key '", key, "'");
                        break;
                    case FieldOutcome::NotANumber:
                        c.Report(kind, ' ', c.channel, ": ", key, " is not a number");
                        break;
                    case FieldOutcome::OutOfRange:
                        c.Report(kind, ' ', c.channel, ": gain code out of range 1..8");
                        break;
                    case FieldOutcome::NotWhole:
                        c.SettingRead();
                        c.Report(kind, ' ', c.channel, ": ", key, " \"", value,
                                 "\" is not a number as written; only its start is read");
                        break;
                    case FieldOutcome::NotAFlag:
                        c.SettingRead();
                        c.Report(kind, ' ', c.channel, ": ", key, " \"", value,
                                 "\" is neither 0 nor 1; read as 1");
                        break;
                    case FieldOutcome::Clamped:
                        c.SettingRead();  // stored, saturated
                        c.Report(kind, ' ', c.channel, ": ", key, " is beyond the float range");
                        break;
                }
            }
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

// ---- Key lines ----------------------------------------------------------------------------

using configlines::KeyFormat;
using configlines::KeyLine;

// The key lines in the order the reader tries them. A key that is part of a later one ("Name"
// in "UserName", "Time" in "ModemOnTime") comes after it, so the longer one wins.
const std::vector<const KeyLine*>& SearchOrder() {
    static const std::vector<const KeyLine*> order = [] {
        std::vector<const KeyLine*> lines;
        for (const KeyLine& line : configlines::KeyLines()) lines.push_back(&line);
        std::sort(lines.begin(), lines.end(),
                  [](const KeyLine* a, const KeyLine* b) { return a->search < b->search; });
        return lines;
    }();
    return order;
}

// Whether a line of the key may end right after the key. The writer leaves a text key blank
// when the model's text is empty ("Name ", "ModemNumber   "); a number, a switch, a date or a
// time always has a value, so a blank one is worth telling the check about.
bool BlankReported(const KeyLine& line) {
    switch (line.format) {
        case KeyFormat::Ftp:
        case KeyFormat::OnTime:
        case KeyFormat::Time:
        case KeyFormat::Date:
        case KeyFormat::Ews:
        case KeyFormat::SmsNumber: return true;
        default: return line.field && line.field->kind != BindingKind::Text;
    }
}

// Splits "a<sep>b<sep>rest" into its three parts; a missing part is empty.
void SplitThree(std::string_view value, char separator, std::string& first, std::string& second,
                std::string& rest) {
    const std::size_t one = value.find(separator);
    first.assign(value.substr(0, one));
    if (one == std::string_view::npos) {
        second.clear();
        rest.clear();
        return;
    }
    const std::size_t two = value.find(separator, one + 1);
    second.assign(value.substr(
        one + 1, two == std::string_view::npos ? std::string_view::npos : two - one - 1));
    if (two == std::string_view::npos) {
        rest.clear();
    } else {
        rest.assign(value.substr(two + 1));
    }
}

int32_t ReadNumberField(ParseContext& c, std::string_view key, std::string_view value, bool blank) {
    const IntegerRead r = ReadInteger(value);
    if (!blank && !r.found) c.Report(key, ": value is not a number");
    if (r.clamped) c.Report(key, ": value beyond the 32-bit range");
    if (r.found && HasTrailingText(value, r.end)) {
        c.Report(key, ": \"", value, "\" is not a whole number; read as ", r.value);
    }
    return r.value;
}

float ReadFloatField(ParseContext& c, std::string_view key, std::string_view value, bool blank) {
    const FloatRead r = ReadFloat(value);
    if (!blank && !r.found) c.Report(key, ": value is not a number");
    if (r.clamped) c.Report(key, ": value beyond the float range");
    if (r.found && HasTrailingText(value, r.end)) {
        c.Report(key, ": \"", value, "\" is not a number; read as \"", value.substr(0, r.end),
                 "\"");
    }
    return r.value;
}

// Stores a plain key line's value into its field, read as the field's kind.
void StoreField(ParseContext& c, const KeyLine& line, std::string_view value, bool blank) {
    const FieldBinding& binding = *line.field;
    ConfigurationModel& m = c.model;
    switch (binding.kind) {
        case BindingKind::Text:
            std::get<FieldAccess<std::string>>(binding.field)(m).assign(value);
            break;
        case BindingKind::Flag:
            std::get<FieldAccess<int32_t>>(binding.field)(m) = Flag(value);
            if (!blank && !IsFlagValue(value))
                c.Report(line.key, ": \"", value, "\" is neither 0 nor 1; read as 1");
            break;
        case BindingKind::Signed:
            std::get<FieldAccess<int32_t>>(binding.field)(m) =
                ReadNumberField(c, line.key, value, blank);
            break;
        case BindingKind::Unsigned:
            std::get<FieldAccess<uint32_t>>(binding.field)(m) =
                static_cast<uint32_t>(ReadNumberField(c, line.key, value, blank));
            break;
        case BindingKind::Byte:  // its low eight bits
            std::get<FieldAccess<uint8_t>>(binding.field)(m) =
                static_cast<uint8_t>(ReadNumberField(c, line.key, value, blank) & 0xFF);
            break;
        case BindingKind::Float:
            std::get<FieldAccess<float>>(binding.field)(m) =
                ReadFloatField(c, line.key, value, blank);
            break;
    }
}

std::string& TextOfField(ParseContext& c, const KeyLine& line) {
    return std::get<FieldAccess<std::string>>(line.field->field)(c.model);
}

void ApplyModemOnTime(ParseContext& c, std::string_view value, bool blank) {
    // A part counts only when a ":" follows it, so "6:30" gives hour 6 and minute 0.
    ModemOnTimeValue& onTime = c.model.Modem.ModemOnTime;
    const std::size_t one = value.find(':');
    const std::size_t two =
        one == std::string_view::npos ? std::string_view::npos : value.find(':', one + 1);
    int32_t hour = 0;
    int32_t minute = 0;
    if (one != std::string_view::npos) {
        const IntegerRead r = ReadInteger(value.substr(0, one));
        if (!r.found) c.Report("ModemOnTime: hour is not a number");
        if (r.found && HasTrailingText(value.substr(0, one), r.end))
            c.Report("ModemOnTime: hour is not a whole number; read as ", r.value);
        hour = r.value;
    }
    if (two != std::string_view::npos) {
        const std::string_view part = value.substr(one + 1, two - one - 1);
        const IntegerRead r = ReadInteger(part);
        if (!r.found) c.Report("ModemOnTime: minute is not a number");
        if (r.found && HasTrailingText(part, r.end))
            c.Report("ModemOnTime: minute is not a whole number; read as ", r.value);
        minute = r.value;
    }
    if (!blank && two == std::string_view::npos) {
        c.Report("ModemOnTime: expected hour:minute:second; missing parts read as 0");
    }
    onTime.Hour = static_cast<uint32_t>(hour);
    onTime.Minute = static_cast<uint32_t>(minute);
}

void ApplySmsNumber(ParseContext& c, std::string_view value, bool blank) {
    const IntegerRead n = ReadInteger(value);
    if (!n.found) {
        if (!blank) c.Report("SmsNumber: number is not a number");
        return;
    }
    if (n.value < 1 || n.value > SmsNumberCount) {
        c.Report("SmsNumber: number ", n.value, " out of range 1..", SmsNumberCount);
        return;
    }
    const std::size_t drop = n.value > 9 ? 2 : 1;
    value = TrimLeadingSpace(value.substr(drop < value.size() ? drop : value.size()));
    c.model.Modem.SmsNumbers[static_cast<std::size_t>(n.value - 1)].assign(value);
    c.SettingRead();
}

void ApplyKeyLine(ParseContext& c, const KeyLine& line, std::string_view text,
                  std::size_t keyPosition) {
    ConfigurationModel& m = c.model;
    const std::string_view rest = TrimLeadingSpace(text.substr(keyPosition + line.key.size()));
    const bool blank = rest.empty();
    const std::string_view value = TrimUnit(rest, line.unit);
    // Only reported: the blank value is still read as below (a number as 0), as the logger's
    // own reading of the line would.
    if (blank && BlankReported(line)) c.Report(line.key, ": no value");
    // These store only a value they recognise, and say so themselves.
    if (line.format != KeyFormat::Ignored && line.format != KeyFormat::Ftp &&
        line.format != KeyFormat::Ews && line.format != KeyFormat::SmsNumber) {
        c.SettingRead();
    }

    switch (line.format) {
        case KeyFormat::Field:
        case KeyFormat::Blank: StoreField(c, line, value, blank); break;
        case KeyFormat::SerialNumber: {
            TextOfField(c, line).assign(value);
            // The model code is the serial number's fifth and sixth characters.
            const std::string_view firstSix = value.substr(0, 6);
            const std::string code(firstSix.substr(firstSix.size() < 2 ? 0 : firstSix.size() - 2));
            if (const char* name = DeviceNameForCode(code)) m.PcCom.Device = name;
            break;
        }
        case KeyFormat::DataFormat: TextOfField(c, line).assign(DataFormatOfCode(value)); break;
        case KeyFormat::OnTime: ApplyModemOnTime(c, value, blank); break;
        case KeyFormat::Ftp:
            if (const char* mode = ModemModeOfFtpCode(value)) {
                TextOfField(c, line) = mode;
                c.SettingRead();
            } else if (!blank) {
                c.Report(line.key, ": value is neither 0 nor 1; left unchanged");
            }
            break;
        case KeyFormat::Ignored: break;  // recognised only so that it is not read as another line
        case KeyFormat::Version:
            TextOfField(c, line).assign(TrimLeadingSpace(text.substr(keyPosition)));
            break;
        case KeyFormat::Time:
            SplitThree(value, ':', m.System.Time.Hour, m.System.Time.Minute, m.System.Time.Second);
            break;
        case KeyFormat::Date:
            SplitThree(value, '.', m.System.Date.Day, m.System.Date.Month, m.System.Date.Year);
            break;
        case KeyFormat::Ews:
            if (value == "0" || value == "1") {
                std::get<FieldAccess<int32_t>>(line.field->field)(m) = value == "1" ? 1 : 0;
                c.SettingRead();
            } else if (!blank) {
                c.Report(line.key, ": value is neither 0 nor 1; left unchanged");
            }
            break;
        case KeyFormat::SmsNumber: ApplySmsNumber(c, value, blank); break;
    }
}

// Where the key and its one blank stand in the line.
std::size_t FindKey(std::string_view line, std::string_view key, bool atStart) {
    if (atStart) {
        return line.size() > key.size() && line.substr(0, key.size()) == key &&
                       line[key.size()] == ' '
                   ? 0
                   : std::string_view::npos;
    }
    for (std::size_t at = line.find(key); at != std::string_view::npos;
         at = line.find(key, at + 1)) {
        if (at + key.size() < line.size() && line[at + key.size()] == ' ') return at;
    }
    return std::string_view::npos;
}

void ParseKeyLine(ParseContext& c, std::string_view line) {
    // A key at the start of the line wins, so that a value holding another key ("Name Lake
    // SN 3", a password with "IP " in it) keeps its own line kind.
    for (const KeyLine* key : SearchOrder()) {
        if (FindKey(line, key->key, true) == 0) {
            ApplyKeyLine(c, *key, line, 0);
            return;
        }
    }
    // Otherwise the first key of the table found anywhere, as in "Firmware Version 2.1".
    for (const KeyLine* key : SearchOrder()) {
        const std::size_t position = FindKey(line, key->key, false);
        if (position != std::string_view::npos) {
            if (key->format != KeyFormat::Version) {
                c.Report(key->key, ": text before the key ignored");
            }
            ApplyKeyLine(c, *key, line, position);
            return;
        }
    }
    if (line != "SaveConfig") c.Report("matches no key and no channel kind");
}

void ParseLine(ParseContext& c, std::string_view line) {
    if (line.empty()) return;  // the LF of a CR LF pair, among others
    if (ChannelsInUse(line[0]) != 0) {
        ParseChannelLine(c, line);
    } else {
        ParseKeyLine(c, line);
    }
}

// Keeps the character codes 31 to 127: drops LF, tabs and every byte outside ASCII.
void FilterLine(const char* begin, std::size_t size, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < size; ++i) {
        const auto code = static_cast<unsigned char>(begin[i]);
        if (code >= 31 && code <= 127) out.push_back(static_cast<char>(code));
    }
}

}  // namespace

void ParseConfigurationText(ConfigurationModel& model, const char* text, std::size_t length,
                            ParseObserver* observer) {
    if (text == nullptr) return;
    if (const void* zero = std::memchr(text, '\0', length)) {
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - text);
    }
    ParseContext context{model, observer};
    std::string line;
    line.reserve(128);
    std::size_t start = 0;
    while (start < length) {
        const void* cr = std::memchr(text + start, '\r', length - start);
        if (cr == nullptr) break;
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(cr) - text);
        ++context.lineNumber;
        FilterLine(text + start, end - start, line);
        ParseLine(context, line);
        start = end + 1;
    }
    // Only CR-ended lines count; a rest with no CR is a line cut short, never guessed at.
    if (observer != nullptr && start < length) {
        FilterLine(text + start, length - start, line);
        if (!line.empty()) {
            ++context.lineNumber;
            context.Report("no CR at the end of the line");
        }
    }
}

}  // namespace brevant
