#include "forms/formtable.h"

#include <algorithm>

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

ControlDefinition Check(int number, std::optional<FieldBinding> binding, QString caption) {
    ControlDefinition control;
    control.kind = ControlKind::Check;
    control.number = number;
    control.binding = std::move(binding);
    control.caption = std::move(caption);
    return control;
}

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

std::vector<FormRow> RowsOf(
    const SettingsTable& table,
    const std::function<ControlDefinition(const SettingRow&, ControlDefinition)>& look) {
    std::vector<FormRow> rows;
    for (const SettingRow* setting : InLayoutOrder(table)) {
        const bool beside = setting->name != setting->label && setting->cell.empty();
        ControlDefinition control;
        if (setting->binding.kind == BindingKind::Flag) {
            control = Check(setting->control, setting->binding,
                            beside ? QString::fromStdString(setting->name) : QString());
        } else if (!setting->choices.empty()) {
            QStringList items;
            for (const std::string& choice : setting->choices)
                items << QString::fromStdString(choice);
            control = DropDown(setting->control, setting->binding, items);
        } else {
            control = Edit(setting->control, setting->binding);
        }
        if (!setting->cell.empty()) control = control.Cell(QString::fromStdString(setting->cell));
        if (setting->readOnly) control = control.Disabled();
        if (setting->kind == SettingKind::Secret) control = control.Masked();
        control = look(*setting, control);

        const QString label = QString::fromStdString(setting->label);
        if (!rows.empty() && rows.back().label == label) {
            rows.back().controls.push_back(std::move(control));
        } else {
            rows.push_back(Row(label, std::move(control)));
        }
        if (!setting->unit.empty()) rows.back().unit = QString::fromStdString(setting->unit);
    }
    return rows;
}

void InsertBefore(std::vector<FormRow>& rows, const QString& label, std::vector<FormRow> more) {
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [&label](const FormRow& row) { return row.label == label; });
    rows.insert(at, std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

std::vector<int> SaveOrderOf(const SettingsTable& table) {
    std::vector<int> order;
    for (const SettingRow* row : InSaveOrder(table)) order.push_back(row->control);
    return order;
}

int ControlOf(const SettingsTable& table, const std::string& name) {
    for (const SettingRow& row : table.rows) {
        if (row.name == name) return row.control;
    }
    return 0;
}

}  // namespace brevant::forms
