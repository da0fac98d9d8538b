// The one way the program shows a message box, so that a test can see and answer every box
// instead of waiting on a modal one.
#pragma once

#include <functional>

#include <QMessageBox>
#include <QString>

class QWidget;

// The application's title: the caption of the forms' validation messages.
inline constexpr char ApplicationTitle[] = "BrevantSetup";

// Returns the button that answers the box (a QMessageBox::StandardButton).
using MessageBoxHook = std::function<int(QMessageBox::Icon, const QString& caption,
                                         const QString& text, QMessageBox::StandardButtons)>;

// Shows an application-modal box and returns the button pressed. While a hook is set the hook
// answers instead and nothing is shown.
int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                   const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// An empty hook brings the real box back. GUI thread only.
void SetMessageBoxHook(MessageBoxHook hook);
