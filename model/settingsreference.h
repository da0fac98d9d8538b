// Every setting the forms show, described once: its name as the form shows it, where it is, what
// kind of value it takes, its unit, range and default, and what it does to the logger. The
// forms' tooltips and prompts, the settings reference, the search box, the comparison's names
// and places and the command line's reports all read this one table.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/configurationmodel.h"
#include "model/settingbinding.h"

namespace brevant {

// The forms by their toolbar numbers; 0 stands for the PC COM group that every form has.
constexpr int PcComGroup = 0;
constexpr int AnalogForm = 1;
constexpr int DigitalForm = 2;
constexpr int SerialForm = 3;
constexpr int InternalForm = 4;
constexpr int OutputForm = 5;
constexpr int EwsForm = 6;
constexpr int SystemForm = 7;
constexpr int ModemForm = 8;

enum class SettingKind {
    Flag,         // a check box: on or off
    WholeNumber,  // an integer
    Decimal,      // a number with decimals
    Text,         // free text, sent as typed
    Choice,       // one of a list (a drop-down list; most take a typed text too)
    Secret,       // free text shown masked
};

struct SettingDescription {
    std::string name;  // as the form names it: "AIN3 RANGE", "LogInterval", "P4 a1", "Rule 5 T3"
    int form = 0;      // 1 to 8, or PcComGroup
    int control = 0;   // the control on that form; 0 in the PC COM group (it differs per form)
    std::string row;   // the channel, rule or polynomial it belongs to ("AIN3"); "" for others
    SettingKind kind = SettingKind::Text;
    std::string unit;   // "sec", "mV", "hr"; "" where there is none
    std::string range;  // the values it takes, in words
    // The only values the logger takes for it, where its line encodes a closed list; any other
    // value is sent as something else or not understood. Empty where any value is taken.
    std::vector<std::string> values;
    std::string meaning;    // one or two sentences: what it does to the logger
    bool readOnly = false;  // the form shows what the logger reported and does not edit it
    // The value as the form shows it ("1" and "0" for a flag); secrets come back as stored.
    std::function<std::string(const ConfigurationModel&)> value;
    // The field the setting's control binds, where its table gives it.
    std::optional<FieldBinding> binding;
    // Whether the row it belongs to is in use (a measured channel, an output with an input, a
    // rule with a type); true for settings that belong to no row.
    std::function<bool(const ConfigurationModel&)> rowInUse;
    std::string defaultValue;  // the value of a new configuration, as the form shows it
};

// Every description, form by form in toolbar order, each form's settings in the order its
// layout shows them; the PC COM group last.
const std::vector<SettingDescription>& SettingDescriptions();

// The description of a form's control; nullptr when the control shows no setting.
const SettingDescription* FindSetting(int form, int control);
// The description with this name, compared exactly; nullptr when there is none.
const SettingDescription* FindSetting(std::string_view name);

// The settings whose name, meaning or range hold every word of words, letters compared without
// regard to case: names that begin with the words first, then other names, then meanings.
std::vector<const SettingDescription*> SearchSettings(std::string_view words);

// The settings of model whose value lies outside the closed list of values its description
// gives, as "SETTING (FORM form) is "VALUE", not one of LIST".
std::vector<std::string> ValuesOutsideTheirList(const ConfigurationModel& model);

// "Analog inputs", ..., "Modem", "PC COM".
const char* FormTitle(int form);
// "on"/"off" for a flag, "****" for a stored secret, "(empty)" for an empty text, the value
// itself otherwise.
std::string DisplayValue(const SettingDescription& setting, const std::string& value);
// The kind in words: "on or off", "whole number", ...
const char* KindText(SettingKind kind);
// What a tooltip and the settings reference show, as plain lines: the name and its form, the
// meaning, then kind, unit, range and default.
std::string SettingHelpText(const SettingDescription& setting);

}  // namespace brevant
