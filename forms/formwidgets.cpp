#include "forms/formwidgets.h"

#include <stdexcept>
#include <string>

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "forms/heldcontrols.h"

namespace brevant::forms {

namespace {

// Usual widths, in characters, where a control does not give its own.
constexpr int EditChars = 12;
constexpr int DropDownChars = 10;
constexpr int WideChars = 26;

}  // namespace

QWidget* MakeControl(const ControlDefinition& definition, QWidget* parent,
                     const QString& accessibleName, int charWidth) {
    QWidget* control = nullptr;
    int chars = definition.chars;
    switch (definition.kind) {
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(parent);
            if (definition.masked) edit->setEchoMode(QLineEdit::Password);
            edit->setAccessibleName(accessibleName);
            if (chars == 0) chars = EditChars;
            control = edit;
            break;
        }
        case ControlKind::DropDown: {
            auto* list = new CFormComboBox(parent);
            list->setEditable(true);
            // Enter keeps the typed text as the field's text; it never becomes an item. A typed
            // "ftp" stays as typed: matching an item ignores case unless the completer does not.
            list->setInsertPolicy(QComboBox::NoInsert);
            list->completer()->setCaseSensitivity(Qt::CaseSensitive);
            QStringList items = definition.items;
            if (definition.sorted) items.sort();
            list->addItems(items);
            // Screen readers name a drop-down list by its current item; what it is for goes in its
            // description, and names its editable field.
            list->setAccessibleDescription(accessibleName);
            list->lineEdit()->setAccessibleName(accessibleName);
            if (chars == 0) chars = DropDownChars;
            chars += 3;  // the arrow
            control = list;
            break;
        }
        case ControlKind::Check: {
            auto* box = new CFormCheckBox(definition.caption, parent);
            if (definition.caption.isEmpty()) box->setAccessibleName(accessibleName);
            control = box;
            break;
        }
        case ControlKind::Button: control = new QPushButton(definition.caption, parent); break;
        case ControlKind::Label: control = new QLabel(definition.caption, parent); break;
    }
    if (definition.wide) {
        control->setMinimumWidth(charWidth * WideChars);
        control->setSizePolicy(QSizePolicy::Expanding, control->sizePolicy().verticalPolicy());
    } else if (chars > 0) {
        control->setFixedWidth(charWidth * (chars + 2));
    }
    if (definition.binding) {
        // A flag needs a check box, every other kind a control with a text.
        const bool isFlag = definition.binding->kind == BindingKind::Flag;
        const bool hasText =
            definition.kind == ControlKind::Edit || definition.kind == ControlKind::DropDown;
        if (isFlag ? definition.kind != ControlKind::Check : !hasText)
            throw std::logic_error("control " + std::to_string(definition.number) +
                                   " cannot show its binding's kind");
    }
    if (definition.disabled) control->setEnabled(false);
    if (definition.hidden) control->setVisible(false);
    return control;
}

}  // namespace brevant::forms
