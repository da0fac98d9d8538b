/*
 * Shows an application-modal message box and returns the button pressed, unless a hook is set; the
 * hook then answers in its place from the icon, caption, text and buttons.
 */
#include "forms/messagebox.h"

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                   const QString& text, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton) {
    // The hook never sees the parent or the default button, and no box is built.
    if (Hook()) return Hook()(icon, caption, text, buttons);
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return box.exec();
}

void SetMessageBoxHook(MessageBoxHook hook) {
    // Setting an empty hook brings the real box back.
    Hook() = std::move(hook);
}
