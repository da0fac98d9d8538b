/*
 * Builds the one table of setting descriptions the first time it is asked for, from the per-form
 * settings tables plus the PC COM settings written here, and answers lookups by place, by name and
 * by search words from it. BuildTable runs a Builder through each table in toolbar order; Builder
 * gives each description the current row, its in-use test and a value reader made from the
 * binding. Defaults are read from a model that ApplyDefaults has filled. The lookup maps are built
 * once, on their first call, and hold pointers into the static table, which is not changed after
 * it is built.
 */
#include "model/settingsreference.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include "model/formcontrols.h"
#include "model/settingstables.h"

namespace brevant {

namespace {

using Model = ConfigurationModel;
using InUse = std::function<bool(const Model&)>;

// Add gives this range to every Flag; AddTable then sets the range from its table row, and
// SettingHelpText shows no range for a flag.
const std::string OnOff = "on or off";

// Builds the table form by form.
class Builder {
public:
    explicit Builder(std::vector<SettingDescription>& out) : out_(out) {}

    SettingDescription& Add(std::string name, int form, int control, SettingKind kind,
                            std::string meaning, FieldBinding binding) {
        SettingDescription d;
        d.name = std::move(name);
        d.form = form;
        d.control = control;
        d.kind = kind;
        d.meaning = std::move(meaning);
        // The lambda captures its own copy of binding before binding is moved into d.binding
        // below; swapping the two lines would capture a moved-from binding.
        d.value = [binding](const Model& m) { return BoundValueText(binding, m); };
        d.binding = std::move(binding);
        // Each setting takes the row and in-use test of the last Row call; AddTable replaces them
        // for channel rows and rows with their own test.
        d.row = row_;
        d.rowInUse = rowInUse_;
        if (kind == SettingKind::Flag) d.range = OnOff;
        out_.push_back(std::move(d));
        return out_.back();
    }

