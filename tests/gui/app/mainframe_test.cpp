// The main window driven as a user drives it, without a logger: start-up, the toolbar and the
// menus, switching forms, the file commands and the question about unsaved changes.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <optional>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "app/aboutdlg.h"
#include "app/settingsfinder.h"
#include "apptestsupport.h"
#include "forms/formregistry.h"
#include "model/setupfile.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/temporaryfolder.h"

using namespace brevant;
using namespace brevant::test;

namespace {

// Registered after the nine forms: records what each document-wide update sees, and may change
// the model during one, so a test can tell what a form loaded before the update from what it
// loaded after it.
class RecordingView : public DocumentView {
public:
    // Holds a reference to the document, not a copy, so the model each update reads and writes is
    // the one the forms share; the document must outlive the view.
    explicit RecordingView(CTalmarSetupDoc& document) : document_(document) {}

    // The nine forms report 1 to 9, so 0 keeps this view apart from every form button and from the
    // registration order checked at start.
    int FormNumber() const override { return 0; }
    // Reports success and stores nothing, so this view adds nothing of its own to a save.
    bool Save() override { return true; }
    // Loads nothing, so whatever a form field shows after a switch came from that form's own load.
    void Load() override {}
    void OnInitialUpdate() override {}
    // Called once per document-wide update: the name is read before the APN is written, so
    // namesSeen shows what the update found and the APN shows whether the next form loaded after
    // it.
    void OnUpdate() override {
        // Reads the model at update time; if the form left had not saved before the update, this
        // would hold its old name.
        namesSeen.push_back(document_.Model().System.Name);
        if (apnToSet) document_.Model().Modem.APN = *apnToSet;
    }

    // One entry per OnUpdate call, in call order; tests clear it just before the step they
    // measure.
    std::vector<std::string> namesSeen;
    // Empty means the update leaves the model alone; set means each update overwrites the modem
    // APN with this value.
    std::optional<std::string> apnToSet;

private:
    // Not owned; the test removes the view from the document before the view goes out of scope.
    CTalmarSetupDoc& document_;
};

// A setup file whose station name is name, written as the program writes one.
QString WriteSetupFile(const std::filesystem::path& folder, const std::string& fileName,
                       const std::string& name) {
    // Starts from the configuration a New gives, so the written file differs from a fresh document
    // only in its station name.
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    model.System.Name = name;
    // For folder /tmp/x and "a.txt" this is /tmp/x/a.txt.
    const std::filesystem::path path = folder / fileName;
    // An empty string on failure makes the test's later open fail, rather than this helper.
    if (!SaveSetupFile(model, path.string())) return {};
    return QString::fromStdString(path.string());
}

// Reads the whole file for comparing before and after, or for searching for a saved value.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives an empty array, so a later contains() check fails instead
    // of the test stopping here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the four recent-file keys from this run's settings file, File1 first.
QStringList RecentFileSettings() {
    QSettings settings;
    QStringList files;
    // Keys 1 to 4 only: a fifth stored entry, if any, would not be returned.
    for (int i = 1; i <= 4; ++i) {
        // A missing key gives an empty string, so the list always has four entries and value(0) is
        // the newest file or empty.
        files.append(settings.value(QStringLiteral("Recent File List/File%1").arg(i)).toString());
    }
    return files;
}

// The File menu's items between "Print Setup..." and "Exit", as the menu shows them.
QList<QAction*> RecentFileArea(CMainFrame& frame) {
    // The first menu of the bar is File, as the menu-title check at start confirms.
    const QList<QAction*> items = frame.menuBar()->actions().first()->menu()->actions();
    QList<QAction*> area;
    // Set once the Print Setup item has passed; items before it are not part of the area.
    bool inside = false;
    for (QAction* item : items) {
        // Checked first, so neither Exit nor anything after it is taken.
        if (item->text() == QStringLiteral("E&xit")) break;
        // Separators are skipped, so the area holds only entries a user can pick.
        if (inside && !item->isSeparator()) area.append(item);
        // Tested after the append, so the Print Setup item itself is left out; if it is never
        // found the area stays empty.
        if (item->text() == QStringLiteral("P&rint Setup...")) inside = true;
    }
    return area;
}

// The texts as the menu shows them, mnemonic prefixes such as "&1 " included.
QStringList RecentFileMenuEntries(CMainFrame& frame) {
    QStringList texts;
    for (QAction* item : RecentFileArea(frame)) texts.append(item->text());
    return texts;
}

QAction* RecentFileMenuAction(CMainFrame& frame, int index) {
    // value() gives nullptr for an index past the end, so a test that asks too far fails on the
    // null action, not on a list access.
    return RecentFileArea(frame).value(index);
}

}  // namespace

// QtTest runs each private slot as a test, calls init before each one and initTestCase once before
// all of them.
class MainFrameTest : public QObject {
    Q_OBJECT

private slots:
    // Must run before any QSettings object is made, since QSettings picks its file location from
    // the environment.
    void initTestCase() {
        // The recent-file list goes to a settings file of this run, not the user's.
        QVERIFY(settingsHome_.isValid());
        // On Unix QSettings puts its per-user files under XDG_CONFIG_HOME; the start-up test
        // checks that the settings file lands in this temporary folder.
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
    }

    void init() {
        // Runs before every test function, so settings left by one test, such as the recent files,
        // are reset for the next.
        ClearProgramSettings();
    }

