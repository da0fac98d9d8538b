#include "forms/formtable.h"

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

}  // namespace brevant::forms
