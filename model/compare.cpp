#include "model/compare.h"

#include <array>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/narrowtext.h"
#include "model/configtext.h"
#include "model/settingsreference.h"
#include "model/vocabulary.h"

namespace brevant {

namespace {

constexpr const char* Masked = "****";

// ---- The fields of each channel-line kind ---------------------------------------------------

// One field of a channel line as the writer writes it: the keys it may carry (a digital
// line's type is one of three) and the column the forms show it under.
struct FieldSlot {
    const char* keys;
    const char* column;
};

struct ChannelKind {
    char letter;
    const char* prefix;  // the rows' names: "AIN3", "Rule 5"
    int form;
};

constexpr std::array<ChannelKind, 7> ChannelKinds = {{
    {'a', "AIN", AnalogForm},
    {'d', "DIN", DigitalForm},
    {'i', "IIN", InternalForm},
    {'s', "SIN", SerialForm},
    {'o', "OUT", OutputForm},
    {'e', "Rule ", EwsForm},
    {'p', "P", OutputForm},
}};

// A fixed-range input's line carries VECT in place of the range fields.
const std::vector<FieldSlot> FixedRangeAnalogFields = {
    {"M", "MEASURE"}, {"V", "VECT"}, {"P", "POLY"}, {"O", "OUTPUT"}};
const std::vector<FieldSlot> AnalogFields = {{"M", "MEASURE"}, {"U", "POLARITY"},
                                             {"G", "RANGE"},   {"R", "RATIO"},
                                             {"P", "POLY"},    {"O", "OUTPUT"}};
const std::vector<FieldSlot> DigitalFields = {
    {"M", "MEASURE"}, {"FCT", "TYPE"}, {"P", "POLY"}, {"O", "OUTPUT"}};
const std::vector<FieldSlot> InternalFields = {
    {"B", "INPUT1"}, {"C", "INPUT2"}, {"P", "POLY"}, {"O", "OUTPUT"}};
const std::vector<FieldSlot> SerialFields = {
    {"M", "MEASURE"}, {"C", "COM"},   {"S", "BRATE"},  {"B", "BITS"},
    {"P", "PARITY"},  {"T", "STOPB"}, {"D", "DRIVER"}, {"A", "ADDRESS"}};
const std::vector<FieldSlot> OutputFields = {{"I", "INPUT"}, {"N", "MIN"},  {"X", "MAX"},
                                             {"S", "SDEV"},  {"V", "VECT"}, {"P", "POLY"},
                                             {"A", "Alias"}};
// "B" holds the sixteen flags, compared one by one.
const std::vector<FieldSlot> WarningFields = {{"I", "INPUT"}, {"T", "TYPE"},  {"L", "LOGINT"},
                                              {"M", "MODEMINT"}, {"A", "ALARM"}, {"U", "UNITS"},
                                              {"B", ""}};
const std::vector<FieldSlot> PolynomialFields = {{"0", "a0"}, {"1", "a1"}, {"2", "a2"}, {"3", "a3"}};

const std::vector<FieldSlot>& FieldsOf(char letter, int channel) {
    switch (letter) {
        case 'a': return HasFixedRange(channel) ? FixedRangeAnalogFields : AnalogFields;
        case 'd': return DigitalFields;
        case 'i': return InternalFields;
        case 's': return SerialFields;
        case 'o': return OutputFields;
        case 'e': return WarningFields;
        default: return PolynomialFields;
    }
}

// Where the form edits the setting of this name; nothing when no form shows it.
SettingPlace PlaceOf(const std::string& name) {
    const SettingDescription* setting = FindSetting(name);
    if (setting == nullptr) return {};
    return {setting->form, setting->control};
}

// ---- Reading the lines back -----------------------------------------------------------------

struct Field {
    char key = '\0';
    std::string value;
};

// A channel line cut into its fields by the keys the writer put there, in their order. The
// fields put together give the line back exactly, so every difference in the text falls into
// some field. A value that itself holds ", X=" may shift the cut, never lose a difference.
bool SplitFields(std::string_view rest, const std::vector<FieldSlot>& slots,
                 std::vector<Field>& fields) {
    const auto startsField = [&rest](std::size_t at, const char* keys) {
        return at + 4 <= rest.size() && rest.compare(at, 2, ", ") == 0 &&
               std::string_view(keys).find(rest[at + 2]) != std::string_view::npos &&
               rest[at + 3] == '=';
    };
    std::size_t at = 0;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (!startsField(at, slots[s].keys)) return false;
        Field field;
        field.key = rest[at + 2];
        const std::size_t begin = at + 4;
        std::size_t end = rest.size();
        if (s + 1 < slots.size()) {
            end = begin;
            while (end < rest.size() && !startsField(end, slots[s + 1].keys)) ++end;
        }
        field.value = std::string(rest.substr(begin, end - begin));
        fields.push_back(std::move(field));
        at = end;
    }
    return at == rest.size();
}

// A field's value as the form shows it: the logger's codes turned back into the forms' texts.
std::string ShownValue(char letter, const FieldSlot& slot, const Field& field) {
    const std::string& v = field.value;
    const std::string_view column = slot.column;
    if (column == "POLY") return "P" + v;
    if (column == "OUTPUT") return "O" + v;
    if (letter == 'a' && column == "POLARITY") return PolarityOfCode(v);
    if (letter == 'a' && column == "RANGE") {
        const char* range = RangeOfGainCode(v);
        return range != nullptr ? range : v;
    }
    if (letter == 'd' && column == "TYPE") {
        // Any type the logger does not know is written "F=0": no type at all.
        const char* type = v == "1" ? DigitalTypeOfKey(field.key) : nullptr;
        return type != nullptr ? type : "";
    }
    if (letter == 's' && column == "COM") return v.empty() ? v : "COM" + v;
    return v;
}

std::string Shown(const std::string& lineBytes) {
    return FromNarrowText(lineBytes);
}

bool IsSecretKey(std::string_view key) {
    return key == "ModemPIN" || key == "Password" || key == "PasswordConfig" ||
           key == "PasswordApn";
}

// One setting line of the text: what it sets, and the line itself.
struct SettingLine {
    std::string key;  // "Name", "SmsNumber 7", "a 3"
    std::string text;
};

bool IsChannelLine(const std::string& line) {
    return line.size() >= 3 && std::string_view("adisoep").find(line[0]) != std::string::npos &&
           line[1] == ' ' && line[2] >= '0' && line[2] <= '9';
}

// "a 3" for a channel line, "SmsNumber 7" for an SMS number, the key for any other line.
std::string KeyOf(const std::string& line) {
    if (IsChannelLine(line)) return line.substr(0, line.find(','));
    if (line.compare(0, 10, "SmsNumber ") == 0) return line.substr(0, line.find(' ', 10));
    return line.substr(0, line.find(' '));
}

// The setting lines in text order. A key written twice ("EWS": off first, so that the logger
// takes the new values quietly, then its real value) counts once, with its last value and at
// its last place; "SaveConfig" sets nothing.
std::vector<SettingLine> SettingLines(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    std::vector<SettingLine> lines;
    std::size_t start = 0;
    for (std::size_t end = sink.bytes.find("\r\n"); end != std::string::npos;
         start = end + 2, end = sink.bytes.find("\r\n", start)) {
        std::string text = sink.bytes.substr(start, end - start);
        if (text == "SaveConfig") continue;
        std::string key = KeyOf(text);
        for (auto it = lines.begin(); it != lines.end(); ++it) {
            if (it->key == key) {
                lines.erase(it);
                break;
            }
        }
        lines.push_back({std::move(key), std::move(text)});
    }
    return lines;
}

// ---- Differences of one line ----------------------------------------------------------------

void CompareKeyLine(const std::string& key, const std::string* left, const std::string* right,
                    std::vector<SettingDifference>& out) {
    const auto valueOf = [&key](const std::string* line) -> std::string {
        if (line == nullptr || line->size() <= key.size()) return "";
        return line->substr(key.size() + 1);
    };
    const std::string l = valueOf(left);
    const std::string r = valueOf(right);
    SettingDifference d;
    d.setting = key;
    const auto shown = [&key](const std::string& value) -> std::string {
        if (IsSecretKey(key)) return value.empty() ? "" : Masked;
        if (key == "DataFormat") return Shown(std::string(DataFormatOfCode(value)));
        if (key == "Ftp") {
            const char* mode = ModemModeOfFtpCode(value);
            return mode != nullptr ? mode : Shown(value);
        }
        return Shown(value);
    };
    d.left = left != nullptr ? shown(l) : "";
    d.right = right != nullptr ? shown(r) : "";
    // A line is named as the form that edits it names the setting.
    if (key == "Ftp") {
        d.setting = "ModemMode";  // the modem's mode, EMAIL or FTP
    } else if (key == "SmsCenter") {
        d.setting = "SMS Center";
    } else if (key.compare(0, 10, "SmsNumber ") == 0) {
        d.setting = "SMS " + key.substr(10);
    }
    // The form edits the hour; the minute only shows what the logger reported.
    d.place = PlaceOf(key == "ModemOnTime" ? "ModemOnTime hour" : d.setting);
    out.push_back(std::move(d));
}

const ChannelKind* KindOf(char letter) {
    for (const ChannelKind& kind : ChannelKinds) {
        if (kind.letter == letter) return &kind;
    }
    return nullptr;
}

void CompareChannelLine(const std::string& key, const std::string* left, const std::string* right,
                        std::vector<SettingDifference>& out) {
    const ChannelKind& kind = *KindOf(key[0]);
    const int channel = std::stoi(key.substr(2));
    const std::string row = kind.prefix + std::to_string(channel);
    const std::vector<FieldSlot>& slots = FieldsOf(kind.letter, channel);

    std::vector<Field> l;
    std::vector<Field> r;
    const bool split = left != nullptr && right != nullptr &&
                       SplitFields(std::string_view(*left).substr(key.size()), slots, l) &&
                       SplitFields(std::string_view(*right).substr(key.size()), slots, r);
    if (!split) {
        // A line on one side only, or one the writer did not write in its usual shape: the
        // whole line is the difference.
        out.push_back({row,
                       left != nullptr ? Shown(*left) : "",
                       right != nullptr ? Shown(*right) : "",
                       {kind.form, 0}});
        return;
    }
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const FieldSlot& slot = slots[s];
        if (l[s].key == r[s].key && l[s].value == r[s].value) continue;
        if (kind.letter == 'e' && slot.keys == std::string_view("B") && l[s].value.size() == 16 &&
            r[s].value.size() == 16) {
            // T16 stands first, T1 last.
            for (int t = 1; t <= 16; ++t) {
                const std::size_t at = static_cast<std::size_t>(16 - t);
                if (l[s].value[at] == r[s].value[at]) continue;
                const std::string name = row + " T" + std::to_string(t);
                out.push_back({name, std::string(1, l[s].value[at]),
                               std::string(1, r[s].value[at]), PlaceOf(name)});
            }
            continue;
        }
        const std::string name =
            row + " " + (*slot.column != '\0' ? slot.column : slot.keys);
        out.push_back({name, Shown(ShownValue(kind.letter, slot, l[s])),
                       Shown(ShownValue(kind.letter, slot, r[s])), PlaceOf(name)});
    }
}

}  // namespace