    void startShowsAnUntitledWindowWithNineFormButtons() {
        // Collects the message boxes the program raises; the start must raise none, as checked at
        // the end.
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // An untitled, unchanged document shows no asterisk. The size check that follows takes the
        // larger value per dimension: on a 1920x1080 available area 0.8 gives 1536x864, which
        // beats 1024x600 in both; on an 800x600 screen 640x480 loses to 1024x600.
        QCOMPARE(ShownTitle(frame), QStringLiteral("Untitled - BrevantSetup"));
        // 1024x600, or most of a larger screen.
        QCOMPARE(frame.size(), QSize(1024, 600).expandedTo(
                                   QGuiApplication::primaryScreen()->availableGeometry().size() *
                                   0.8));
        // The settings file lies in the folder set in initTestCase, under a folder and file named
        // after the program.
        QCOMPARE(QSettings().fileName(),
                 settingsHome_.filePath(QStringLiteral("BrevantSetup/BrevantSetup.conf")));

        // Captions and object names are collected in toolbar order, skipping separators and the
        // search box, which is a widget on the toolbar rather than a form button.
        QStringList captions;
        QStringList numbers;
        for (QAction* action : frame.ToolBar()->actions()) {
            if (action->isSeparator()) continue;
            if (frame.ToolBar()->widgetForAction(action) == frame.SearchBox()) continue;
            captions.append(action->text());
            // The object name holds the button's command number as text.
            numbers.append(action->objectName());
            // What a screen reader calls the button.
            QAccessibleInterface* button =
                QAccessible::queryAccessibleInterface(frame.ToolBar()->widgetForAction(action));
            // The name a screen reader announces must be the caption itself.
            QCOMPARE(button->text(QAccessible::Name), action->text());
        }
        // LiveView is last on the toolbar though its number, 32774, falls between Serial's and
        // Internal's: the numbers are not in ascending order, only in button order.
        QCOMPARE(captions, QStringList({"Analog", "Digital", "Serial", "Internal", "Output", "EWS",
                                        "System", "Modem", "LiveView"}));
        QCOMPARE(numbers, QStringList({"32771", "32772", "32773", "32775", "32776", "32777",
                                       "32778", "32779", "32774"}));

        // The Analog form is shown; all nine forms are registered in their order.
        QCOMPARE(frame.ActiveView()->FormNumber(), 1);
        // The first form is not only active but shown.
        QVERIFY(frame.Form(1)->isVisible());
        // Views() lists views in the order they were added, so this checks registration order as
        // well as count.
        std::vector<int> registered;
        for (DocumentView* view : app->Document()->Views())
            registered.push_back(view->FormNumber());
        QCOMPARE(registered, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

        // The menus: states, accelerators and prompts.
        QCOMPARE(frame.Command(57600)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // The same command carries Ctrl+N and the prompt for a new document.
        QCOMPARE(frame.Command(57600)->statusTip(), QStringLiteral("Create a new document"));
        QCOMPARE(frame.Command(57603)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
        // Prompt text of the exit command, shown in the status bar while the item is highlighted.
        QCOMPARE(frame.Command(57665)->statusTip(),
                 QStringLiteral("Quit the application; prompts to save documents"));
        // With no recent files the area holds a single placeholder entry.
        QCOMPARE(RecentFileMenuEntries(frame), QStringList{QStringLiteral("Recent File")});
        // The edit commands wait for a field's focus.
        for (int disabled : {57616, 57643, 57635, 57634, 57637}) {
            // The failing command number goes into the message, so a failure names which command
            // was enabled.
            QVERIFY2(!frame.Command(disabled)->isEnabled(), qPrintable(QString::number(disabled)));
        }
        // Menu titles keep their "&" mnemonic markers.
        QStringList menus;
        for (QAction* menu : frame.menuBar()->actions()) menus.append(menu->text());
        QCOMPARE(menus, QStringList({"&File", "&Edit", "&View", "&Logger", "&Help"}));

        // The status bar: the message pane, then the lock-key panes.
        QCOMPARE(frame.statusBar()->findChild<QLabel*>(QStringLiteral("Ready"))->text(),
                 QStringLiteral("Ready"));
        // The lock-key panes are found by object name; their text is not checked.
        for (const char* pane : {"CAP", "NUM", "SCRL"}) {
            QVERIFY(frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(pane)) != nullptr);
        }

        // View Toolbar hides the toolbar and takes the check mark away.
        frame.Command(59392)->trigger();
        // The toolbar hides at once and the command loses its check mark; no message box results.
        QVERIFY(!frame.ToolBar()->isVisible());
        QVERIFY(!frame.Command(59392)->isChecked());
        QVERIFY(boxes.Seen().empty());
    }

    // Which catalogue the SENSOR lists come from, after the start and after every New.
    void newSaysWhichSensorCatalogueItRead() {
        MessageBoxes boxes;
        // The catalogue goes in the program's folder under the temporary settings home, beside the
        // settings file.
        QVERIFY(QDir(settingsHome_.path()).mkpath(QStringLiteral("BrevantSetup")));
        const QString catalogue = settingsHome_.filePath(QStringLiteral("BrevantSetup/sensor.ini"));
        QFile file(catalogue);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two lines, so the start-up message counts 2 sensors.
        file.write("Rain;digital;count;0;0.2;0;0;1,2\nWind;digital;freq;0;1;0;0;3\n");
        file.close();

        // The catalogue must be on disk before the start, since the message is read straight after
        // it.
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // The message names the catalogue's full path and the number of sensors read from it.
        QCOMPARE(frame.statusBar()->currentMessage(),
                 QStringLiteral("Sensor catalogue: %1 (2 sensors)").arg(catalogue));
        // It covers the message pane, also once the forms made after the first frame are there.
        QTRY_VERIFY(frame.Form(9) != nullptr);
        // Lets pending events run, so the message pane's visibility reflects the state after all
        // forms were made.
        QCoreApplication::processEvents();
        // The temporary message hides the Ready pane beneath it.
        QVERIFY(!frame.statusBar()->findChild<QLabel*>(QStringLiteral("Ready"))->isVisible());

        // With the catalogue gone, the next New finds none and says so.
        QVERIFY(QFile::remove(catalogue));
        frame.Command(57600)->trigger();  // File New
        // The status message changes on New, not only at start, so the user sees the catalogue of
        // each new document.
        QCOMPARE(frame.statusBar()->currentMessage(),
                 QStringLiteral("No sensor catalogue found: the forms offer no sensors"));
        // Neither the found nor the missing catalogue raises a box.
        QVERIFY(boxes.Seen().empty());
    }

    // The test shows the order of a switch: the form left saves, then every view is updated, then
    // the form shown loads.
    void switchingSavesThenUpdatesEveryFormThenLoads() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // Made after the program starts, so it is added after the nine forms and its update runs
        // after theirs.
        RecordingView recorder(*app->Document());
        app->Document()->AddView(&recorder);

        // The Name field of form 7 is control 1526, as the model's System.Name check in another
        // test shows.
        ClickFormButton(frame, 7);
        QCOMPARE(frame.ActiveView()->FormNumber(), 7);
        TypeInto(Control(frame, 7, 1526), QStringLiteral("Station 9"));
        // Clears what start-up updates recorded, so only the next switch's updates are counted.
        recorder.namesSeen.clear();
        // The update will write this APN; if form 8 loaded before the update, its field would not
        // show it.
        recorder.apnToSet = "set.by.update";
        // One switch: save form 7, update all views, load form 8.
        ClickFormButton(frame, 8);

        // The update saw the name typed on the form left; the form shown was loaded after the
        // update (its own update hook loads nothing).
        QCOMPARE(recorder.namesSeen, std::vector<std::string>{"Station 9"});
        // Control 1063 on form 8 is the APN field; it shows the value the update wrote, so the
        // load came after the update.
        QCOMPARE(TextOf(Control(frame, 8, 1063)), QStringLiteral("set.by.update"));
        QCOMPARE(frame.ActiveView()->FormNumber(), 8);
        QVERIFY(frame.Form(8)->isVisible());
        // Only the form switched to is visible.
        QVERIFY(!frame.Form(7)->isVisible());

        // The button of the form shown only saves it.
        recorder.namesSeen.clear();
        // From here the update must leave the APN alone, or it would overwrite what is typed next.
        recorder.apnToSet.reset();
        TypeInto(Control(frame, 8, 1063), QStringLiteral("typed.apn"));
        // Clicking the button of the form already shown saves it without a switch.
        ClickFormButton(frame, 8);
        // The typed APN reached the model, and no update ran, so none could have put it there.
        QCOMPARE(app->Document()->Model().Modem.APN, std::string("typed.apn"));
        QVERIFY(recorder.namesSeen.empty());

        // The live view takes part in switching like any form.
        ClickFormButton(frame, 9);
        // Switching to the live view makes it the active, visible form like any other.
        QCOMPARE(frame.ActiveView()->FormNumber(), 9);
        QVERIFY(frame.Form(9)->isVisible());
        // Back to form 1, so the recorder can be removed with the forms in their start state.
        ClickFormButton(frame, 1);
        QCOMPARE(frame.ActiveView()->FormNumber(), 1);
        // Removed before recorder leaves scope, since the document keeps a pointer to it.
        app->Document()->RemoveView(&recorder);
        QVERIFY(boxes.Seen().empty());
    }

    // Name is typed before the interval and comes after it in the binding order: a save that
    // stored fields up to the rejected one would lose it, and one that went on would send or
    // save a configuration without the interval the user meant.
    void aRejectedFieldStopsWhatTheUserAskedFor_data() {
        // One row per action; the row name is the action text the test branches on.
        QTest::addColumn<QString>("action");
        // Eight actions; the two ending in ", Save" reach the save through the unsaved-changes
        // question.
        for (const char* action : {"switch", "send", "retrieve", "save", "save as", "new, Save",
                                   "close, Save", "compare with file"})
            QTest::newRow(action) << QString::fromLatin1(action);
    }
    // Each row types a valid name and then a non-integer interval, then attempts its action.
    void aRejectedFieldStopsWhatTheUserAskedFor() {
        QFETCH(QString, action);
        MessageBoxes boxes;
        // For the rows that go through the question, answering Save makes the save run and meet
        // the bad field.
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Save);
        TemporaryFolder folder("brevant-app-test");
        // Given to any file dialog the action opens; the file must still not exist afterwards.
        const QString path = QString::fromStdString((folder.path() / "lake.txt").string());
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        ClickFormButton(frame, 7);
        // Snapshot of the configuration before typing, to prove nothing typed reached it.
        const std::string before = app->Document()->ConfigurationText();
        TypeInto(Control(frame, 7, 1526), QStringLiteral("Lake North"));
        // "6o" has a letter o in place of a zero, so it is not an integer.
        TypeInto(Control(frame, 7, 1527), QStringLiteral("6o"));

        // Any file dialog opened while the lambda runs is answered with path; actions that open
        // none ignore it.
        AnswerFileDialog(path, [&] {
            // Exactly one branch matches each row's action.
            if (action == QLatin1String("switch")) ClickFormButton(frame, 8);
            if (action == QLatin1String("send")) Click(Control(frame, 7, 1502));
            if (action == QLatin1String("retrieve")) Click(Control(frame, 7, 1503));
            if (action == QLatin1String("save")) frame.Command(57603)->trigger();
            if (action == QLatin1String("save as")) frame.Command(57604)->trigger();
            if (action == QLatin1String("new, Save")) frame.Command(57600)->trigger();
            if (action == QLatin1String("close, Save")) frame.close();
            if (action == QLatin1String("compare with file"))
                frame.LoggerCommands().CompareWithFile(path);
        });

        // The two ", Save" rows first ask about unsaved changes, then report the field; the others
        // report only the field. For "new, Save" that is two boxes in that order.
        const QStringList expected =
            action.endsWith(QLatin1String(", Save"))
                ? QStringList{QStringLiteral("Save changes to Untitled?"),
                              QStringLiteral("Enter an integer.")}
                : QStringList{QStringLiteral("Enter an integer.")};
        QCOMPARE(boxes.Texts(), expected);
        // The last box's caption names the field that was rejected.
        QCOMPARE(boxes.Seen().back().caption, QStringLiteral("MeasInterval - BrevantSetup"));
        // The window stayed open, nothing was sent or retrieved, no file was written and the form
        // was not left.
        QVERIFY(frame.isVisible());
        QVERIFY(!app->Document()->Runner().Running());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(frame.ActiveView()->FormNumber(), 7);
        // The name, typed before the bad field, did not reach the model either.
        QCOMPARE(app->Document()->ConfigurationText(), before);
        // The user stays where the fault is, and nothing typed is lost.
        auto* interval = qobject_cast<QLineEdit*>(Control(frame, 7, 1527));
        // Focus returns to the rejected field with its text selected, ready for the user to
        // retype.
        QCOMPARE(QApplication::focusWidget(), interval);
        QCOMPARE(interval->selectedText(), QStringLiteral("6o"));
        // The name typed earlier is still on the form, not reloaded from the model.
        QCOMPARE(TextOf(Control(frame, 7, 1526)), QStringLiteral("Lake North"));
        // The document counts as changed even though nothing reached the model.
        QCOMPARE(ShownTitle(frame), QStringLiteral("Untitled* - BrevantSetup"));

        // Mended, the same action goes through with both fields.
        TypeInto(interval, QStringLiteral("60"));
        // With the interval now an integer, a switch stores both fields.
        ClickFormButton(frame, 8);
        QCOMPARE(app->Document()->Model().System.Name, std::string("Lake North"));
        QCOMPARE(app->Document()->Model().System.MeasInterval, 60);
    }

