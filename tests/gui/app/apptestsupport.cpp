/*
 * Helpers the program's GUI tests share. MessageBoxes installs a hook through SetMessageBoxHook
 * for as long as it lives: it records each box and returns a button chosen by its rules.
 * StartProgram starts the application with compressed link timing and waits until the main window
 * is exposed. The control helpers find a form's control by number and drive it with simulated
 * mouse and key events. AnswerFileDialog answers a modal dialog from a timer inside its event
 * loop, and the settings and folder helpers give a run a fresh settings store and home.
 */
#include "apptestsupport.h"

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "forms/formregistry.h"
#include "forms/formview.h"
#include "ui/messagebox.h"

namespace brevant::test {

MessageBoxes::MessageBoxes() {
    // The hook captures this, so the object must stay alive and in place while the hook is
    // installed; the destructor removes the hook.
    SetMessageBoxHook([this](QMessageBox::Icon icon, const QString& caption, const QString& text,
                             QMessageBox::StandardButtons buttons) -> int {
        // Unless SeeStartQuestions was called, the two start questions are answered here, before
        // recording or rule matching, so they never appear in Seen() and no rule can change their
        // answer.
        if (!seeStartQuestions_ && text.contains(SendQuestionText)) return QMessageBox::Yes;
        if (!seeStartQuestions_ && text.contains(ReplaceQuestionText)) return QMessageBox::Discard;
        seen_.push_back({icon, caption, text, buttons});
        // Rules are tried in the order Answer added them, and the first whose part occurs anywhere
        // in the text wins; e.g. with rules "Save" then "Save changes", the text "Save changes to
        // X" gets the button of "Save".
        for (const auto& [part, button] : rules_) {
            if (text.contains(part)) return button;
        }
        // Ok is returned whatever buttons the box offers.
        return QMessageBox::Ok;
    });
}

MessageBoxes::~MessageBoxes() {
    // Passing an empty function clears the hook the constructor installed.
    SetMessageBoxHook({});
}

void MessageBoxes::Answer(const QString& textPart, QMessageBox::StandardButton button) {
    rules_.emplace_back(textPart, button);
}

QStringList MessageBoxes::Texts() const {
    QStringList texts;
    for (const SeenBox& box : seen_) texts.append(box.text);
    return texts;
}

std::unique_ptr<CTalmarSetupApp> StartProgram(StartOptions options, StartedForms forms) {
    // Any timing the caller passed is overwritten, so every started program runs with compressed
    // waits.
    options.timing = LinkTiming::Compressed();
    auto app = std::make_unique<CTalmarSetupApp>();
    // Null is returned when initialization fails or the main frame never gets exposed, and the
    // caller must check for it.
    if (!app->InitInstance(options)) return nullptr;
    if (!QTest::qWaitForWindowExposed(app->MainFrame())) return nullptr;
    // The program builds a form when it is first shown.
    if (forms == StartedForms::All) app->MainFrame()->EnsureFormViews();
    return app;
}

QWidget* Control(CMainFrame& frame, int formNumber, int number) {
    // dynamic_cast yields null for a form that is not a CFormView or is null, and FindControl may
    // yield null; both end in the same test failure.
    auto* form = dynamic_cast<CFormView*>(frame.Form(formNumber));
    QWidget* control = form != nullptr ? form->FindControl(number) : nullptr;
    if (control == nullptr) {
        // qFail records the failure without leaving this function, so null is still returned to
        // the caller.
        QTest::qFail(
            qPrintable(QStringLiteral("form %1 has no control %2").arg(formNumber).arg(number)),
            __FILE__, __LINE__);
    }
    return control;
}

QString TextOf(QWidget* control) {
    // The kinds are checked in this order; a widget of none of them gives an empty string.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    return {};
}

void TypeInto(QWidget* control, const QString& text) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(control);
    // An editable combo box is typed into through its line edit; for a non-editable one lineEdit()
    // is null, which fails below.
    if (auto* list = qobject_cast<QComboBox*>(control)) edit = list->lineEdit();
    if (edit == nullptr) {
        QTest::qFail("not a field one can type into", __FILE__, __LINE__);
        return;
    }
    // The click gives the field focus, Ctrl+A selects its whole content, and the typed text or
    // Delete replaces that selection, so the field ends holding exactly text.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        // keyClicks with an empty string would type nothing and leave the selected text in place,
        // hence Delete.
        QTest::keyClick(edit, Qt::Key_Delete);
    } else {
        QTest::keyClicks(edit, text);
    }
}

void Click(QWidget* control) {
    // A check box takes a click on its box or caption, not anywhere in a wider cell.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // initFrom copies the box's rectangle, state and direction, so the style places the
        // indicator where it paints it.
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator =
            box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, indicator.center());
        return;
    }
    QTest::mouseClick(control, Qt::LeftButton);
}

void ClickFormButton(CMainFrame& frame, int formNumber) {
    // A form number with no registration clicks nothing and fails nothing.
    if (const FormRegistration* form = FindForm(formNumber)) {
        QWidget* button = frame.ToolBar()->widgetForAction(frame.Command(form->command));
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

QString ShownTitle(const QWidget& window) {
    // E.g. the title "site.txt[*] - App" gives "site.txt* - App" while modified and "site.txt -
    // App" otherwise.
    QString title = window.windowTitle();
    return title.replace(QStringLiteral("[*]"),
                         window.isWindowModified() ? QStringLiteral("*") : QString());
}

void AnswerFileDialog(const QString& path, const std::function<void()>& action) {
    // The timer fires inside the nested event loop of the modal dialog that action opens, checking
    // every 10 ms; the lambda captures poll and path by reference, which holds because both live
    // until this function returns.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // Stopped first, so a later tick cannot answer this dialog again or answer a different
        // one.
        poll.stop();
        if (path.isEmpty()) {
            QMetaObject::invokeMethod(dialog, "reject");  // Cancel
            return;
        }
        dialog->selectFile(path);
        // What accept returns is read from the name field. Written there whole, the path no
        // longer hangs on the dialog's folder view, which is filled by a thread of its own and
        // cannot show a folder that does not exist.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name != nullptr) name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");  // what the dialog's button does
    });
    poll.start(10);
    action();
    // Stops the timer also when action never opened a file dialog, so it cannot answer a later
    // one.
    poll.stop();
}

QStringList ListItems(QWidget* control) {
    auto* list = qobject_cast<QComboBox*>(control);
    QStringList items;
    // A widget that is not a combo box yields an empty list.
    for (int i = 0; list != nullptr && i < list->count(); ++i) items << list->itemText(i);
    return items;
}

QString ItemToolTip(QWidget* control, const QString& item) {
    auto* list = qobject_cast<QComboBox*>(control);
    // findText returns -1 for an unknown item, whose item data is an invalid variant, giving an
    // empty string.
    return list->itemData(list->findText(item), Qt::ToolTipRole).toString();
}

void ClearProgramSettings() {
    // The names are set before the default-constructed QSettings, so that it opens the program's
    // own store.
    QCoreApplication::setOrganizationName(QString::fromLatin1(CTalmarSetupApp::OrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(CTalmarSetupApp::ApplicationName));
    QSettings().clear();
}

void UseHomeFolder(const QString& home) {
    // XDG_DATA_HOME is removed, so the data location falls back to its default under the new HOME.
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
}

bool GrabScreen(const QString& path) {
    QTest::qWait(400);  // the last paint reaches the display
    const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    // Only the path of a saved picture is printed, on standard output.
    if (saved) std::printf("%s\n", qPrintable(path));
    return saved;
}

}  // namespace brevant::test
