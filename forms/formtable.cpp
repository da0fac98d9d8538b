#include "forms/formtable.h"

namespace brevant::forms {

ControlSpec Edit(int number, FieldBinding binding) {
    ControlSpec spec;
    spec.kind = ControlKind::Edit;
    spec.number = number;
    spec.binding = std::move(binding);
    return spec;
}

ControlSpec DropDown(int number, FieldBinding binding, QStringList items) {
    ControlSpec spec;
    spec.kind = ControlKind::DropDown;
    spec.number = number;
    spec.binding = std::move(binding);
    spec.items = std::move(items);
    return spec;
}

ControlSpec Check(int number, std::optional<FieldBinding> binding, QString caption) {
    ControlSpec spec;
    spec.kind = ControlKind::Check;
    spec.number = number;
    spec.binding = std::move(binding);
    spec.caption = std::move(caption);
    return spec;
}

ControlSpec PushButton(int number, QString caption) {
    ControlSpec spec;
    spec.kind = ControlKind::Button;
    spec.number = number;
    spec.caption = std::move(caption);
    return spec;
}

ControlSpec StaticText(int number, QString text) {
    ControlSpec spec;
    spec.kind = ControlKind::Label;
    spec.number = number;
    spec.caption = std::move(text);
    return spec;
}

}  // namespace brevant::forms