    // A number beyond its field is stored at the limit, and the user is shown so.
    void aNumberBeyondItsFieldIsLimitedVisibly() {
        // Expects no box: the value is corrected and reported in the status bar instead.
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        ClickFormButton(frame, 7);
        // 99999999999 is larger than the largest 32-bit signed integer, 2147483647.
        TypeInto(Control(frame, 7, 1527), QStringLiteral("99999999999"));
        ClickFormButton(frame, 8);
        // A limited value is not an error, so no box is raised and the switch goes on.
        QVERIFY(boxes.Texts().isEmpty());
        // Stored at the limit rather than rejected or wrapped.
        QCOMPARE(app->Document()->Model().System.MeasInterval, 2147483647);
        QCOMPARE(frame.statusBar()->currentMessage(),
                 QStringLiteral("MeasInterval was limited to 2147483647, the largest value it "
                                "can hold."));
        // The field is rewritten to the stored value, so what the user sees matches the model.
        QCOMPARE(TextOf(Control(frame, 7, 1527)), QStringLiteral("2147483647"));
    }

    // Settings of an earlier version are taken over once; the window's size, its status bar
    // and the port last used come back at the next start.
    void theWindowAndThePortAreRememberedAndOldSettingsTakenOver() {
        // Settings under the earlier organisation name; the program is expected to copy them over
        // at its first start.
        QSettings old(QString::fromLatin1(CTalmarSetupApp::OldOrganizationName),
                      QString::fromLatin1(CTalmarSetupApp::ApplicationName));
        old.setValue(QStringLiteral("Logger/Port"), QStringLiteral("COM42"));
        old.setValue(QStringLiteral("Logger/BaudRate"), QStringLiteral("19200"));
        // Written to disk before the program starts, since it reads them through its own QSettings
        // object.
        old.sync();
        // Clears the old settings when the test ends, also when a check returns early, so they do
        // not reach other tests.
        const auto forget = qScopeGuard([&] {
            old.clear();
            old.sync();
        });
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame* frame = app->MainFrame();
        // On form 1, control 1103 shows the port and 1105 the baud rate taken from the old
        // settings.
        QCOMPARE(TextOf(Control(*frame, 1, 1103)), QStringLiteral("COM42"));
        QCOMPARE(TextOf(Control(*frame, 1, 1105)), QStringLiteral("19200"));
        TypeInto(Control(*frame, 1, 1103), QStringLiteral("COM7"));
        // Window size and status-bar state are changed so the restart can show them remembered.
        frame->resize(700, 500);
        frame->statusBar()->hide();
        ClickFormButton(*frame, 2);  // the port reaches the configuration
        // close() must return true, so no question stops it; then the program is destroyed before
        // the next start.
        QVERIFY(frame->close());
        app.reset();

        // If the old settings were taken over again, the port would now read COM43 instead of
        // COM7.
        old.setValue(QStringLiteral("Logger/Port"), QStringLiteral("COM43"));  // taken once only
        old.sync();
        app = StartProgram();
        QVERIFY(app);
        frame = app->MainFrame();
        // Size, hidden status bar and port come back from this run's settings, not from the old
        // ones.
        QCOMPARE(frame->size(), QSize(700, 500));
        QVERIFY(!frame->statusBar()->isVisible());
        QCOMPARE(TextOf(Control(*frame, 1, 1103)), QStringLiteral("COM7"));
        QVERIFY(boxes.Seen().empty());
    }