    // The settings added next belong to this row; "" ends the row.
    void Row(std::string row, InUse inUse = {}) {
        row_ = std::move(row);
        // An empty inUse becomes a test that always answers true, so rowInUse can always be
        // called.
        rowInUse_ = inUse ? std::move(inUse) : InUse([](const Model&) { return true; });
    }

private:
    std::vector<SettingDescription>& out_;
    std::string row_;
    // The test used before any Row call.
    InUse rowInUse_ = [](const Model&) { return true; };
};

// Returns d so that it can wrap a call to Add and set unit and range in one expression.
SettingDescription& With(SettingDescription& d, std::string unit, std::string range) {
    d.unit = std::move(unit);
    d.range = std::move(range);
    return d;
}

// ---- The forms built from tables -----------------------------------------------------------

void AddTable(Builder& b, const SettingsTable& table) {
    for (const SettingRow& row : table.rows) {
        SettingDescription& d =
            b.Add(row.name, table.form, row.control, row.kind, row.meaning, row.binding);
        d.unit = row.unit;
        d.range = row.range;
        // Only closed lists fill values, which ValuesOutsideTheirList checks; a row with an open
        // list of choices leaves values empty.
        if (row.closedList) d.values = row.choices;
        d.readOnly = row.readOnly;
        // A channel's settings name their row by the row's label.
        if (row.channel) d.row = row.label;
        if (row.inUse) d.rowInUse = row.inUse;
    }
}

void AddPcCom(Builder& b) {
    using K = SettingKind;
    // The PC COM settings all have control 0, so FindSetting by place leaves them out.
    With(b.Add("Port", PcComGroup, 0, K::Choice,
               "The PC's port the logger is connected to. It stays on the PC and is not sent.",
               Text(ModelField(&Model::PcCom, &PcComSettings::Port))),
         "", "a port of this PC");
    With(b.Add("Baud rate", PcComGroup, 0, K::Choice,
               "The speed at which the PC talks to the logger; it must match the logger's "
               "Serial2. It stays on the PC and is not sent.",
               Text(ModelField(&Model::PcCom, &PcComSettings::BaudRate))),
         "bps", OneOf(PcBaudRates));
    b.Add("Set System Time", PcComGroup, 0, K::Flag,
          "Send also sets the logger's clock to the PC's date and time, unless Set Time on the "
          "System form is ticked.",
          brevant::Flag(ModelField(&Model::PcCom, &PcComSettings::SetSystemTime)));
    With(b.Add("Select Device", PcComGroup, 0, K::Choice,
               "The logger's model, set from the serial number the logger reports.",
               Text(ModelField(&Model::PcCom, &PcComSettings::Device))),
         "", OneOf(DeviceTypes));
}

std::vector<SettingDescription> BuildTable() {
    std::vector<SettingDescription> table;
    Builder b(table);
    AddTable(b, AnalogSettingsTable());
    AddTable(b, DigitalSettingsTable());
    AddTable(b, SerialSettingsTable());
    AddTable(b, InternalSettingsTable());
    AddTable(b, OutputSettingsTable());
    AddTable(b, PolynomialSettingsTable());
    AddTable(b, RuleSettingsTable());
    AddTable(b, SmsNumberSettingsTable());
    // Sets the row back to "" with an always-true test before the System, Modem and PC COM
    // settings.
    b.Row("");
    AddTable(b, SystemSettingsTable());
    AddTable(b, ModemSettingsTable());
    AddPcCom(b);
    // A fresh model with ApplyDefaults applied gives each setting's default through the same value
    // reader the forms use.
    ConfigurationModel defaults;
    ApplyDefaults(defaults);
    for (SettingDescription& d : table) d.defaultValue = d.value(defaults);
    return table;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

const std::vector<SettingDescription>& SettingDescriptions() {
    // A function-local static is built once, on the first call, and the language makes that first
    // build safe across threads.
    static const std::vector<SettingDescription> table = BuildTable();
    return table;
}

const SettingDescription* FindSetting(int form, int control) {
    // Keyed by form and control; emplace keeps the first description when two share a place.
    static const std::map<std::pair<int, int>, const SettingDescription*> byPlace = [] {
        std::map<std::pair<int, int>, const SettingDescription*> places;
        for (const SettingDescription& d : SettingDescriptions())
            if (d.form != PcComGroup) places.emplace(std::make_pair(d.form, d.control), &d);
        return places;
    }();
    const auto it = byPlace.find({form, control});
    return it == byPlace.end() ? nullptr : it->second;
}

const SettingDescription* FindSetting(std::string_view name) {
    // std::less<> lets find take the string_view without building a std::string; with duplicate
    // names the first description is kept.
    static const std::map<std::string, const SettingDescription*, std::less<>> byName = [] {
        std::map<std::string, const SettingDescription*, std::less<>> names;
        for (const SettingDescription& d : SettingDescriptions()) names.emplace(d.name, &d);
        return names;
    }();
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

std::vector<const SettingDescription*> SearchSettings(std::string_view words) {
    std::vector<std::string> wanted;
    const std::string lower = Lower(words);
    // Splits on spaces only, skipping the empty pieces that runs of spaces leave: "ain3  range"
    // gives "ain3" and "range"; a tab stays inside a word.
    for (std::size_t at = 0; at < lower.size();) {
        const std::size_t end = std::min(lower.find(' ', at), lower.size());
        if (end > at) wanted.push_back(lower.substr(at, end - at));
        at = end + 1;
    }
    // No words finds nothing rather than every setting.
    if (wanted.empty()) return {};
    // 0: the name begins with the first word; 1: the name holds every word; 2: the text does.
    std::array<std::vector<const SettingDescription*>, 3> found;
    for (const SettingDescription& d : SettingDescriptions()) {
        const std::string name = Lower(d.name);
        // The form title is searched too, so the word "modem" matches every setting of the Modem
        // form.
        const std::string text =
            name + ' ' + Lower(d.meaning) + ' ' + Lower(d.range) + ' ' + Lower(FormTitle(d.form));
        const auto holdsAll = [&wanted](const std::string& in) {
            return std::all_of(wanted.begin(), wanted.end(), [&in](const std::string& w) {
                return in.find(w) != std::string::npos;
            });
        };
        // For words "ain3 range", the name "ain3 range" begins with "ain3" and goes to bucket 0;
        // the words "range ain3" put it in bucket 1.
        if (holdsAll(name))
            found[name.compare(0, wanted[0].size(), wanted[0]) == 0 ? 0 : 1].push_back(&d);
        else if (holdsAll(text))
            found[2].push_back(&d);
    }
    // Buckets are joined in order 0, 1, 2; within a bucket the table's order stands.
    std::vector<const SettingDescription*> result = std::move(found[0]);
    for (std::size_t i = 1; i < found.size(); ++i)
        result.insert(result.end(), found[i].begin(), found[i].end());
    return result;
}

std::vector<std::string> ValuesOutsideTheirList(const ConfigurationModel& model) {
    std::vector<std::string> outside;
    for (const SettingDescription& d : SettingDescriptions()) {
        // Settings without a closed list take any value and are not checked.
        if (d.values.empty()) continue;
        const std::string value = d.value(model);
        // An empty value is a setting never given one; the writer sends its default.
        if (value.empty() ||
            std::find(d.values.begin(), d.values.end(), value) != d.values.end())
            continue;
        // The range text gives the list in words, as the table wrote it.
        outside.push_back(d.name + " (" + FormTitle(d.form) + " form) is \"" + value +
                          "\", not " + d.range);
    }
    return outside;
}

const char* FormTitle(int form) {
    switch (form) {
        case AnalogForm: return "Analog inputs";
        case DigitalForm: return "Digital inputs";
        case SerialForm: return "Serial inputs";
        case InternalForm: return "Internal inputs";
        case OutputForm: return "Outputs";
        case EwsForm: return "Early warning";
        case SystemForm: return "System";
        case ModemForm: return "Modem";
        // Also covers PcComGroup and any other number.
        default: return "PC COM";
    }
}

const char* KindText(SettingKind kind) {
    switch (kind) {
        case SettingKind::Flag: return "on or off";
        case SettingKind::WholeNumber: return "whole number";
        case SettingKind::Decimal: return "number";
        case SettingKind::Text: return "text";
        case SettingKind::Choice: return "choice";
        case SettingKind::Secret: return "secret text, shown masked";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string DisplayValue(const SettingDescription& setting, const std::string& value) {
    // The flag test comes before the empty test, so an empty flag shows "off"; the empty test
    // comes before the secret one, so an empty secret shows "(empty)".
    if (setting.kind == SettingKind::Flag) return value == "1" ? "on" : "off";
    if (value.empty()) return "(empty)";
    if (setting.kind == SettingKind::Secret) return "****";
    return value;
}

std::string SettingHelpText(const SettingDescription& s) {
    // The PC COM group is named without " form": "Port (PC COM)".
    std::string text = s.name + " (" + FormTitle(s.form) + (s.form == PcComGroup ? "" : " form") +
                       ")\n" + s.meaning + "\n";
    text += std::string("Kind: ") + KindText(s.kind);
    if (s.readOnly) text += ", shown only";
    if (!s.unit.empty()) text += ". Unit: " + s.unit;
    // A flag's kind already reads "on or off", so its range is not repeated.
    if (!s.range.empty() && s.kind != SettingKind::Flag) text += ". Range: " + s.range;
    // The default goes through DisplayValue, so a secret's non-empty default shows as "****".
    text += ". Default: " + DisplayValue(s, s.defaultValue) + ".";
    return text;
}

}  // namespace brevant
