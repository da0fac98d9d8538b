// The settings of the forms built from tables, one table per form: each row the setting's spoken
// name, its control, its field and kind, unit, range, the values of its list, its meaning and
// whether the form only shows it. The forms lay their rows out from these tables, and the
// settings reference (with the comparison, the configuration sheet and the command line's checks
// that read it) describes the same rows, so a setting's facts are written down once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/settingbinding.h"
#include "model/settingsreference.h"

namespace brevant {

struct SettingRow {
    // The form's row label: "LogInterval", "Date"; on a grid form the channel, "DIN3".
    std::string label;
    // Tells the controls of one row apart: "day"; on a grid form the column, "MEASURE".
    std::string cell;
    std::string name;  // as a screen reader and the reference name it: "Date day", "Set Time"
    int control = 0;
    FieldBinding binding;
    SettingKind kind = SettingKind::Text;
    std::string unit;
    std::string range;
    std::vector<std::string> choices;  // a drop-down list's items, in this order
    bool closedList =
        false;  // the logger takes only the choices; others are sent as something else
    std::string meaning;
    bool readOnly = false;  // the form shows what the logger reported and does not edit it
    int saveOrder = 0;      // the place in the order the form saves and loads its fields, 1 first
    bool channel = false;   // on a grid form: the label is the channel the setting belongs to
    // Whether the channel is in use (measured, given an input); empty: always.
    std::function<bool(const ConfigurationModel&)> inUse;
};

struct SettingsTable {
    int form;
    // In the reference's order; rows with one label stand together in the layout.
    std::vector<SettingRow> rows;
    // The layout's order as indexes into rows, where it is not the rows' own order.
    std::vector<std::size_t> layout;
};

const SettingsTable& SystemSettingsTable();
const SettingsTable& ModemSettingsTable();
// AIN1 to AIN20, channel by channel in the grid's column order; a fixed-range input has VECT
// where the others have POLARITY, RANGE and RATIO.
const SettingsTable& AnalogSettingsTable();
// DIN1 to DIN8, channel by channel in the grid's column order.
const SettingsTable& DigitalSettingsTable();
// The early-warning form: Rule 1 to Rule 16 with their flags T1 to T16, then SMS Number1 to 16.
const SettingsTable& RuleSettingsTable();
const SettingsTable& SmsNumberSettingsTable();
// IIN1 to IIN19: each one's OUTPUT, and the operands of those computed from outputs.
const SettingsTable& InternalSettingsTable();
// The outputs form: OUT1 to OUT32, then the coefficients of P1 to P16.
const SettingsTable& OutputSettingsTable();
const SettingsTable& PolynomialSettingsTable();
// SIN1 to SIN8, likewise.
const SettingsTable& SerialSettingsTable();

// The form's fields in their save order.
std::vector<const SettingRow*> InSaveOrder(const SettingsTable& table);
// The form's rows in the order its layout shows them.
std::vector<const SettingRow*> InLayoutOrder(const SettingsTable& table);

}  // namespace brevant