    // The window must be active, or QTest key clicks do not reach its shortcuts.
    void theKeyboardReachesTheFormsAndTheEditCommandsActOnTheField() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Out of order and covering the first and last forms, so no switch depends on the one
        // before.
        for (int form : {9, 1, 5, 8, 7}) {
            // Qt::Key_0 to Qt::Key_9 are consecutive codes, so Key_0 + 9 is Key_9: Ctrl+9 shows
            // form 9.
            QTest::keyClick(&frame, Qt::Key(Qt::Key_0 + form), Qt::ControlModifier);
            QCOMPARE(frame.ActiveView()->FormNumber(), form);
        }

        // Edit > Copy and Paste act on the field with the focus.
        auto* name = qobject_cast<QLineEdit*>(Control(frame, 7, 1526));
        // A second field on the same form, used as paste target.
        auto* other = qobject_cast<QLineEdit*>(Control(frame, 7, 1527));  // MeasInterval
        TypeInto(name, QStringLiteral("Weir 3"));
        // The copy acts on the selection of the field with focus.
        name->selectAll();
        frame.Command(57634)->trigger();  // Copy
        other->setFocus();
        // Selecting all makes the paste replace the interval's text rather than insert into it.
        other->selectAll();
        frame.Command(57637)->trigger();  // Paste
        QCOMPARE(other->text(), QStringLiteral("Weir 3"));
        // Undo acts on the same field and takes the paste back.
        frame.Command(57643)->trigger();  // Undo
        QVERIFY(other->text() != QStringLiteral("Weir 3"));

