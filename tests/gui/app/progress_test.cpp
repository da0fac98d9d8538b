// Long work with the logger as the window shows it, against the logger simulator: the phase and
// its count beside the progress bar, Stop, the commands that start an operation disabled while
// one runs, and the line in the status bar at its end.
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/loggercommands.h"
#include "apptestsupport.h"
#include "forms/formview.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

constexpr int Timeout = 30000;  // ms; generous for sanitizer builds
constexpr int AnalogForm = 1;
constexpr int SystemForm = 7;
constexpr int SystemSend = 1502;
constexpr int SystemRetrieve = 1503;
constexpr int SetDefaultConfig = 1582;
constexpr int AnalogSend = 1505;
constexpr int AnalogRetrieve = 1506;
constexpr int OperationCommands[] = {LoggerSendCommand, LoggerQuickSendCommand,
                                     LoggerRetrieveCommand, RestoreFromBackupCommand};

QLabel* PhaseOf(CMainFrame& frame, int formNumber) {
    return frame.Form(formNumber)->findChild<QLabel*>(QStringLiteral("phase"));
}

QLabel* OutOfServicePane(CMainFrame& frame) {
    return frame.findChild<QLabel*>(QStringLiteral("LoggerOutOfService"));
}

QPushButton* StopOf(CMainFrame& frame, int formNumber) {
    return frame.Form(formNumber)->findChild<QPushButton*>(QStringLiteral("stop"));
}

// The count of the send's phase shown on the system form ("Sending 45 of 177"), 0 before.
int LinesSent(CMainFrame& frame) {
    static const QRegularExpression sending(QStringLiteral("^Sending (\\d+) of \\d+$"));
    const QRegularExpressionMatch match = sending.match(PhaseOf(frame, SystemForm)->text());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

bool LoggerReceived(const sim::LoggerSimulator& logger, const std::string& command) {
    const auto log = logger.CommandLog();
    return std::any_of(log.begin(), log.end(),
                       [&](const sim::LoggedCommand& c) { return c.text == command; });
}

// Every text the label shows while it lives, sampled far more often than an operation moves
// on from one query or line to the next.
class PhaseRecorder {
public:
    explicit PhaseRecorder(QLabel* label) {
        QObject::connect(&poll_, &QTimer::timeout, [this, label] {
            if (seen.isEmpty() || seen.last() != label->text()) seen << label->text();
        });
        poll_.start(1);
    }
    bool Saw(const QRegularExpression& pattern) const {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const QString& text) { return pattern.match(text).hasMatch(); });
    }
    QStringList seen;

private:
    QTimer poll_;
};

}  // namespace

class ProgressTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(settingsHome_.isValid());
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", settingsHome_.path().toLocal8Bit());  // Send's backups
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
        QSettings(CTalmarSetupApp::OrganizationName, CTalmarSetupApp::ApplicationName)
            .remove(QStringLiteral("Logger"));
        QCOMPARE(BusyFlags.load(), 0u);
    }

    void retrievalShowsItsPhaseAndEndsWithALineInTheStatusBar() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        PhaseRecorder phases(PhaseOf(frame, SystemForm));
        Click(Control(frame, SystemForm, SystemRetrieve));
        ExpectOperationCommandsEnabled(frame, false);

        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(Control(frame, SystemForm, SystemRetrieve)->isEnabled(), Timeout);
        ExpectOperationCommandsEnabled(frame, true);
        QVERIFY2(phases.Saw(QRegularExpression(
                     QStringLiteral("^Reading the logger's configuration \\d+ of 10$"))),
                 qPrintable(phases.seen.join(QLatin1Char('|'))));
        QCOMPARE(PhaseOf(frame, SystemForm)->text(), QString());
        const QString serialNumber = QString::fromStdString(logger_->Configuration().System.SN);
        const QString status = frame.statusBar()->currentMessage();
        QVERIFY2(QRegularExpression(QStringLiteral("^Retrieved the configuration of logger %1 at "
                                                   "\\d\\d:\\d\\d \\(\\d+\\.\\d s\\)$")
                                        .arg(QRegularExpression::escape(serialNumber)))
                     .match(status)
                     .hasMatch(),
                 qPrintable(status));
        QVERIFY(boxes.Seen().empty());
    }

    // Stop as Ctrl+C stops the command line: the send ends at once and says where it stopped.
    void stopDuringASendEndsItAndSaysWhereItStopped() {
        MessageBoxes boxes;
        sim::FaultOptions slow;
        slow.slowBaud = 2400;  // about a tenth of a second a line: time to see it and stop it
        logger_->SetFaults(slow);
        CMainFrame& frame = Start();
        // Straight to the lines: the read before them would take long at this speed.
        frame.Command(BackupBeforeSendCommand)->setChecked(false);
        PhaseRecorder phases(PhaseOf(frame, SystemForm));
        Click(Control(frame, SystemForm, SystemSend));
        ExpectOperationCommandsEnabled(frame, false);

        // Some lines out, and the send far from its end.
        QTRY_VERIFY_WITH_TIMEOUT(LinesSent(frame) >= 5, Timeout);
        // Pressing a start while the send runs is not possible: the buttons are disabled.
        ExpectOperationCommandsEnabled(frame, false);
        Click(StopOf(frame, SystemForm));

        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(frame.statusBar()->currentMessage(),
                                  QString::fromLatin1(StoppedUploadMessage), Timeout);
        ExpectOperationCommandsEnabled(frame, true);
        QVERIFY2(phases.Saw(QRegularExpression(QStringLiteral("^Sending \\d+ of \\d{3}$"))),
                 qPrintable(phases.seen.join(QLatin1Char('|'))));
        QCOMPARE(PhaseOf(frame, SystemForm)->text(), QString());
        QVERIFY(!LoggerReceived(*logger_, "SaveConfig\r"));
        // Not a passing line: a box says how far it got and that the logger does not measure,
        // and the status bar keeps a warning.
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        const QString box = boxes.Seen()[0].text;
        QVERIFY2(QRegularExpression(QStringLiteral("^The send was stopped at \"Sending \\d+ of "
                                                   "\\d{3}\"\\. The logger is still in service "
                                                   "mode: it is not measuring"))
                     .match(box)
                     .hasMatch(),
                 qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("No backup was taken before this send")),
                 qPrintable(box));
        QVERIFY(OutOfServicePane(frame)->isVisible());
        QVERIFY(OutOfServicePane(frame)->text().contains(QStringLiteral("not measuring")));
        QVERIFY(OutOfServicePane(frame)->toolTip().contains(QStringLiteral("service mode")));
        QCOMPARE(dynamic_cast<CFormView*>(frame.Form(SystemForm))->ProgressBar()->value(), 0);
    }

    // With a backup taken before it, a stopped send offers to put the logger back as it was.
    void aStoppedSendRestoresTheBackupWhenAskedAndTheLoggerMeasuresAgain() {
        MessageBoxes boxes;
        boxes.Answer(QStringLiteral("Restore Backup sends the backup"), QMessageBox::Yes);
        boxes.Answer(QStringLiteral("Save changes to"), QMessageBox::Discard);
        const ConfigurationModel original = logger_->Configuration();
        CMainFrame& frame = Start();
        TypeInto(Control(frame, SystemForm, 1526), QStringLiteral("Half Sent"));
        sim::FaultOptions slow;
        slow.slowBaud = 2400;
        Click(Control(frame, SystemForm, SystemSend));
        // The backup is read at full speed; the lines go slowly.
        QTRY_VERIFY_WITH_TIMEOUT(LinesSent(frame) >= 1, Timeout);
        logger_->SetFaults(slow);
        QTRY_VERIFY_WITH_TIMEOUT(LinesSent(frame) >= 4, Timeout);
        Click(StopOf(frame, SystemForm));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.Texts().size() >= 1, Timeout);
        logger_->SetFaults({});
        QVERIFY2(boxes.Texts()[0].contains(QStringLiteral("Restore Backup sends the backup taken "
                                                          "before this send")),
                 qPrintable(boxes.Texts()[0]));
        // The restore runs as a send of the backup, to its verdict.
        QTRY_VERIFY_WITH_TIMEOUT(
            boxes.Texts().contains(QStringLiteral("The logger holds every setting that was sent.")),
            Timeout * 2);
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QCOMPARE(logger_->Configuration().System.Name, original.System.Name);
        QVERIFY(!logger_->InServiceMode());
        QVERIFY(!OutOfServicePane(frame)->isVisible());
        QVERIFY(QString::fromStdString(app_->Document()->Title())
                    .startsWith(QStringLiteral("Restored from ")));
    }

private:
    CMainFrame& Start() {
        app_ = StartProgram();
        if (!app_) qFatal("the program did not start");
        CMainFrame& frame = *app_->MainFrame();
        ClickFormButton(frame, SystemForm);
        TypeInto(Control(frame, SystemForm, 1103), QStringLiteral("COM250"));
        TypeInto(Control(frame, SystemForm, 1105), QString::number(logger_->LineSpeed()));
        return frame;
    }

    // The starts on the shown form and on one that is not shown, Set Default Config and the
    // Logger menu's starts follow whether an operation runs; Stop is its opposite.
    static void ExpectOperationCommandsEnabled(CMainFrame& frame, bool enabled) {
        for (const auto& [form, button] :
             {std::pair{SystemForm, SystemSend}, std::pair{SystemForm, SystemRetrieve},
              std::pair{SystemForm, SetDefaultConfig}, std::pair{AnalogForm, AnalogSend},
              std::pair{AnalogForm, AnalogRetrieve}}) {
            QVERIFY2(Control(frame, form, button)->isEnabled() == enabled,
                     qPrintable(QStringLiteral("form %1 control %2").arg(form).arg(button)));
        }
        for (int command : OperationCommands)
            QVERIFY2(frame.Command(command)->isEnabled() == enabled,
                     qPrintable(QString::number(command)));
        QCOMPARE(StopOf(frame, SystemForm)->isEnabled(), !enabled);
        QCOMPARE(StopOf(frame, AnalogForm)->isEnabled(), !enabled);
    }

    QTemporaryDir settingsHome_;
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(ProgressTest);
#include "progress_test.moc"
