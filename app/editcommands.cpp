#include "app/editcommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <type_traits>
#include <utility>

#include "app/menucommand.h"
#include "app/programkeys.h"

namespace brevant {

CEditCommands::CEditCommands(QWidget* window, QMenu* menu,
                             std::function<void(QWidget* old, QWidget* now)> focusMoved)
    : QObject(window), window_(window), focusMoved_(std::move(focusMoved)) {
    undo_ = AddMenuCommand(window, menu, EditUndoCommand, "&Undo", "Undo the last action",
                           {"Ctrl+Z", "Alt+Backspace"});
    menu->addSeparator();
    cut_ = AddMenuCommand(window, menu, EditCutCommand, "Cu&t",
                          "Cut the selection and put it on the Clipboard", {"Ctrl+X", "Shift+Del"});
    copy_ =
        AddMenuCommand(window, menu, EditCopyCommand, "&Copy",
                       "Copy the selection and put it on the Clipboard", {"Ctrl+C", "Ctrl+Ins"});
    paste_ = AddMenuCommand(window, menu, EditPasteCommand, "&Paste", "Insert Clipboard contents",
                            {"Ctrl+V", "Shift+Ins"});
    const auto onField = [this](auto command) {
        return [this, command] {
            // A read-only field (a form held while the logger is busy) is only read: copied.
            constexpr bool reads = std::is_same_v<decltype(command), void (QLineEdit::*)() const>;
            QLineEdit* field = FocusedField();
            if (field != nullptr && (reads || !field->isReadOnly())) (field->*command)();
        };
    };
    connect(undo_, &QAction::triggered, this, onField(&QLineEdit::undo));
    connect(cut_, &QAction::triggered, this, onField(&QLineEdit::cut));
    connect(copy_, &QAction::triggered, this, onField(&QLineEdit::copy));
    connect(paste_, &QAction::triggered, this, onField(&QLineEdit::paste));
    connect(menu, &QMenu::aboutToShow, this, [this] { Enable(true); });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, &CEditCommands::OnFocusChanged);
    // The commands act on the field: their keys are the field's own.
    new CProgramKeyGuard(window,
                         {QString::number(EditUndoCommand), QString::number(EditCutCommand),
                          QString::number(EditCopyCommand), QString::number(EditPasteCommand)});
    Enable(false);
}

CEditCommands::~CEditCommands() {
    Detach();
}

void CEditCommands::Detach() {
    disconnect(focusWatch_);
}

void CEditCommands::OnFocusChanged(QWidget* old, QWidget* now) {
    // Remembered so that Alt+E, which gives the menu bar the focus, finds the field the user
    // was in.
    if (now != nullptr && now->window() == window_ && qobject_cast<QMenuBar*>(now) == nullptr) {
        QLineEdit* field = qobject_cast<QLineEdit*>(now);
        if (auto* list = qobject_cast<QComboBox*>(now)) field = list->lineEdit();
        lastField_ = field;
    }
    Enable(false);
    focusMoved_(old, now);
}

void CEditCommands::Enable(bool refine) {
    // Set as the focus moves, and refined when the menu opens. A masked field's text is neither
    // cut nor copied.
    QLineEdit* field = FocusedField();
    const bool editable = field != nullptr && !field->isReadOnly();
    const bool readable = field != nullptr && field->echoMode() == QLineEdit::Normal;
    const bool selected = field != nullptr && (!refine || field->hasSelectedText());
    undo_->setEnabled(editable && (!refine || field->isUndoAvailable()));
    cut_->setEnabled(editable && readable && selected);
    copy_->setEnabled(readable && selected);
    paste_->setEnabled(editable);
}

QLineEdit* CEditCommands::FocusedField() const {
    QWidget* focused = QApplication::focusWidget();
    // The menu bar or an open menu has the focus only on its way to a command for the field.
    if (qobject_cast<QMenuBar*>(focused) != nullptr || qobject_cast<QMenu*>(focused) != nullptr)
        return lastField_.data();
    if (focused == nullptr || focused->window() != window_) return nullptr;
    if (auto* field = qobject_cast<QLineEdit*>(focused)) return field;
    if (auto* list = qobject_cast<QComboBox*>(focused)) return list->lineEdit();
    return nullptr;
}

}  // namespace brevant