        // The shortcut list appears in one message box as an HTML table.
        frame.Command(HelpKeyboardShortcutsCommand)->trigger();
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        const QString list = boxes.Seen()[0].text;
        for (const char* row :
             {"<td>Ctrl+1</td><td>Show form Analog</td>", "<td>Ctrl+9</td><td>Show form LiveView</td>",
              "<td>Ctrl+R</td><td>Logger \u203A Retrieve</td>",
              "<td>F9</td><td>Logger \u203A Send</td>", "<td>Ctrl+S</td><td>File \u203A Save</td>",
              "<td>Ctrl+C, Ctrl+Ins</td><td>Edit \u203A Copy</td>"}) {
            // Each row pairs the keys with the command's menu path; the whole list is printed on
            // failure.
            QVERIFY2(list.contains(QString::fromUtf8(row)), qPrintable(list));
        }
    }

    // Round trip: Save As writes the typed name, New discards a later change, and opening the file
    // brings the saved name back.
    void saveAsThenOpenBringsTheValuesBack() {
        MessageBoxes boxes;
        // New after the second change is answered Discard, so the changed name is not saved.
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        TemporaryFolder folder("brevant-app-test");
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        ClickFormButton(frame, 7);
        TypeInto(Control(frame, 7, 1526), QStringLiteral("North Dam"));

        // Typed without its extension, as users do: the dialog adds ".txt".
        const QString typed = QString::fromStdString((folder.path() / "north").string());
        // The path expected on disk once the dialog has added the extension.
        const QString path = typed + QStringLiteral(".txt");
        // The dialog is answered with the name lacking ".txt"; the file appears under the full
        // path.
        AnswerFileDialog(typed, [&] { frame.Command(57604)->trigger(); });
        QVERIFY(QFile::exists(path));
        QVERIFY(FileBytes(path).contains("North Dam"));
        // The title now shows only the file name, with no asterisk.
        QCOMPARE(ShownTitle(frame), QStringLiteral("north.txt - BrevantSetup"));
        // The saved file becomes the newest recent file.
        QCOMPARE(RecentFileSettings().value(0), path);

        TypeInto(Control(frame, 7, 1526), QStringLiteral("Changed"));
        frame.Command(57600)->trigger();
        // The question names the current file, not Untitled.
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("Save changes to north.txt?")});
        QCOMPARE(ShownTitle(frame), QStringLiteral("Untitled - BrevantSetup"));
        // After Discard, the new document shows its defaults, not the discarded change.
        QVERIFY(TextOf(Control(frame, 7, 1526)) != QStringLiteral("Changed"));

        // Cleared so only boxes raised by the open count.
        boxes.Clear();
        // The file dialog is answered with the saved path; the checks that follow show it was
        // opened.
        AnswerFileDialog(path, [&] { frame.Command(57601)->trigger(); });
        QCOMPARE(TextOf(Control(frame, 7, 1526)), QStringLiteral("North Dam"));
        QCOMPARE(ShownTitle(frame), QStringLiteral("north.txt - BrevantSetup"));
        // Opening a file the program wrote raises no box.
        QVERIFY(boxes.Seen().empty());
    }

    void fileThatCannotBeOpenedOrSavedIsReported() {
        MessageBoxes boxes;
        TemporaryFolder folder("brevant-app-test");
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        const QString missing = QString::fromStdString((folder.path() / "missing.txt").string());
        // Opening a file that does not exist returns false and leaves the document as it was.
        QVERIFY(!frame.OpenDocumentFile(missing));
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        // The box starts with a fixed sentence; the rest, not checked here, may carry the reason.
        QVERIFY(boxes.Seen()[0].text.startsWith(QStringLiteral("Failed to open document.")));
        QCOMPARE(ShownTitle(frame), QStringLiteral("Untitled - BrevantSetup"));

        boxes.Clear();
        // The folder "gone" does not exist, so writing the file must fail.
        const QString noFolder =
            QString::fromStdString((folder.path() / "gone" / "station.txt").string());
        AnswerFileDialog(noFolder, [&] { frame.Command(57604)->trigger(); });
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QVERIFY(boxes.Seen()[0].text.startsWith(QStringLiteral("Failed to save document.")));
        // A failed save leaves the document untitled.
        QCOMPARE(ShownTitle(frame), QStringLiteral("Untitled - BrevantSetup"));
    }

    // A FIFO would block the program before its window shows, and Save would put a regular
    // file in its place.
    void neitherAFifoNorADeviceIsOpenedOrSavedOver() {
        MessageBoxes boxes;
        TemporaryFolder folder("brevant-app-test");
        const std::string fifo = (folder.path() / "fifo.txt").string();
        // A named pipe readable and writable by the owner only; the test cannot go on if it is not
        // made.
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // The open is refused and reported, without reading from the pipe.
        QVERIFY(!frame.OpenDocumentFile(QString::fromStdString(fifo)));
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY(boxes.Texts()[0].contains(QStringLiteral("not a regular file")));

        // What Save As does with the name the file dialog gives (the dialog itself questions a
        // FIFO in a box of its own).
        const FileResult saved = app->Document()->OnSaveDocument(fifo);
        QVERIFY(!saved);
        QVERIFY2(saved.message.find("not a regular file") != std::string::npos,
                 saved.message.c_str());
        // Zero-initialised, so a failed stat cannot leave the mode check reading garbage.
        struct stat info {};
        QCOMPARE(stat(fifo.c_str(), &info), 0);
        // The pipe is still a pipe: the refused save put no regular file in its place.
        QVERIFY(S_ISFIFO(info.st_mode));
    }

    void aWriteProtectedFileIsReplacedOnlyWhenTheUserSaysSo() {
        TemporaryFolder folder("brevant-app-test");
        const QString path = WriteSetupFile(folder.path(), "kept.txt", "Protected");
        // Read rights only, for owner and group, so the file is write-protected.
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // The original bytes, to compare after each round.
        const QByteArray before = FileBytes(path);
        // No runs first, while the file is still the original; Yes then replaces it. Each round
        // starts its own program and collects its own boxes.
        for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
            MessageBoxes boxes;
            boxes.Answer(QStringLiteral("write-protected"), answer);
            // The Texts check below shows that only the write-protected question came up during
            // Save As.
            boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
            auto app = StartProgram();
            QVERIFY(app);
            CMainFrame& frame = *app->MainFrame();
            AnswerFileDialog(path, [&] { frame.Command(57604)->trigger(); });
            // The question names the full path of the file.
            QCOMPARE(boxes.Texts(),
                     QStringList{path + QStringLiteral(" is write-protected. Replace it all the "
                                                       "same?")});
            // The file stays as it was only when the answer was No.
            QCOMPARE(FileBytes(path) == before, answer == QMessageBox::No);
        }
    }

    // Every setting a file does not name is sent with its default: a file the program would
    // not have written is told, and not sent unasked.
    void aFileWithFindingsIsShownOnceAndNotSentUnasked_data() {
        // Each row gives the bytes of a file and the start of the box expected when that file is
        // sent.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("atSend");
        // Only the first line ends in CR LF; the others end in a bare LF.
        QTest::newRow("lines that lost their CR")
            << QByteArray("Name Lake North\r\nMeasInterval 60\nModemPIN 1234\n")
            << QStringLiteral("Some lines of odd.txt were not read as written:");
        // A name with non-ASCII UTF-8 bytes.
        QTest::newRow("letters the logger cannot store")
            << QByteArray("Name Gr\xc3\xbc\xc3\x9f" "e\r\n")
            << QStringLiteral("Some lines of odd.txt were not read as written:");
        // Text with no setting names: opening reports findings, and sending refuses outright.
        QTest::newRow("prose")
            << QByteArray("Dear team,\r\nplease find attached.\r\n")
            << QStringLiteral("odd.txt sets no setting of the logger: it is not a setup file. "
                              "Nothing was sent.");
    }
    // Opening shows the findings once; sending then either asks or refuses, and nothing starts.
    void aFileWithFindingsIsShownOnceAndNotSentUnasked() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, atSend);
        MessageBoxes boxes;
        // Answers the send question with No, so nothing is sent.
        boxes.Answer(QStringLiteral("Send it anyway?"), QMessageBox::No);
        TemporaryFolder folder("brevant-app-test");
        const QString path = QString::fromStdString((folder.path() / "odd.txt").string());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // The file opens despite its findings.
        QVERIFY(frame.OpenDocumentFile(path));
        QCOMPARE(boxes.Texts().size(), 1);
        // One box at open, the same heading for all three rows, followed by a line that names the
        // file.
        QVERIFY2(boxes.Texts()[0].startsWith(
                     QStringLiteral("Some lines of odd.txt were not read as written:\n\nodd.txt:")),
                 qPrintable(boxes.Texts()[0]));

        boxes.Clear();
        // Send is control 1502 on form 7.
        ClickFormButton(frame, 7);
        Click(Control(frame, 7, 1502));
        // The send raises one box: the question for the first two rows, the refusal for prose.
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts()[0].startsWith(atSend), qPrintable(boxes.Texts()[0]));
        QVERIFY(!app->Document()->Runner().Running());
        // Runs pending events, so a failure of a started send would have shown its box by now.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.Texts().size(), 1);  // nothing started, so nothing failed
    }

    // Six rows: New or Close, crossed with each of the three answers.
    void unsavedChangesAreOfferedForSaving_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QString>("nameInFile");
        // goesOn says whether the action finished; nameInFile is the station name the file must
        // hold afterwards. Only Save writes "Edited".
        QTest::newRow("New, Cancel") << false << int(QMessageBox::Cancel) << false << "Original";
        QTest::newRow("New, Discard") << false << int(QMessageBox::Discard) << true << "Original";
        QTest::newRow("New, Save") << false << int(QMessageBox::Save) << true << "Edited";
        QTest::newRow("Close, Cancel") << true << int(QMessageBox::Cancel) << false << "Original";
        QTest::newRow("Close, Discard") << true << int(QMessageBox::Discard) << true << "Original";
        QTest::newRow("Close, Save") << true << int(QMessageBox::Save) << true << "Edited";
    }

    // Opens a file, changes its name on form 7, then asks New or Close and answers the save
    // question.
    void unsavedChangesAreOfferedForSaving() {
        QFETCH(bool, byClosing);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(QString, nameInFile);
        TemporaryFolder folder("brevant-app-test");
        const QString path = WriteSetupFile(folder.path(), "station.txt", "Original");
        MessageBoxes boxes;
        // The answer is stored as int in the data table and turned back into a button here.
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::StandardButton(answer));
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // The title then names station.txt, which the question must name too.
        QVERIFY(frame.OpenDocumentFile(path));
        ClickFormButton(frame, 7);
        TypeInto(Control(frame, 7, 1526), QStringLiteral("Edited"));

        if (byClosing) {
            // close() returns false when the user cancels, and the window stays visible.
            QCOMPARE(frame.close(), goesOn);
            QCOMPARE(frame.isVisible(), !goesOn);
        } else {
            // By its accelerator, as a user would.
            frame.activateWindow();
            // The window must be active for the Ctrl+N key click to reach it.
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
            // Cancel keeps the changed document, so the title still has its asterisk.
            QCOMPARE(ShownTitle(frame), goesOn ? QStringLiteral("Untitled - BrevantSetup")
                                                 : QStringLiteral("station.txt* - BrevantSetup"));
            // The edited name stays on the form only when New was cancelled.
            QCOMPARE(TextOf(Control(frame, 7, 1526)) == QStringLiteral("Edited"), !goesOn);
        }
        // Exactly one question, with the three buttons Save, Discard and Cancel.
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QCOMPARE(boxes.Seen()[0].text, QStringLiteral("Save changes to station.txt?"));
        QCOMPARE(boxes.Seen()[0].buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // The file holds the edited name only after Save.
        QVERIFY(FileBytes(path).contains(nameInFile.toLatin1()));
    }

    // Loading and saving every form, without typing, must not mark the document as changed.
    void nothingIsAskedWhenNothingChanged() {
        MessageBoxes boxes;
        TemporaryFolder folder("brevant-app-test");
        const QString path = WriteSetupFile(folder.path(), "station.txt", "Quiet Creek");
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // Every form loaded and saved again, the live view included, changes nothing.
        for (const FormRegistration& form : FormRegistry) ClickFormButton(frame, form.number);
        // New on an unchanged document raises no question.
        frame.Command(57600)->trigger();
        QVERIFY(frame.OpenDocumentFile(path));
        for (const FormRegistration& form : FormRegistry) ClickFormButton(frame, form.number);
        // close() succeeds without the unsaved-changes question.
        QVERIFY(frame.close());
        QVERIFY(boxes.Seen().empty());
    }

    // Five files opened in order a to e; the list keeps the four newest.
    void recentFileListKeepsTheFourNewest() {
        MessageBoxes boxes;
        TemporaryFolder folder("brevant-app-test");
        QStringList paths;
        // Each file's station name is its letter.
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            paths.append(WriteSetupFile(folder.path(), std::string(name) + ".txt", name));
        }
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        for (const QString& path : paths) QVERIFY(frame.OpenDocumentFile(path));

        // After a to e the settings hold e, d, c, b; a has dropped off.
        QCOMPARE(RecentFileSettings(), QStringList({paths[4], paths[3], paths[2], paths[1]}));
        const QStringList entries = RecentFileMenuEntries(frame);
        // Menu entries are numbered from 1 in the same order, each followed by the full path.
        QCOMPARE(entries, QStringList({"&1 " + paths[4], "&2 " + paths[3], "&3 " + paths[2],
                                       "&4 " + paths[1]}));

        // The entry at index 2 is c; opening it moves c to the top, giving c, e, d, b.
        RecentFileMenuAction(frame, 2)->trigger();
        QCOMPARE(ShownTitle(frame), QStringLiteral("c.txt - BrevantSetup"));
        QCOMPARE(RecentFileSettings().value(0), paths[2]);
        QCOMPARE(RecentFileMenuEntries(frame).value(0), "&1 " + paths[2]);

        // A file that has gone is reported and leaves the list.
        QVERIFY(QFile::remove(paths[2]));
        // Index 0 is now c; its open fails and is reported.
        RecentFileMenuAction(frame, 0)->trigger();
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QVERIFY(boxes.Seen()[0].text.startsWith(QStringLiteral("Failed to open document.")));
        // The failed file leaves both the settings and the menu, so three entries remain.
        QVERIFY(!RecentFileSettings().contains(paths[2]));
        QCOMPARE(RecentFileMenuEntries(frame).size(), 3);
    }

    void setupFileOnTheCommandLineIsOpenedAtStart() {
        MessageBoxes boxes;
        TemporaryFolder folder("brevant-app-test");
        const QString path = WriteSetupFile(folder.path(), "weir.txt", "From Command Line");
        // The path is passed as the only command-line argument.
        auto app = StartProgram({path});
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        QCOMPARE(ShownTitle(frame), QStringLiteral("weir.txt - BrevantSetup"));
        // Nine views: the nine forms and nothing else.
        QCOMPARE(app->Document()->Views().size(), std::size_t(9));
        ClickFormButton(frame, 7);
        // Form 7 shows the name read from the file.
        QCOMPARE(TextOf(Control(frame, 7, 1526)), QStringLiteral("From Command Line"));
        QVERIFY(boxes.Seen().empty());

        // A file that cannot be opened ends the start-up, with the reason.
        CTalmarSetupApp failing;
        // InitInstance returns false when the file named on the command line cannot be opened.
        QVERIFY(!failing.InitInstance({path + QStringLiteral(".missing")}));
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QVERIFY(boxes.Seen()[0].text.startsWith(QStringLiteral("Failed to open document.")));
    }

    // Each row gives the arguments after the program name, the expected result, and for Start the
    // file and demo flag.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("demo");
        using R = CommandLineResult;
        QTest::newRow("nothing") << QStringList{} << int(R::Start) << "" << false;
        QTest::newRow("file") << QStringList{"a.txt"} << int(R::Start) << "a.txt" << false;
        QTest::newRow("demo and file")
            << QStringList{"--demo", "a.txt"} << int(R::Start) << "a.txt" << true;
        // Two files are an error: only one setup file can be opened.
        QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << int(R::Error) << "" << false;
        // An option close to a known one is still unknown.
        QTest::newRow("unknown option") << QStringList{"--demon"} << int(R::Error) << "" << false;
        QTest::newRow("help") << QStringList{"--help"} << int(R::Help) << "" << false;
        QTest::newRow("version") << QStringList{"--version"} << int(R::Version) << "" << false;
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, result);
        QFETCH(QString, file);
        QFETCH(bool, demo);
        StartOptions options;
        QString message;
        // The first argument is the program's name, as in argv, so it is put in front.
        arguments.prepend(QStringLiteral("brevantsetup"));
        // The result is compared as int, the type the data column holds.
        QCOMPARE(int(ParseCommandLine(arguments, options, message)), result);
        if (result != int(CommandLineResult::Start)) {
            // Every result other than Start comes with a message for the user; the options are not
            // checked then.
            QVERIFY(!message.isEmpty());
            return;
        }
        QCOMPARE(options.setupFile, file);
        // Both the file and the demo flag reach the options only when the result is Start.
        QCOMPARE(options.demo, demo);
    }

    void aboutBoxShowsNameAndVersion() {
        auto app = StartProgram();
        QVERIFY(app);
        QString title;
        QStringList texts;
        // Queued before the trigger, because the about box runs modally and the trigger returns
        // only when it closes; the timer fires inside its event loop.
        QTimer::singleShot(0, [&] {
            QWidget* about = QApplication::activeModalWidget();
            // With no modal window the lambda does nothing, and the empty title fails the check.
            if (about == nullptr) return;
            title = about->windowTitle();
            // Every label's text is collected, so the version line can be found wherever it sits.
            for (QLabel* label : about->findChildren<QLabel*>()) texts.append(label->text());
            // Closing the box lets the trigger return.
            about->close();
        });
        // Blocks until the box closes.
        app->MainFrame()->Command(57664)->trigger();
        QCOMPARE(title, QStringLiteral("About BrevantSetup"));
        QVERIFY(texts.contains(QStringLiteral("BrevantSetup, Version 1.10")));
    }

    // The field's own Ctrl+A, Ctrl+C and Ctrl+V act on its text, not the frame's commands.
    void editShortcutsStayWithTheFields() {
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        ClickFormButton(frame, 7);
        QWidget* name = Control(frame, 7, 1526);
        TypeInto(name, QStringLiteral("abc"));
        // Selects all of "abc".
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(name, Qt::Key_C, Qt::ControlModifier);
        // End clears the selection and puts the cursor after the text.
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // "abc" copied and pasted at the end gives "abcabc".
        QCOMPARE(TextOf(name), QStringLiteral("abcabc"));
    }

private:
    // Lives as long as the test object, so the settings of all tests stay in one temporary folder
    // that is removed with it.
    QTemporaryDir settingsHome_;
};

BREVANT_QTEST(MainFrameTest);
#include "mainframe_test.moc"
