// The main window against the logger simulator on a pseudo-terminal: Retrieve, Send and Set
// Default Config pressed on the forms, the boxes of a failing operation, the file commands and
// Exit while an operation runs, and the demo's own simulated logger.
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/comparedialog.h"
#include "apptestsupport.h"
#include "forms/formview.h"
#include "model/backups.h"
#include "model/setupfile.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/deniedport.h"
#include "tests/support/temporaryfolder.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

// Every QTRY_..._WITH_TIMEOUT below polls its condition until it holds or this many milliseconds
// pass, then fails the test.
constexpr int Timeout = 20000;  // ms; generous for sanitizer builds
// A port map with only the default entry and no COM250; init appends the simulator's entry, and
// cleanup and the demo test restore this map, so a mapping from one test never reaches the next.
const char* const OwnPortMap = "default=off";
// The exact and only box text a successful send may leave; sendPutsTheFormValuesIntoTheLogger
// requires the list of boxes to equal this one string.
const QString SuccessVerdict = QStringLiteral("The logger holds every setting that was sent.");

// True when any logged command's text equals command exactly, trailing carriage return included,
// so "SaveConfig" alone would not match a logged "SaveConfig\r".
bool LoggerReceived(const sim::LoggerSimulator& logger, const std::string& command) {
    // auto without a reference makes log its own copy, so the search below runs over a single
    // snapshot of the log.
    const auto log = logger.CommandLog();
    return std::any_of(log.begin(), log.end(),
                       [&](const sim::LoggedCommand& c) { return c.text == command; });
}

// Registered after the nine forms: during a document-wide update it puts its own APN into the
// model, so a test sees whether the shown form was loaded before or after the update.
class ApnSettingView : public DocumentView {
public:
    // Only a reference is held, so the document must outlive this view; the test removes it with
    // RemoveView before the stack object goes.
    explicit ApnSettingView(CTalmarSetupDoc& document) : document_(document) {}
    // Form number 0 is none of the forms 1 to 9 that the tests click through.
    int FormNumber() const override { return 0; }
    bool Save() override { return true; }
    void Load() override {}
    void OnInitialUpdate() override {}
    // The only member with an effect: each update overwrites the model's APN, so whatever a form
    // shows for APN tells whether it was loaded before or after the update.
    void OnUpdate() override { document_.Model().Modem.APN = "set.by.update"; }

private:
    CTalmarSetupDoc& document_;
};

}  // namespace

