// What the desktop program's tests share: the program started as a user starts it, the message
// boxes seen and answered instead of shown, and a user's clicks and typing on the controls the
// program names by their numbers.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "app/mainfrm.h"
#include "app/talmarsetup.h"
#include "document/talmarsetupdoc.h"

class QWidget;

namespace brevant::test {

struct SeenBox {
    QMessageBox::Icon icon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
};

// Sees every message box the program shows while it lives and answers it: with the button of
// the first rule whose text occurs in the box's text, else with Ok.
class MessageBoxes {
public:
    MessageBoxes();
    ~MessageBoxes();

    void Answer(const QString& textPart, QMessageBox::StandardButton button);
    // The questions before an operation starts are answered and not kept among the boxes seen,
    // unless a test is about them: Send's before it writes to the logger with Send, and the
    // one about unsaved edits before Retrieve or Set Default Config with Discard.
    void SeeStartQuestions() { seeStartQuestions_ = true; }
    const std::vector<SeenBox>& Seen() const { return seen_; }
    QStringList Texts() const;
    void Clear() { seen_.clear(); }

private:
    std::vector<SeenBox> seen_;
    std::vector<std::pair<QString, QMessageBox::StandardButton>> rules_;
    bool seeStartQuestions_ = false;
};

// Parts of the questions before an operation starts.
inline const QString SendQuestionText = QStringLiteral("The logger's configuration is replaced by");
inline const QString ReplaceQuestionText =
    QStringLiteral("replaces this configuration with the logger's");

// Which forms a started program has: every form, so that a test reaches any form's controls
// through the window, or only those the program built itself.
enum class StartedForms { All, AsBuilt };

// The program as "brevantsetup [options]" starts it, with the logger's waits compressed.
std::unique_ptr<CTalmarSetupApp> StartProgram(StartOptions options = {},
                                              StartedForms forms = StartedForms::All);

// The control with this number on form formNumber; fails the test when there is none.
QWidget* Control(CMainFrame& frame, int formNumber, int number);
QString TextOf(QWidget* control);
// A drop-down list's items, and the tooltip of one of them.
QStringList ListItems(QWidget* control);
QString ItemToolTip(QWidget* control, const QString& item);
// Clicks into the field, selects what it holds and types text over it.
void TypeInto(QWidget* control, const QString& text);
void Click(QWidget* control);
// Clicks the toolbar button of a form.
void ClickFormButton(CMainFrame& frame, int formNumber);

// The window's title as the window manager shows it: "[*]" becomes "*" while the window is
// marked modified, and nothing otherwise.
QString ShownTitle(const QWidget& window);

// Runs action, which opens a modal file dialog, and answers the dialog with path; an empty path
// cancels it.
void AnswerFileDialog(const QString& path, const std::function<void()>& action);

// The program's names for its settings, and its settings emptied: a test starts as a new user.
void ClearProgramSettings();

// For the picture tools: the settings and backups of a run go to home, a throwaway folder, where
// the backups find their default place; and the whole screen saved to path, which is printed.
void UseHomeFolder(const QString& home);
bool GrabScreen(const QString& path);

}  // namespace brevant::test
