// How a form describes itself: its controls, each with its number and the model field it shows
// through one of the binding kinds, laid out as labelled rows or as a grid of channel rows. A
// form's code is then a table that reads like its layout; the frame builds the widgets, loads
// and saves the fields, and names every control for assistive technology.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <QString>
#include <QStringList>

#include "forms/conversions.h"
#include "model/configurationmodel.h"
#include "model/settingbinding.h"
#include "model/vocabulary.h"

namespace brevant {
struct SettingRow;
struct SettingsTable;
}  // namespace brevant

namespace brevant::forms {

// The bindings are the model's; the forms name them as their own.
using brevant::Byte;
using brevant::ChannelField;
using brevant::FieldAccess;
using brevant::FieldBinding;
using brevant::Flag;
using brevant::Float;
using brevant::ModelField;
using brevant::Signed;
using brevant::Text;
using brevant::Unsigned;

enum class ControlKind {
    Edit,      // edit box
    DropDown,  // drop-down list with an editable field
    Check,     // check box
    Button,    // push button
    Label,     // static text that carries a number of its own
};

// One control of a form. Built with the functions below and refined with the chained options:
// Edit(number, Signed(...)).Chars(6), Check(number).Disabled().
struct ControlDefinition {
    ControlKind kind = ControlKind::Edit;
    int number = 0;
    std::optional<FieldBinding> binding;
    QStringList items;  // a drop-down list's items, in this order
    QString caption;    // the text on a check box, button or label
    QString cellName;   // tells a row's further controls apart for a screen reader ("month")
    QString name;       // the whole name a screen reader reads, where row and column do not fit
    int chars = 0;      // width in characters; 0 for the kind's usual width
    int span = 1;       // grid columns the control takes, from its own to the right
    bool wide = false;  // takes the width the row leaves
    bool disabled = false;
    bool hidden = false;
    bool masked = false;
    bool sorted = false;  // a drop-down list that keeps its items sorted as text

    ControlDefinition Disabled() const {
        return With([](ControlDefinition& c) { c.disabled = true; });
    }
    ControlDefinition Hidden() const {
        return With([](ControlDefinition& c) { c.hidden = true; });
    }
    ControlDefinition Masked() const {
        return With([](ControlDefinition& c) { c.masked = true; });
    }
    ControlDefinition Wide() const {
        return With([](ControlDefinition& c) { c.wide = true; });
    }
    ControlDefinition Sorted() const {
        return With([](ControlDefinition& c) { c.sorted = true; });
    }
    ControlDefinition Chars(int n) const {
        return With([n](ControlDefinition& c) { c.chars = n; });
    }
    ControlDefinition Cell(const QString& name) const {
        return With([name](ControlDefinition& c) { c.cellName = name; });
    }
    ControlDefinition Span(int columns) const {
        return With([columns](ControlDefinition& c) { c.span = columns; });
    }
    ControlDefinition Named(const QString& name) const {
        return With([name](ControlDefinition& c) { c.name = name; });
    }

private:
    template <typename Change>
    ControlDefinition With(Change change) const {
        ControlDefinition copy = *this;
        change(copy);
        return copy;
    }
};

ControlDefinition Edit(int number, FieldBinding binding);
ControlDefinition DropDown(int number, FieldBinding binding, QStringList items = {});
ControlDefinition Check(int number, std::optional<FieldBinding> binding = {}, QString caption = {});
ControlDefinition PushButton(int number, QString caption);
ControlDefinition StaticText(int number, QString text);

// A value set's texts as list items, in the set's order.
template <typename Entry, std::size_t N>
QStringList Items(const std::array<Entry, N>& set) {
    QStringList items;
    for (const Entry& entry : set) items << QString::fromLatin1(TextOf(entry));
    return items;
}

// A labelled row: the label on the left, its controls beside it, a unit label after them. The
// first control is the label's buddy; further ones are named by the label and their cell name.
struct FormRow {
    QString label;
    std::vector<ControlDefinition> controls;
    QString unit;
    bool columnBreak = false;
};

inline FormRow Row(QString label, ControlDefinition control, QString unit = {}) {
    return {std::move(label), {std::move(control)}, std::move(unit), false};
}
inline FormRow Row(QString label, std::vector<ControlDefinition> controls, QString unit = {}) {
    return {std::move(label), std::move(controls), std::move(unit), false};
}
// The rows after it form the next column of the group.
inline FormRow NextColumn() {
    return {{}, {}, {}, true};
}

// A form's rows from its settings table, in the layout's order. Settings with one label share
// a row, each control named by its cell; a flag beside another setting's label is a check box
// with its name as caption. A read-only setting's control is disabled, a secret's masked, a
// setting with a choice a drop-down list. look adds what only the layout knows (widths).
std::vector<FormRow> RowsOf(
    const SettingsTable& table,
    const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look);
// A grid form's grid from its table: a row per channel, a column per cell name in the order they
// first come, each setting's control in its cell.
struct FormGrid;
FormGrid GridOf(const SettingsTable& table,
                const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look);
// The same under these columns, in this order; a cell no setting has stays empty.
FormGrid GridOf(const SettingsTable& table, const QStringList& columns,
                const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look);
// Puts rows before the row with this label.
void InsertBefore(std::vector<FormRow>& rows, const QString& label, std::vector<FormRow> more);
// The table's controls in its save order.
std::vector<int> SaveOrderOf(const SettingsTable& table);
// The control of the setting with this name in the table; 0 when there is none.
int ControlOf(const SettingsTable& table, const std::string& name);

// A grid of channel rows under column labels. A cell may be empty; a control in a cell is
// named by its row and column ("AIN3 MEASURE"), or by its own name.
struct GridRow {
    QString label;
    std::vector<std::optional<ControlDefinition>> cells;  // one per column
    QString spokenLabel{};  // the row as a screen reader names it, where not its label ("Rule 5")
};

struct FormGrid {
    QStringList columns;
    std::vector<GridRow> rows;
    QStringList spokenColumns{};       // per column, where not its label ("Alias"); may be shorter
    std::vector<int> hiddenColumns{};  // columns whose label the layout keeps hidden
    QString title{};  // a heading above the column labels, for a table that stands apart
};

// What a control-state rule does to its control; nothing else about the control changes.
enum class ControlAction { Show, Hide, EnableAndShow, DisableAndHide };

struct ControlStateRule {
    int control;
    ControlAction action;
};

}  // namespace brevant::forms
