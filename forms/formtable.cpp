/*
 * Turns a settings table into a form's layout. The builder functions make a ControlDefinition of
 * one kind with its number and binding, and ControlFor picks a check box, a drop-down list or an
 * edit box for each setting. RowsOf and GridOf walk the table in its layout order and group
 * consecutive settings that share a label into one row. Each control passes through the caller's
 * look function before it is placed, so the layout can add widths. SaveOrderOf and ControlOf read
 * the same table for the save order and for the control number of a named setting.
 */
#include "forms/formtable.h"

#include <algorithm>

#include "model/settingstables.h"

namespace brevant::forms {

ControlDefinition Edit(int number, FieldBinding binding) {
    ControlDefinition control;
    control.kind = ControlKind::Edit;
    control.number = number;
    control.binding = std::move(binding);
    return control;
}

ControlDefinition DropDown(int number, FieldBinding binding, QStringList items) {
    ControlDefinition control;
    control.kind = ControlKind::DropDown;
    control.number = number;
    control.binding = std::move(binding);
    control.items = std::move(items);
    return control;
}

// The binding is optional, so a check box may have no field; it then gets no entry in the form's
// fields when it is registered.
ControlDefinition Check(int number, std::optional<FieldBinding> binding, QString caption) {
    ControlDefinition control;
    control.kind = ControlKind::Check;
    control.number = number;
    control.binding = std::move(binding);
    control.caption = std::move(caption);
    return control;
}

// Buttons and static texts carry no binding, so they never enter a form's binding order.
ControlDefinition PushButton(int number, QString caption) {
    ControlDefinition control;
    control.kind = ControlKind::Button;
    control.number = number;
    control.caption = std::move(caption);
    return control;
}

ControlDefinition StaticText(int number, QString text) {
    ControlDefinition control;
    control.kind = ControlKind::Label;
    control.number = number;
    control.caption = std::move(text);
    return control;
}

namespace {

// A setting's control: a check box for a flag, a drop-down list for a choice, an edit box else.
ControlDefinition ControlFor(const SettingRow& setting, const QString& caption) {
    ControlDefinition control;
    // The binding kind is tested before the setting kind, so a flag setting is a check box
    // whatever kind it has.
    if (setting.binding.kind == BindingKind::Flag) {
        control = Check(setting.control, setting.binding, caption);
    } else if (setting.kind == SettingKind::Choice) {
        QStringList items;
        for (const std::string& choice : setting.choices) items << QString::fromStdString(choice);
        control = DropDown(setting.control, setting.binding, items);
    } else {
        control = Edit(setting.control, setting.binding);
    }
    // Disabled and Masked return changed copies, so the result must be assigned back.
    if (setting.readOnly) control = control.Disabled();
    if (setting.kind == SettingKind::Secret) control = control.Masked();
    return control;
}

}  // namespace

std::vector<FormRow> RowsOf(
    const SettingsTable& table,
    const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look) {
    std::vector<FormRow> rows;
    for (const SettingRow* setting : InLayoutOrder(table)) {
        const bool flag = setting->binding.kind == BindingKind::Flag;
        // A name of its own is one that differs from the label on a setting without a cell name; a
        // flag with such a name shows it as its caption, and any other setting takes it as its
        // spoken name.
        const bool ownName = setting->name != setting->label && setting->cell.empty();
        const bool beside = flag && ownName;
        ControlDefinition control =
            ControlFor(*setting, beside ? QString::fromStdString(setting->name) : QString());
        if (!setting->cell.empty()) control = control.Cell(QString::fromStdString(setting->cell));
        // A name neither label nor caption gives ("SMS 3" beside "SMS Number3").
        if (ownName && !flag) control = control.Named(QString::fromStdString(setting->name));
        // The look function runs last, so the layout can override anything set above.
        control = look(*setting, control);

        const QString label = QString::fromStdString(setting->label);
        // Only consecutive settings merge: the same label after a different one starts a new row.
        if (!rows.empty() && rows.back().label == label) {
            rows.back().controls.push_back(std::move(control));
        } else {
            rows.push_back(Row(label, std::move(control)));
        }
        // The last non-empty unit among a row's settings is the one the row shows.
        if (!setting->unit.empty()) rows.back().unit = QString::fromStdString(setting->unit);
    }
    return rows;
}

FormGrid GridOf(
    const SettingsTable& table,
    const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look) {
    QStringList columns;
    for (const SettingRow* setting : InLayoutOrder(table)) {
        const QString column = QString::fromStdString(setting->cell);
        // Columns are deduplicated by exact text in the order they first appear, so cell names
        // that differ only in case become separate columns.
        if (!columns.contains(column)) columns << column;
    }
    return GridOf(table, columns, look);
}

FormGrid GridOf(
    const SettingsTable& table, const QStringList& columns,
    const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look) {
    FormGrid grid;
    grid.columns = columns;
    for (const SettingRow* setting : InLayoutOrder(table)) {
        const QString label = QString::fromStdString(setting->label);
        if (grid.rows.empty() || grid.rows.back().label != label) {
            grid.rows.push_back(GridRow{label, {}});
            // Each new row gets one empty cell per column, so a cell no setting fills stays empty.
            grid.rows.back().cells.resize(static_cast<std::size_t>(grid.columns.size()));
        }
        // A column's label may be written in capitals where its cells are not ("ALIAS").
        const QString cell = QString::fromStdString(setting->cell);
        // The column is found without regard to case: with columns "ALIAS" and "MEASURE", the cell
        // "Alias" lands in column 0.
        std::size_t column = 0;
        while (column < static_cast<std::size_t>(grid.columns.size()) &&
               grid.columns[static_cast<qsizetype>(column)].compare(cell, Qt::CaseInsensitive) != 0)
            ++column;
        // Grid cells get no caption and no cell name, because the row and column name them; a
        // later setting with the same label and cell replaces the earlier control.
        grid.rows.back().cells[column] = look(*setting, ControlFor(*setting, QString()));
    }
    return grid;
}

void InsertBefore(std::vector<FormRow>& rows, const QString& label, std::vector<FormRow> more) {
    // When no row has the label, at is the end and the rows are appended.
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [&label](const FormRow& row) { return row.label == label; });
    rows.insert(at, std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::vector<int> SaveOrderOf(const SettingsTable& table) {
    std::vector<int> order;
    for (const SettingRow* row : InSaveOrder(table)) order.push_back(row->control);
    return order;
}

// Scans table.rows in its stored order, not the layout order; the first setting with the name
// wins.
int ControlOf(const SettingsTable& table, const std::string& name) {
    for (const SettingRow& row : table.rows) {
        if (row.name == name) return row.control;
    }
    return 0;
}

}  // namespace brevant::forms
