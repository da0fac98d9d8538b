// The one way the program shows a message box, so that a test can see and answer every box
// instead of waiting on a modal one.
#pragma once

#include <functional>
#include <map>

#include <QMessageBox>
#include <QString>

class QWidget;

// The application's title: the caption of the forms' validation messages.
inline constexpr char ApplicationTitle[] = "BrevantSetup";

// Returns the button that answers the box (a QMessageBox::StandardButton).
using MessageBoxHook = std::function<int(QMessageBox::Icon, const QString& caption,
                                         const QString& text, QMessageBox::StandardButtons)>;
// Answers a box's check box while a message box hook is set: its text in, checked or not out.
using CheckBoxHook = std::function<bool(const QString& checkBoxText)>;

// What some boxes have beyond a text and standard buttons.
struct MessageBoxExtras {
    // A check box under the text ("Don't ask again"); its state is written to *checked.
    QString checkBoxText;
    bool* checked = nullptr;
    // Standard buttons shown with words of their own ("Restore Backup" for Yes); the answer is
    // still the standard button.
    std::map<QMessageBox::StandardButton, QString> buttonTexts;
    // A box that CloseMessageBoxes(tag, ...) may close while it is open, "" for none.
    QString tag;
};

// Shows an application-modal box and returns the button pressed. While a hook is set the hook
// answers instead and nothing is shown.
int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                   const QString& text, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                   const MessageBoxExtras& extras = {});

// Closes every open box shown with this tag, as if answer had been pressed: for a question
// that something else has settled meanwhile.
void CloseMessageBoxes(const QString& tag, QMessageBox::StandardButton answer);

// An empty hook brings the real box back. GUI thread only.
void SetMessageBoxHook(MessageBoxHook hook);
void SetCheckBoxHook(CheckBoxHook hook);
