// Traps a careful technician walked into, closed: shortcuts that edited the field in focus, a
// Send without a question, a Retrieve that replaced unsaved edits and kept the file's name, a
// backup that could be saved over, the change marks after a verified send, and the smaller
// ones (the Edit menu by keyboard, a port change that looked like an unsaved edit, a window
// larger than the screen, a status line under the panes, a question left open by an end).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "app/elidingstatusbar.h"
#include "app/loggercommands.h"
#include "apptestsupport.h"
#include "forms/formview.h"
#include "model/backups.h"
#include "model/setupfile.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"
#include "ui/messagebox.h"

using namespace brevant;
using namespace brevant::test;

namespace {

constexpr int Timeout = 30000;  // ms; generous for sanitizer builds
constexpr int SystemForm = 7;
constexpr int ModemForm = 8;
constexpr int NameField = 1526;
constexpr int ApnField = 1063;
constexpr int ModemSend = 1517;
constexpr int ModemRetrieve = 1518;
constexpr int PortList = 1103;
constexpr int SetSystemTimeBox = 1107;
// The edit commands act on the focused field by design: their keys are the field's own.
const std::set<QString> FieldCommands = {QStringLiteral("57643"), QStringLiteral("57635"),
                                         QStringLiteral("57634"), QStringLiteral("57637")};

// Takes every shortcut an action receives and keeps its command from running: the test sees
// which command a key reached without opening its dialogs.
class ShortcutCatcher : public QObject {
public:
    QStringList reached;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        reached << watched->objectName();
        return true;
    }
};

}  // namespace

class TrapsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toLocal8Bit());
    }

    void init() {
        logger_.emplace();
        logger_->Start();
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);
    }

    void cleanup() {
        app_.reset();
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
        QSettings(CTalmarSetupApp::OrganizationName, CTalmarSetupApp::ApplicationName).clear();
        QCOMPARE(BusyFlags.load(), 0u);
    }

    // Every key the program binds, pressed in a text field, a drop-down list's field and a
    // check box: the field keeps its text and the key reaches its command.
    void everyShortcutReachesItsCommandAndNeverEditsTheField() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        ShortcutCatcher catcher;
        std::vector<std::pair<QAction*, QKeySequence>> keys;
        for (QAction* action : frame.findChildren<QAction*>()) {
            if (FieldCommands.count(action->objectName()) != 0) continue;
            for (const QKeySequence& key : action->shortcuts()) keys.emplace_back(action, key);
            action->installEventFilter(&catcher);
        }
        QVERIFY(keys.size() >= 15);
        const QKeySequence send = frame.Command(LoggerSendCommand)->shortcut();
        QVERIFY(!send.isEmpty());
        for (QWidget* field :
             {Control(frame, ModemForm, ApnField), Control(frame, ModemForm, PortList),
              Control(frame, ModemForm, SetSystemTimeBox)}) {
            for (const auto& [action, key] : keys) {
                if (!action->isEnabled()) continue;
                ClickFormButton(frame, ModemForm);
                if (qobject_cast<QCheckBox*>(field) == nullptr)
                    TypeInto(field, QStringLiteral("my.apn"));
                // The key goes where the user's keys go: the field's own editor.
                QWidget* target = field;
                if (auto* list = qobject_cast<QComboBox*>(field)) target = list->lineEdit();
                target->setFocus();
                const QString before = TextOf(field);
                catcher.reached.clear();
                QTest::keySequence(target, key);
                const QString what = QStringLiteral("%1 in %2")
                                         .arg(key.toString(), field->metaObject()->className());
                QVERIFY2(TextOf(field) == before,
                         qPrintable(what + QStringLiteral(": ") + TextOf(field)));
                QVERIFY2(catcher.reached.contains(action->objectName()), qPrintable(what));
            }
        }
        QVERIFY(boxes.Seen().empty());
    }

    // A key a field claims for itself where it runs (Linux's text fields delete their line at
    // Ctrl+U) still reaches the program's command when the program binds it. Here the field
    // claims Ctrl+A (select all), as on every system.
    void aKeyTheFieldClaimsStillReachesTheProgramsCommand() {
        MessageBoxes boxes;
        CMainFrame& again = Start();
        // Retrieve also on Ctrl+A.
        again.Command(LoggerRetrieveCommand)
            ->setShortcuts({again.Command(LoggerRetrieveCommand)->shortcut(),
                            QKeySequence(Qt::CTRL | Qt::Key_A)});
        ShortcutCatcher catcher;
        again.Command(LoggerRetrieveCommand)->installEventFilter(&catcher);
        ClickFormButton(again, ModemForm);
        auto* apn = qobject_cast<QLineEdit*>(Control(again, ModemForm, ApnField));
        TypeInto(apn, QStringLiteral("my.apn"));
        apn->setFocus();
        QTest::keySequence(apn, QKeySequence(Qt::CTRL | Qt::Key_A));
        QCOMPARE(apn->text(), QStringLiteral("my.apn"));
        QVERIFY2(catcher.reached.contains(QString::number(LoggerRetrieveCommand)),
                 qPrintable(catcher.reached.join(QLatin1Char('|'))));
        // An ordinary field key stays the field's.
        QTest::keySequence(apn, QKeySequence(Qt::Key_Backspace));
        QCOMPARE(apn->text(), QStringLiteral("my.ap"));
    }

    // Send asks once for each document before it writes to the logger; Don't ask again is kept.
    void sendAsksOnceForEachDocumentAndDontAskAgainIsKept() {
        CMainFrame* frame = nullptr;
        {
            MessageBoxes boxes;
            boxes.SeeStartQuestions();
            boxes.Answer(SendQuestionText, QMessageBox::Cancel);
            frame = &Start();
            frame->Command(BackupBeforeSendCommand)->setChecked(false);
            frame->Command(VerifyAfterSendCommand)->setChecked(false);
            Click(Control(*frame, ModemForm, ModemSend));
            QCOMPARE(boxes.Texts().size(), 1);
            QVERIFY2(boxes.Texts()[0].startsWith(
                         QStringLiteral("Send Untitled to the logger on COM250?")),
                     qPrintable(boxes.Texts()[0]));
            QVERIFY(!app_->Document()->Runner().Running());
            QVERIFY(!LoggerReceived("Service\r"));
        }
        {
            MessageBoxes boxes;
            boxes.SeeStartQuestions();
            SetCheckBoxHook(
                [](const QString& text) { return text == QStringLiteral("Don't ask again"); });
            boxes.Answer(SendQuestionText, QMessageBox::Yes);
            Click(Control(*frame, ModemForm, ModemSend));
            QTRY_VERIFY_WITH_TIMEOUT(
                !app_->Document()->Runner().Running() && LoggerReceived("SaveConfig\r"), Timeout);
            // The question, then the send's verdict.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts().size(), 2, Timeout);
            QVERIFY(boxes.Texts()[0].contains(SendQuestionText));
            SetCheckBoxHook({});
            // Not again for this document, nor, as the user said, for the next one.
            boxes.Clear();
            QVERIFY(frame->NewDocument());
            SelectLogger(*frame);
            Click(Control(*frame, ModemForm, ModemSend));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts().size(), 1, Timeout);
            QVERIFY(!boxes.Texts()[0].contains(SendQuestionText));
        }
    }

    // Unsaved edits are asked about before a retrieval replaces them; what the logger sent is
    // untitled, so Save never puts it over the file that was open.
    void retrieveAsksAboutUnsavedEditsAndLeavesTheFileAlone() {
        const QString path = home_.filePath(QStringLiteral("station.txt"));
        CMainFrame* frame = nullptr;
        QByteArray fileBefore;
        {
            MessageBoxes boxes;
            boxes.SeeStartQuestions();
            boxes.Answer(ReplaceQuestionText, QMessageBox::Cancel);
            frame = &Start();
            QVERIFY(frame->OpenDocumentFile(WriteStation(path)));
            fileBefore = FileBytes(path);
            SelectLogger(*frame);
            TypeInto(Control(*frame, ModemForm, ApnField), QStringLiteral("my.apn"));
            Click(Control(*frame, ModemForm, ModemRetrieve));
            QCOMPARE(boxes.Texts(),
                     QStringList{QStringLiteral("Retrieve replaces this configuration with the "
                                                "logger's. Save changes to station.txt first?")});
            QVERIFY(!app_->Document()->Runner().Running());
            QCOMPARE(TextOf(Control(*frame, ModemForm, ApnField)), QStringLiteral("my.apn"));
        }
        MessageBoxes boxes;
        boxes.SeeStartQuestions();
        boxes.Answer(ReplaceQuestionText, QMessageBox::Discard);
        Click(Control(*frame, ModemForm, ModemRetrieve));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running() &&
                                     TextOf(Control(*frame, ModemForm, ApnField)) ==
                                         QString::fromStdString(logger_->Configuration().Modem.APN),
                                 Timeout);
        const QString title = QString::fromStdString(app_->Document()->Title());
        QVERIFY2(
            title.startsWith(QStringLiteral("Retrieved from logger %1 at ")
                                 .arg(QString::fromStdString(logger_->Configuration().System.SN))),
            qPrintable(title));
        QVERIFY(app_->Document()->PathName().empty());
        // Ctrl+S asks where the logger's configuration goes; cancelled, nothing is written.
        AnswerFileDialog(QString(), [&] { QTest::keySequence(frame, QKeySequence::Save); });
        QCOMPARE(FileBytes(path), fileBefore);
        // A configuration nobody edited since it was read is the logger's: no question.
        boxes.Clear();
        Click(Control(*frame, ModemForm, ModemRetrieve));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QVERIFY2(boxes.Texts().isEmpty(), qPrintable(boxes.Texts().join('|')));
    }

    // A backup opens as an untitled copy by every way, and never becomes a recent file.
    void aBackupOpensAsAnUntitledCopyAndIsNeverARecentFile() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        QDir().mkpath(QString::fromStdString(DefaultBackupFolder()));
        const QString backup = QString::fromStdString(DefaultBackupFolder()) +
                               QStringLiteral("/22110517-20261217-140200.txt");
        const QByteArray bytes = FileBytes(WriteStation(backup));
        QVERIFY(frame.OpenDocumentFile(backup));
        QCOMPARE(QString::fromStdString(app_->Document()->Title()),
                 QStringLiteral("Copy of backup 22110517-20261217-140200.txt"));
        QVERIFY(app_->Document()->PathName().empty());
        QVERIFY(!QSettings()
                     .value(QStringLiteral("Recent File List/File1"))
                     .toString()
                     .contains(backup));
        // A list written before backups were kept out of it loses them at the next start.
        app_.reset();
        QSettings().setValue(QStringLiteral("Recent File List/File1"), backup);
        app_ = StartProgram();
        QVERIFY(app_);
        QVERIFY(QSettings().value(QStringLiteral("Recent File List/File1")).toString().isEmpty());
        QCOMPARE(FileBytes(backup), bytes);
    }

    // A send read back equal is what the logger holds: the changes count from it.
    void aVerifiedSendIsTheNewBaselineOfTheChangeMarks() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        frame.Command(BackupBeforeSendCommand)->setChecked(false);
        ClickFormButton(frame, SystemForm);
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Sent And Checked"));
        ClickFormButton(frame, ModemForm);
        Click(Control(frame, ModemForm, ModemSend));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running() && !boxes.Texts().isEmpty(),
                                 Timeout);
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("The logger holds every setting that was sent.")});
        QCOMPARE(app_->Document()->BaselineEvent(), std::string("Send"));
        auto* changes = frame.findChild<QLabel*>(QStringLiteral("ChangedSettings"));
        QVERIFY(!changes->isVisible());
        QVERIFY(!Control(frame, SystemForm, NameField)->property("changedSinceBaseline").toBool());
    }

    // The smaller traps, one row each.
    void smallerTraps_data() {
        QTest::addColumn<QString>("trap");
        for (const char* trap :
             {"edit menu by keyboard", "port change is no unsaved edit",
              "window larger than the screen", "long status line", "stale question closed"})
            QTest::newRow(trap) << QString::fromLatin1(trap);
    }
    void smallerTraps() {
        QFETCH(QString, trap);
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        if (trap == QLatin1String("marks when a field is left")) {
            QWidget* apn = Control(frame, ModemForm, ApnField);
            auto* changes = frame.findChild<QLabel*>(QStringLiteral("ChangedSettings"));
            TypeInto(apn, QStringLiteral("my.apn"));
            QVERIFY(!apn->property("changedSinceBaseline").toBool());
            QTest::keyClick(apn, Qt::Key_Tab);  // on to the next field, the form still shown
            QVERIFY(apn->property("changedSinceBaseline").toBool());
            QVERIFY(changes->isVisible());
            QVERIFY2(changes->text().startsWith(QStringLiteral("1 changed since")),
                     qPrintable(changes->text()));
        } else if (trap == QLatin1String("edit menu by keyboard")) {
            QWidget* apn = Control(frame, ModemForm, ApnField);
            TypeInto(apn, QStringLiteral("my.apn"));
            qobject_cast<QLineEdit*>(apn)->selectAll();
            QMenu* edit = nullptr;
            for (QAction* menu : frame.menuBar()->actions())
                if (menu->text() == QStringLiteral("&Edit")) edit = menu->menu();
            QVERIFY(edit);
            frame.menuBar()->setFocus(Qt::MenuBarFocusReason);  // as Alt does
            emit edit->aboutToShow();
            // The field's own commands, for the field the user was in; the menu bar taking the
            // focus has ended its selection, so there is nothing to cut or copy.
            QVERIFY(frame.Command(57643)->isEnabled());  // Undo
            QVERIFY(frame.Command(57637)->isEnabled());  // Paste
            frame.Command(57637)->trigger();
            QVERIFY(!frame.Command(57635)->isEnabled());  // Cut
        } else if (trap == QLatin1String("port change is no unsaved edit")) {
            TypeInto(Control(frame, ModemForm, PortList), QStringLiteral("COM7"));
            QVERIFY(!frame.isWindowModified());
            TypeInto(Control(frame, ModemForm, ApnField), QStringLiteral("my.apn"));
            QVERIFY(frame.isWindowModified());
        } else if (trap == QLatin1String("window larger than the screen")) {
            frame.resize(5000, 4000);
            frame.move(3000, 3000);
            QVERIFY(frame.close());
            app_.reset();
            app_ = StartProgram();
            QVERIFY(app_);
            const QRect room = app_->MainFrame()->screen()->availableGeometry();
            // On the screen, and no larger than it where the window's least size allows.
            const QSize least = app_->MainFrame()->minimumSizeHint();
            QVERIFY2(room.contains(app_->MainFrame()->frameGeometry().topLeft()) &&
                         app_->MainFrame()->width() <= qMax(room.width(), least.width()) &&
                         app_->MainFrame()->height() <= qMax(room.height(), least.height()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(app_->MainFrame()->x())
                                    .arg(app_->MainFrame()->y())
                                    .arg(app_->MainFrame()->width())
                                    .arg(app_->MainFrame()->height())));
        } else if (trap == QLatin1String("long status line")) {
            auto* bar = qobject_cast<CElidingStatusBar*>(frame.statusBar());
            QVERIFY(bar);
            const QString text = QStringLiteral("A very long line ").repeated(20);
            bar->showMessage(text);
            QVERIFY(bar->MessageElided());
            QCOMPARE(bar->currentMessage(), text);  // whole, for its tooltip
            bar->showMessage(QStringLiteral("Short"));
            QVERIFY(!bar->MessageElided());
        } else {
            // The question whether to stop an upload and exit, left open while the upload
            // ends: the end closes it, and the exit goes on.
            SetMessageBoxHook({});
            frame.Command(BackupBeforeSendCommand)->setChecked(false);
            frame.Command(VerifyAfterSendCommand)->setChecked(false);
            QSettings().setValue(CLoggerCommands::AskBeforeSendKey, false);
            Click(Control(frame, ModemForm, ModemSend));
            QTRY_VERIFY_WITH_TIMEOUT(app_->Document()->Runner().Running(), Timeout);
            QStringList shown;
            bool closed = false;
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                shown << box->text();
                // Any box but the question is answered; the question is left to the end.
                if (!box->text().contains(QStringLiteral("Stop the upload and exit?")))
                    box->accept();
            });
            watch.start(20);
            QTimer::singleShot(0, [&] { closed = frame.close(); });
            QTRY_VERIFY_WITH_TIMEOUT(closed, Timeout * 2);
            watch.stop();
            QVERIFY2(shown.first().contains(QStringLiteral("Stop the upload and exit?")),
                     qPrintable(shown.join('|')));
            QVERIFY(LoggerReceived("SaveConfig\r"));
        }
    }

private:
    CMainFrame& Start() {
        app_ = StartProgram();
        if (!app_) qFatal("the program did not start");
        CMainFrame& frame = *app_->MainFrame();
        ClickFormButton(frame, ModemForm);
        SelectLogger(frame);
        return frame;
    }

    void SelectLogger(CMainFrame& frame) {
        TypeInto(Control(frame, ModemForm, PortList), QStringLiteral("COM250"));
        TypeInto(Control(frame, ModemForm, 1105), QString::number(logger_->LineSpeed()));
    }

    bool LoggerReceived(const std::string& command) const {
        const auto log = logger_->CommandLog();
        return std::any_of(log.begin(), log.end(),
                           [&](const sim::LoggedCommand& c) { return c.text == command; });
    }

    // A setup file of the simulator's own configuration with another station name.
    QString WriteStation(const QString& path) {
        ConfigurationModel station = sim::DefaultConfiguration();
        station.System.Name = "Station From File";
        const FileResult saved = SaveSetupFile(station, path.toStdString());
        if (!saved) qFatal("could not write %s", qPrintable(path));
        return path;
    }

    static QByteArray FileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir home_;
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(TrapsTest);
#include "traps_test.moc"