std::vector<SettingDifference> CompareConfigurations(const ConfigurationModel& left,
                                                     const ConfigurationModel& right) {
    const std::vector<SettingLine> leftLines = SettingLines(left);
    const std::vector<SettingLine> rightLines = SettingLines(right);
    std::map<std::string, const std::string*> rightByKey;
    for (const SettingLine& line : rightLines) rightByKey[line.key] = &line.text;

    // A line's two sides; null where a side has no such line.
    struct Sides {
        const std::string* key;
        const std::string* left;
        const std::string* right;
    };
    // In the left's order, then whatever only the right holds, in its order.
    std::vector<Sides> matched;
    std::set<std::string> onLeft;
    for (const SettingLine& line : leftLines) {
        const auto it = rightByKey.find(line.key);
        matched.push_back({&line.key, &line.text, it != rightByKey.end() ? it->second : nullptr});
        onLeft.insert(line.key);
    }
    for (const SettingLine& line : rightLines) {
        if (onLeft.count(line.key) == 0) matched.push_back({&line.key, nullptr, &line.text});
    }

    std::vector<SettingDifference> differences;
    for (const Sides& s : matched) {
        if (s.left != nullptr && s.right != nullptr && *s.left == *s.right) continue;
        if (IsChannelLine(s.left != nullptr ? *s.left : *s.right)) {
            CompareChannelLine(*s.key, s.left, s.right, differences);
        } else {
            CompareKeyLine(*s.key, s.left, s.right, differences);
        }
    }
    return differences;
}

std::string DifferencesText(const std::vector<SettingDifference>& differences) {
    const auto shown = [](const std::string& value) {
        return value.empty() ? std::string("(empty)") : value;
    };
    std::string text;
    for (const SettingDifference& d : differences) {
        text += d.setting + ": " + shown(d.left) + " -> " + shown(d.right) + "\n";
    }
    return text;
}

}  // namespace brevant