// Each test gets a fresh simulator from init and a program from Start; cleanup destroys the
// program, then the simulator, restores the port map and requires BusyFlags back at zero.
class MainFrameLoggerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Nothing of these runs reaches the user's settings.
        QVERIFY(settingsHome_.isValid());
        // Both XDG homes point at the temporary folder before any program starts, so settings and
        // backups written by these runs land there.
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", settingsHome_.path().toLocal8Bit());  // Send's backups
    }

    void init() {
        // emplace destroys any simulator still held and default-constructs a new one for this
        // test.
        logger_.emplace();
        logger_->Start();
        // Example: if DevicePath returned /dev/pts/5, the map would be "default=off
        // COM250=/dev/pts/5", and typing COM250 into a form reaches the simulator.
        const std::string map = std::string(OwnPortMap) + " COM250=" + logger_->DevicePath();
        // The final 1 lets setenv overwrite the map left by an earlier test.
        setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
    }

    void cleanup() {
        // The program goes before the simulator it may still be connected to.
        app_.reset();
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", OwnPortMap, 1);
        // Zero means nothing of the destroyed program is still marked busy.
        QCOMPARE(BusyFlags.load(), 0u);
    }

    void retrievalShowsTheLoggerValuesOnTheShownForm() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        // A stack object: it must be removed from the document before this function returns, which
        // the removal further down does.
        ApnSettingView apnSetter(*app_->Document());
        app_->Document()->AddView(&apnSetter);
        ClickFormButton(frame, 8);
        SelectLogger(frame, 8);
        // The spy records every value form 8's progress bar takes during the retrieval; the
        // dynamic_cast yields null if that view is no CFormView.
        QSignalSpy progress(dynamic_cast<CFormView*>(frame.Form(8))->ProgressBar(),
                            &QProgressBar::valueChanged);

        // Starts the retrieval; the waits below poll until its results appear on the form.
        Click(Control(frame, 8, 1518));
        const ConfigurationModel logger = logger_->Configuration();
        // The shown form is loaded before the update; what the update put into the model later
        // is not on it.
        QTRY_COMPARE_WITH_TIMEOUT(TextOf(Control(frame, 8, 1065)),
                                  QString::fromStdString(logger.Modem.EmailFrom), Timeout);
        // The field still shows the logger's APN while the model already holds set.by.update: the
        // shown form was loaded before the extra view's update ran.
        QCOMPARE(TextOf(Control(frame, 8, 1063)), QString::fromStdString(logger.Modem.APN));
        QCOMPARE(app_->Document()->Model().Modem.APN, std::string("set.by.update"));
        // At least one recorded value above zero shows the bar advanced during the retrieval
        // instead of only being reset.
        QVERIFY(std::any_of(progress.begin(), progress.end(),
                            [](const QList<QVariant>& p) { return p.value(0).toInt() > 0; }));

        // Every other form shows the retrieved model once it is shown.
        app_->Document()->RemoveView(&apnSetter);
        // Form 7 is loaded from the model when shown, after the APN view has been removed.
        ClickFormButton(frame, 7);
        QCOMPARE(TextOf(Control(frame, 7, 1526)), QString::fromStdString(logger.System.Name));
        QCOMPARE(TextOf(Control(frame, 7, 1525)), QString::fromStdString(logger.System.SN));
        QVERIFY(boxes.Seen().empty());
    }

    void sendPutsTheFormValuesIntoTheLogger() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        // Send must carry what was typed on the form; the simulator's name and interval are
        // checked against these two values below.
        TypeInto(Control(frame, 7, 1526), QStringLiteral("Sent From Form"));
        TypeInto(Control(frame, 7, 1527), QStringLiteral("120"));
        Click(Control(frame, 7, 1502));

        // Waiting for SaveConfig and then for the runner to stop ensures the simulator's
        // configuration is read only after the send is over.
        QTRY_VERIFY_WITH_TIMEOUT(LoggerReceived(*logger_, "SaveConfig\r"), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        const ConfigurationModel logger = logger_->Configuration();
        QCOMPARE(logger.System.Name, std::string("Sent From Form"));
        QCOMPARE(logger.System.MeasInterval, 120);
        // The send's verdict is the one box; any other says what went wrong.
        QTRY_VERIFY2_WITH_TIMEOUT(boxes.Texts() == QStringList{SuccessVerdict},
                                  qPrintable(boxes.Texts().join(QStringLiteral(" | "))), Timeout);
    }

    void setDefaultConfigAsksThenResetsTheLoggerAndShowsWhatItReports() {
        MessageBoxes boxes;
        // Answers the confirmation by matching part of its text; the full question is compared
        // below.
        boxes.Answer(QStringLiteral("Reset the logger"), QMessageBox::Yes);
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        const std::string before = logger_->Configuration().System.Name;
        // The reset is visible in the name only if the defaults differ from the starting
        // configuration.
        QVERIFY(before != sim::DefaultConfiguration().System.Name);
        const std::string serialNumber = logger_->Configuration().System.SN;
        // The backup count for this serial number before the reset; the reset must add exactly
        // one.
        const std::size_t backups = ListBackups(DefaultBackupFolder(), serialNumber).size();

        Click(Control(frame, 7, 1582));
        QTRY_VERIFY_WITH_TIMEOUT(LoggerReceived(*logger_, "SetDefaultConfig\r"), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        const ConfigurationModel logger = logger_->Configuration();
        QCOMPARE(logger.System.Name, sim::DefaultConfiguration().System.Name);
        // Uses QTRY_COMPARE's own default timeout, not Timeout.
        QTRY_COMPARE(TextOf(Control(frame, 7, 1527)), QString::number(logger.System.MeasInterval));
        QCOMPARE(TextOf(Control(frame, 7, 1526)), QString::fromStdString(logger.System.Name));
        QCOMPARE(boxes.Texts(),
                 QStringList{"Reset the logger on COM250 to its default configuration? Its "
                             "current configuration is saved as a backup first."});
        const std::vector<BackupEntry> kept = ListBackups(DefaultBackupFolder(), serialNumber);
        QCOMPARE(kept.size(), backups + 1);
        ConfigurationModel backup;
        // The test reads kept[0] and requires the pre-reset name in it, so it relies on the new
        // backup being listed first.
        QVERIFY(OpenSetupFile(backup, kept[0].path));
        QCOMPARE(backup.System.Name, before);
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^The logger was reset to its default configuration at "
                                    "\\d\\d:\\d\\d \\(\\d+\\.\\d s\\); its previous "
                                    "configuration is in "))
                     .match(frame.statusBar()->currentMessage())
                     .hasMatch(),
                 qPrintable(frame.statusBar()->currentMessage()));
        // The document shows the logger's defaults, which are in no file yet.
        QVERIFY2(QRegularExpression(QStringLiteral("^Default configuration of the logger at "
                                                   "\\d\\d:\\d\\d\\* - BrevantSetup$"))
                     .match(ShownTitle(frame))
                     .hasMatch(),
                 qPrintable(ShownTitle(frame)));
    }

    // The settings changed since the logger's configuration was read are marked on their
    // forms, counted in the status bar and listed with both values; a save starts the count
    // anew.
    void changesSinceTheRetrieveAreMarkedCountedAndListed() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        // Retrieving first makes the logger's configuration the baseline that change marks compare
        // against.
        Click(Control(frame, 7, 1503));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QCoreApplication::sendPostedEvents();
        auto* pane = frame.statusBar()->findChild<QLabel*>(QStringLiteral("ChangedSettings"));
        QVERIFY(pane != nullptr);
        QVERIFY(!pane->isVisible());  // the baseline is what the logger sent

        const std::string before = logger_->Configuration().System.Name;
        TypeInto(Control(frame, 7, 1526), QStringLiteral("Changed Here"));
        // Switching to form 8 and back is the step the test takes to get the typed name into the
        // model and the marks drawn.
        ClickFormButton(frame, 8);
        ClickFormButton(frame, 7);
        QWidget* name = Control(frame, 7, 1526);
        QVERIFY(name->property("changedSinceBaseline").toBool());
        QVERIFY(name->font().bold());
        // The interval field was not edited, so it carries no mark: only settings that differ from
        // the baseline are marked.
        QVERIFY(!Control(frame, 7, 1527)->property("changedSinceBaseline").toBool());
        // Below the setting's own help.
        QVERIFY(name->toolTip().startsWith(QStringLiteral("<p style='white-space:pre-wrap'><b>Name")));
        QVERIFY(name->toolTip().contains(QStringLiteral("Changed since Retrieve at ")));
        // The old value is HTML-escaped because the tooltip is rich text.
        QVERIFY(name->toolTip().contains(QStringLiteral("; was: ") +
                                         QString::fromStdString(before).toHtmlEscaped()));
        QVERIFY(pane->isVisible());
        // One edited setting gives a count of 1 in both the pane's text and its tooltip.
        QVERIFY(pane->text().startsWith(QStringLiteral("1 changed since Retrieve at ")));
        QVERIFY(pane->toolTip().startsWith(QStringLiteral("1 setting changed since Retrieve at ")));

        frame.Command(ViewChangedSettingsCommand)->trigger();
        CCompareDialog* dialog = frame.LoggerCommands().CompareDialog();
        QVERIFY(dialog != nullptr);
        // The list of changes holds one row, labelled Name, for the one edited setting.
        QCOMPARE(dialog->Table()->rowCount(), 1);
        QCOMPARE(dialog->Table()->item(0, 0)->text(), QStringLiteral("Name"));
        dialog->close();

        TemporaryFolder folder("brevant-app-test");
        // The file dialog is answered with a path in the temporary folder; afterwards the count
        // starts anew, so the pane hides and the field loses its mark and bold font.
        AnswerFileDialog(QString::fromStdString((folder.path() / "saved.txt").string()),
                         [&] { frame.Command(57604)->trigger(); });
        QVERIFY(!pane->isVisible());
        QVERIFY(!Control(frame, 7, 1526)->property("changedSinceBaseline").toBool());
        QVERIFY(!Control(frame, 7, 1526)->font().bold());
        QVERIFY(boxes.Seen().empty());
    }

    void failingOperationShowsAnErrorBox() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        // A port the map does not hold: the device cannot be opened.
        TypeInto(Control(frame, 7, 1103), QStringLiteral("COM7"));
        Click(Control(frame, 7, 1503));
        // Exactly one box; the runner is then required to have stopped as well.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        QCOMPARE(boxes.Seen()[0].caption, QStringLiteral("Error Message"));
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Critical);
        // Not blamed on the baud rate: the box names the port and what is wrong with it.
        QCOMPARE(boxes.Seen()[0].text,
                 QStringLiteral("COM port not found\nCOM7 is not a serial port of this PC (no "
                                "device is assigned to it)."));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
    }

    // The box says what failed, as for any failure of the line; the status bar adds the cure.
    void aPortTheUserMayNotOpenNamesTheCureInTheStatusBar() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        const std::string device = logger_->DevicePath();
        // Returns the group the messages must name; an empty result stops the test.
        const std::string group = test::DenyDevice(device);
        QVERIFY(!group.empty());
        {
            // Whatever ActingAsUnprivileged sets lasts until the closing brace, which comes only
            // after the box and the end of the operation.
            const test::ActingAsUnprivileged unprivileged;
            QVERIFY(unprivileged.ok());
            Click(Control(frame, 7, 1503));
            QTRY_VERIFY_WITH_TIMEOUT(!boxes.Seen().empty(), Timeout);
            QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        }
        QCOMPARE(boxes.Texts(),
                 QStringList{QString::fromStdString(
                     "Communication Error. Check PC baud rate setting, please.\nPermission denied "
                     "on " + device + ": add your user to the " + group +
                     " group, then log in again")});
        QTRY_COMPARE_WITH_TIMEOUT(
            frame.statusBar()->currentMessage(),
            QString::fromStdString("Permission denied on " + device + ": add your user to the " +
                                   group + " group, then log in again"),
            Timeout);
        // An empty log shows no command reached the simulator.
        QVERIFY(logger_->CommandLog().empty());
    }

    void unacknowledgedCommandsAreListedOneALine() {
        MessageBoxes boxes;
        sim::FaultOptions faults;
        // Set before the program starts, so every send in this test meets these two unanswered
        // commands.
        faults.neverAcknowledge = {"RepInterval ", "LogInterval "};
        logger_->SetFaults(faults);
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        Click(Control(frame, 7, 1502));
        // The list, then the send's verdict.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(2), Timeout);
        QCOMPARE(boxes.Seen()[0].caption, QStringLiteral("Commands with no response"));
        const QStringList lines = boxes.Seen()[0].text.split(QLatin1Char('\n'));
        // One line per command, two in all, with no carriage return carried over from the commands
        // as sent.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.filter(QStringLiteral("RepInterval ")).size() == 1);
        QVERIFY(lines.filter(QStringLiteral("LogInterval ")).size() == 1);
        QVERIFY(!boxes.Seen()[0].text.contains(QLatin1Char('\r')));
    }

    void newIsRefusedWhileARetrievalRuns() {
        MessageBoxes boxes;
        sim::FaultOptions slow;
        // A slow line speed keeps the retrieval running long enough for the commands below to find
        // the line busy.
        slow.slowBaud = 1200;
        logger_->SetFaults(slow);
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        TypeInto(Control(frame, 7, 1526), QStringLiteral("Kept"));
        Click(Control(frame, 7, 1503));
        // Checked at once with no wait: the retrieval must still be running.
        QVERIFY(app_->Document()->Runner().Running());

        // Refused with one box saying the line is in use; the typed name stays in both form and
        // model.
        frame.Command(57600)->trigger();
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QVERIFY(boxes.Seen()[0].text.contains(QStringLiteral("in use")));
        QCOMPARE(TextOf(Control(frame, 7, 1526)), QStringLiteral("Kept"));
        QCOMPARE(app_->Document()->Model().System.Name, std::string("Kept"));
        // Still nine views: the refused command dropped none and added none.
        QCOMPARE(app_->Document()->Views().size(), std::size_t(9));
        // Open and Save wait for the operation too, before any dialog.
        frame.Command(57601)->trigger();
        frame.Command(57604)->trigger();
        // Each of the two further commands adds one box, three in all, and the retrieval still
        // runs.
        QCOMPARE(boxes.Seen().size(), std::size_t(3));
        QVERIFY(app_->Document()->Runner().Running());
    }

    void exitDuringAnUploadStopsItAndCloses() {
        sim::FaultOptions slow;
        slow.slowBaud = 2400;
        logger_->SetFaults(slow);
        CMainFrame& frame = Start();
        ClickFormButton(frame, 7);
        SelectLogger(frame, 7);
        {
            // The send's question is answered inside this scope; this MessageBoxes ends at the
            // brace.
            MessageBoxes boxes;  // Send's question
            Click(Control(frame, 7, 1502));
        }
        // Eight or more logged commands show the send is talking to the logger before closing is
        // tried.
        QTRY_VERIFY_WITH_TIMEOUT(logger_->CommandLog().size() >= 8, Timeout);

        {
            MessageBoxes boxes;
            // Answering No leaves the window open and the operation running.
            boxes.Answer(QStringLiteral("is running"), QMessageBox::No);
            QVERIFY(!frame.close());
            QVERIFY(frame.isVisible());
            QVERIFY(app_->Document()->Runner().Running());
        }
        MessageBoxes boxes;
        // Yes stops the operation and lets the window close; the runner is then idle with a busy
        // count of 0.
        boxes.Answer(QStringLiteral("is running"), QMessageBox::Yes);
        QVERIFY(frame.close());
        QVERIFY(!frame.isVisible());
        QVERIFY(!app_->Document()->Runner().Running());
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        // Stopped while the backup was read: nothing was sent, and nothing more is said.
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QVERIFY(boxes.Seen()[0].text.contains(
            QStringLiteral("may keep part of the new configuration")));
        // No SaveConfig reached the simulator.
        QVERIFY(!LoggerReceived(*logger_, "SaveConfig\r"));
        // The program is destroyed while this function's MessageBoxes is still in scope.
        app_.reset();
    }

    void windowDestroyedDuringARetrievalStopsTheWorker() {
        MessageBoxes boxes;
        sim::FaultOptions slow;
        slow.slowBaud = 1200;
        logger_->SetFaults(slow);
        CMainFrame& frame = Start();
        SelectLogger(frame, 1);
        // Waiting for Service shows the worker is talking to the logger when the program is
        // destroyed.
        Click(Control(frame, 1, 1506));
        QTRY_VERIFY_WITH_TIMEOUT(LoggerReceived(*logger_, "Service\r"), Timeout);
        app_.reset();
        QCOMPARE(BusyFlags.load(), 0u);
        QVERIFY(boxes.Seen().empty());
    }

    void demoAttachesASimulatedLoggerToAFreePort() {
        // Only the default entry and no COM250, so the logger this test retrieves from is the
        // demo's own.
        setenv("BREVANTSETUP_PORTMAP", OwnPortMap, 1);
        MessageBoxes boxes;
        app_ = StartProgram({QString(), true});
        QVERIFY(app_);
        CMainFrame& frame = *app_->MainFrame();
        // COM255 is the port the demo took while the map holds only the default entry.
        QCOMPARE(frame.DemoPort(), QStringLiteral("COM255"));
        auto* pane = frame.statusBar()->findChild<QLabel*>(QStringLiteral("DemoLogger"));
        QVERIFY(pane != nullptr);
        QVERIFY(pane->text().contains(QStringLiteral("COM255")));
        QCOMPARE(TextOf(Control(frame, 1, 1103)), QStringLiteral("COM255"));

        Click(Control(frame, 1, 1506));
        const std::string name = app_->DemoLogger()->Configuration().System.Name;
        // The retrieval from form 1 fills the model with the demo logger's name.
        QTRY_COMPARE_WITH_TIMEOUT(app_->Document()->Model().System.Name, name, Timeout);
        QVERIFY(boxes.Seen().empty());
    }

private:
    CMainFrame& Start() {
        app_ = StartProgram();
        // qFatal ends the whole run, since no test can go on without a program; otherwise the
        // started program's main window is returned.
        if (!app_) qFatal("the program did not start");
        return *app_->MainFrame();
    }

    // The PC COM group of the form set to the simulator's port and line speed.
    void SelectLogger(CMainFrame& frame, int formNumber) {
        // COM250 is the entry init added to the port map for the simulator.
        TypeInto(Control(frame, formNumber, 1103), QStringLiteral("COM250"));
        TypeInto(Control(frame, formNumber, 1105), QString::number(logger_->LineSpeed()));
    }

    QTemporaryDir settingsHome_;
    // Optional, so init can build a fresh simulator and cleanup destroy it between tests.
    std::optional<sim::LoggerSimulator> logger_;
    // Owns the program; cleanup resets it before logger_.
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(MainFrameLoggerTest);
#include "mainframe_logger_test.moc"
