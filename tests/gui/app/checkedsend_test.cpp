// Sending as a technician trusts it, against the logger simulator: Send takes a private backup
// of what the logger held and reads the configuration back, and one box gives the verdict;
// a logger that keeps an old value is named; the comparisons list what differs, with the form
// of each setting, and take the user to its field; a backup is restored and sent.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/backupdialog.h"
#include "app/comparedialog.h"
#include "apptestsupport.h"
#include "model/backups.h"
#include "model/setupfile.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

constexpr int Timeout = 30000;  // ms; generous for sanitizer builds
// The whole text of the one box after a send whose read-back matched; tests compare against it and
// check that a failing verdict does not contain it.
const QString SuccessVerdict = QStringLiteral("The logger holds every setting that was sent.");
constexpr int SystemForm = 7;
// NameField is the system form's control whose text becomes System.Name, ApnField the modem form's
// control for Modem.APN.
constexpr int NameField = 1526;
constexpr int ModemForm = 8;
constexpr int ApnField = 1063;

// Every cell of the row, left to right; each cell of the row must hold an item, since item() is
// dereferenced.
QStringList Row(const QTableWidget& table, int row) {
    QStringList cells;
    for (int column = 0; column < table.columnCount(); ++column)
        cells << table.item(row, column)->text();
    return cells;
}

// A value as the comparison shows it.
QString Shown(const std::string& value) {
    // An empty value shows as "(empty)", so expected rows built from model values match the
    // dialog's cells.
    return value.empty() ? QStringLiteral("(empty)") : QString::fromStdString(value);
}

// Returns -1 when no row has that setting name in the setting column.
int RowOf(const QTableWidget& table, const QString& setting) {
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, CCompareDialog::SettingColumn)->text() == setting) return row;
    }
    return -1;
}

// The permission bits of path, e.g. 0600 for a file only its owner can read and write; 0 when stat
// fails, which no expected mode equals.
unsigned PermissionsOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

}  // namespace

// Qt Test case: initTestCase sets a settings home once for the class, init and cleanup give each
// test a fresh data folder and logger simulator, and each test starts the program through Start
// with a MessageBoxes answering its boxes.
class CheckedSendTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Nothing of these runs reaches the user's settings or data folder.
        QVERIFY(settingsHome_.isValid());
        // Set once, before any program instance opens its settings; settings therefore carry over
        // between tests, and cleanup removes the Logger group.
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
    }

    void init() {
        // emplace destroys the previous folder together with its backups, so each test begins with
        // an empty backup folder.
        dataHome_.emplace();
        QVERIFY(dataHome_->isValid());
        qputenv("XDG_DATA_HOME", dataHome_->path().toLocal8Bit());
        logger_.emplace();
        logger_->Start();
        // The port map names the simulator's device as COM250, the port SelectLogger types into
        // the form.
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);
    }

    void cleanup() {
        // The program goes before the simulator it talks to; the port map and the Logger settings
        // group are then reset so the next test starts without them.
        app_.reset();
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
        QSettings(CTalmarSetupApp::OrganizationName, CTalmarSetupApp::ApplicationName)
            .remove(QStringLiteral("Logger"));
        // Every test must leave BusyFlags at zero once the program is gone.
        QCOMPARE(BusyFlags.load(), 0u);
    }

    void sendBacksUpReadsBackAndSaysEverySettingArrived() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        // Both send options start checked in a fresh settings state.
        QVERIFY(frame.Command(BackupBeforeSendCommand)->isChecked());
        QVERIFY(frame.Command(VerifyAfterSendCommand)->isChecked());
        // Read before Retrieve and the send, so the backup can be compared with what the logger
        // held.
        const ConfigurationModel before = logger_->Configuration();
        Retrieve(frame);
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Checked Station"));
        Click(Control(frame, SystemForm, 1502));

        // QTRY keeps the event loop running while the send goes on, until the verdict box is seen
        // or Timeout passes.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        QCOMPARE(boxes.Seen()[0].text, SuccessVerdict);
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Information);
        QCOMPARE(boxes.Seen()[0].caption, QStringLiteral("BrevantSetup"));
        QCOMPARE(logger_->Configuration().System.Name, std::string("Checked Station"));
        // The read-back came after the store.
        const auto log = logger_->CommandLog();
        // The first SaveConfig in the simulator's log; a System? query anywhere after it shows the
        // read-back followed the store.
        const auto stored = std::find_if(log.begin(), log.end(), [](const sim::LoggedCommand& c) {
            return c.text == "SaveConfig\r";
        });
        QVERIFY(stored != log.end());
        QVERIFY(std::any_of(stored, log.end(),
                            [](const sim::LoggedCommand& c) { return c.text == "System?\r"; }));

        // The backup holds what the logger held before, readable by the user alone.
        const auto backups = ListBackups(DefaultBackupFolder(), before.System.SN);
        QCOMPARE(backups.size(), std::size_t(1));
        // rfind(prefix, 0) == 0 is a starts-with test: the backup lies under this test's
        // XDG_DATA_HOME.
        QVERIFY(backups[0].path.rfind(dataHome_->path().toStdString(), 0) == 0);
        // 0600: read and write for the owner, nothing for group or others.
        QCOMPARE(PermissionsOf(backups[0].path), 0600u);
        ConfigurationModel backedUp;
        QVERIFY(OpenSetupFile(backedUp, backups[0].path));
        QCOMPARE(backedUp.System.Name, before.System.Name);
        // The status bar names the backup's full path, so the user can find it.
        QVERIFY(
            frame.statusBar()->currentMessage().contains(QString::fromStdString(backups[0].path)));
    }

    void aSettingTheLoggerKeepsIsNamedInTheVerdict() {
        MessageBoxes boxes;
        sim::FaultOptions faults;
        // The simulator acknowledges Name but keeps its old value, so only the read-back can catch
        // it.
        faults.ignoreKey = "Name";
        logger_->SetFaults(faults);
        CMainFrame& frame = Start();
        // Read after the faults are set and before anything is sent: the name the verdict must
        // report as kept.
        const std::string kept = logger_->Configuration().System.Name;
        Retrieve(frame);
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Never Arrives"));
        Click(Control(frame, SystemForm, 1502));

        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        const SeenBox& verdict = boxes.Seen()[0];
        QCOMPARE(verdict.icon, QMessageBox::Warning);
        // The verdict's line gives the sent value, then the value the logger holds, e.g. "Name:
        // Never Arrives -> Station A".
        QVERIFY2(verdict.text.contains(
                     QStringLiteral("Name: Never Arrives -> %1").arg(QString::fromStdString(kept))),
                 qPrintable(verdict.text));
        QVERIFY(!verdict.text.contains(SuccessVerdict));
        QCOMPARE(logger_->Configuration().System.Name, kept);
        QVERIFY2(frame.statusBar()->currentMessage().contains(
                     QStringLiteral("but the logger does not hold all of it")),
                 qPrintable(frame.statusBar()->currentMessage()));
    }

    void aBackupThatCannotBeSavedStopsTheSendAndSaysWhy() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        Retrieve(frame);
        // Read after Retrieve, so the check below compares with the logger as it was just before
        // the send.
        const ConfigurationModel before = logger_->Configuration();
        // The data folder is a file: no backup folder can be made there, not even by root.
        const QString blocked = dataHome_->filePath(QStringLiteral("not-a-folder"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Set only now, after the program started and retrieved, so it is the send that meets the
        // blocked folder.
        qputenv("XDG_DATA_HOME", blocked.toLocal8Bit());
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Must Not Arrive"));
        // Cleared so the log holds only what the send did; no logged line may then start with
        // "Name ".
        logger_->ClearCommandLog();
        Click(Control(frame, SystemForm, 1502));

        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Warning);
        QVERIFY2(boxes.Seen()[0].text.startsWith(QStringLiteral("Nothing was sent: the backup")),
                 qPrintable(boxes.Seen()[0].text));
        QCOMPARE(logger_->Configuration().System.Name, before.System.Name);
        for (const sim::LoggedCommand& command : logger_->CommandLog())
            QVERIFY2(command.text.rfind("Name ", 0) != 0, "a configuration line was sent");
    }

    void unacknowledgedCommandsAreListedOnceAndNeverPassForSuccess() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        Retrieve(frame);
        // Sent as the logger holds it: the one thing wrong is the missing OK.
        sim::FaultOptions faults;
        // The simulator gives no OK to any line starting with this prefix.
        faults.neverAcknowledge = {"RepInterval "};
        logger_->SetFaults(faults);
        Click(Control(frame, SystemForm, 1502));

        // Two boxes: first the list of unacknowledged commands, then the verdict.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(2), Timeout);
        QCOMPARE(boxes.Seen()[0].caption, QStringLiteral("Commands with no response"));
        const QString listed = boxes.Seen()[0].text;
        QVERIFY(listed.startsWith(QStringLiteral("RepInterval ")));
        const SeenBox& verdict = boxes.Seen()[1];
        QCOMPARE(verdict.icon, QMessageBox::Warning);
        QVERIFY2(verdict.text.contains(QStringLiteral("did not acknowledge 1 command")),
                 qPrintable(verdict.text));
        // The verdict counts the commands but does not repeat the list from the first box.
        QVERIFY(!verdict.text.contains(listed));
        QVERIFY(!verdict.text.contains(SuccessVerdict));
        QVERIFY2(frame.statusBar()->currentMessage().contains(
                     QStringLiteral("but the logger does not hold all of it")),
                 qPrintable(frame.statusBar()->currentMessage()));
    }

    void quickSendFromTheLoggerMenuSendsOnlyTheChangedLine() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        Retrieve(frame);
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Quick Station"));
        // Cleared so only Quick Send's lines are counted below.
        logger_->ClearCommandLog();
        frame.Command(LoggerQuickSendCommand)->trigger();

        QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{SuccessVerdict}, Timeout);
        QCOMPARE(logger_->Configuration().System.Name, std::string("Quick Station"));
        QStringList settingLines;
        for (const sim::LoggedCommand& command : logger_->CommandLog()) {
            // Each logged line is checked against three setting prefixes; the comparison requires
            // exactly one Name line and no MeasInterval or APN line.
            for (const char* key : {"Name ", "MeasInterval ", "APN "}) {
                if (command.text.rfind(key, 0) == 0) settingLines << QString::fromLatin1(key);
            }
        }
        QCOMPARE(settingLines, QStringList{QStringLiteral("Name ")});
        // Only the start of the status message is checked; the total after "of" is not.
        QVERIFY2(
            frame.statusBar()->currentMessage().contains(QStringLiteral("Quick Send sent 1 of")),
            qPrintable(frame.statusBar()->currentMessage()));
    }

    void sendSettingsTurnedOffStayOffAndTakeNoBackup() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        // trigger toggles each checked command off; the restart below checks that both states were
        // stored in the settings and read back.
        frame.Command(BackupBeforeSendCommand)->trigger();
        frame.Command(VerifyAfterSendCommand)->trigger();
        // Destroyed first, so the restarted program reads the settings the first one wrote.
        app_.reset();
        CMainFrame& restarted = Start();
        QVERIFY(!restarted.Command(BackupBeforeSendCommand)->isChecked());
        QVERIFY(!restarted.Command(VerifyAfterSendCommand)->isChecked());

        // No Retrieve here: only the port and speed are set, and the log is cleared after that, so
        // it holds only what the send did.
        SelectLogger(restarted, SystemForm);
        logger_->ClearCommandLog();
        Click(Control(restarted, SystemForm, 1502));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        // Not read back, so no claim of what the logger holds: what was done, plainly.
        QVERIFY2(QRegularExpression(QStringLiteral("^Sent \\d+ lines; not read back\\.$"))
                     .match(boxes.Seen()[0].text)
                     .hasMatch(),
                 qPrintable(boxes.Seen()[0].text));
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Information);
        // With backup off, the listing used elsewhere in these tests to find a send's backup finds
        // none.
        QVERIFY(ListBackups(DefaultBackupFolder(), "").empty());
        // Neither read: the upload alone talked to the logger.
        for (const sim::LoggedCommand& command : logger_->CommandLog())
            QVERIFY2(command.text != "Config1?\r", "the logger's configuration was read");
    }

    void compareWithFileListsTheDifferencesAndGoesToTheField() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        // A copy of the new document's model, differing only in the two modem fields set next;
        // with the name typed below, the comparison has three rows.
        ConfigurationModel other = app_->Document()->Model();
        other.Modem.APN = "apn.from.file";
        other.Modem.ModemPIN = "9876";
        const QString path = dataHome_->filePath(QStringLiteral("site b.txt"));
        QVERIFY(SaveSetupFile(other, path.toStdString()));
        // Typed but not yet saved into the document: the comparison sees it.
        ClickFormButton(frame, SystemForm);
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Typed Here"));

        // The command opens a file dialog that AnswerFileDialog answers with path; the compare
        // dialog exists once the command returns.
        AnswerFileDialog(path, [&] { frame.Command(CompareWithFileCommand)->trigger(); });
        CCompareDialog* dialog = frame.LoggerCommands().CompareDialog();
        QVERIFY(dialog != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->windowTitle(),
                 QStringLiteral("Compare: This configuration against site b.txt"));
        const QTableWidget& table = *dialog->Table();
        QCOMPARE(table.horizontalHeaderItem(CCompareDialog::ThisColumn)->text(),
                 QStringLiteral("This configuration"));
        QCOMPARE(table.horizontalHeaderItem(CCompareDialog::OtherColumn)->text(),
                 QStringLiteral("site b.txt"));
        // Three rows: the name typed here, and the APN and PIN from the file; every other setting
        // is equal.
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(Row(table, RowOf(table, QStringLiteral("Name"))),
                 (QStringList{"Name", "System", "Typed Here", Shown(other.System.Name)}));
        QCOMPARE(Row(table, RowOf(table, QStringLiteral("APN"))),
                 (QStringList{"APN", "Modem", Shown(app_->Document()->Model().Modem.APN),
                              "apn.from.file"}));
        // A PIN is masked; the new document has none.
        QVERIFY(app_->Document()->Model().Modem.ModemPIN.empty());
        // The file's PIN shows masked as "****", while this side's empty PIN shows as "(empty)".
        QCOMPARE(Row(table, RowOf(table, QStringLiteral("ModemPIN"))),
                 (QStringList{"ModemPIN", "Modem", "(empty)", "****"}));
        QVERIFY(boxes.Seen().empty());

        // A double-click on the APN row (a click, then the press that makes it double) shows the
        // modem form with the focus in the APN field.
        const int apnRow = RowOf(table, QStringLiteral("APN"));
        QWidget* viewport = dialog->Table()->viewport();
        const QRect cell =
            dialog->Table()->visualItemRect(table.item(apnRow, CCompareDialog::FormColumn));
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, cell.center());
        QVERIFY(frame.Form(ModemForm)->isVisible());
        // The active view becomes the modem form, and within the main frame the focus goes to the
        // APN field.
        QCOMPARE(app_->Document()->ActiveView()->FormNumber(), ModemForm);
        QWidget* apn = Control(frame, ModemForm, ApnField);
        QCOMPARE(frame.focusWidget(), apn);
        // hasFocus also needs the window to be active, which may take further events, hence the
        // retrying check.
        QTRY_VERIFY(apn->hasFocus());
        QVERIFY(dialog->isVisible());  // still there for the next row
    }

    void compareWithLoggerShowsWhatDiffersAndKeepsTheDocument() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        Retrieve(frame);
        const ConfigurationModel logger = logger_->Configuration();
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Not Sent Yet"));
        logger_->ClearCommandLog();

        frame.Command(CompareWithLoggerCommand)->trigger();
        // The dialog opens only after the logger was read, so the System? query is already logged
        // and a zero wait is enough.
        QTRY_VERIFY_WITH_TIMEOUT(frame.LoggerCommands().CompareDialog() != nullptr, Timeout);
        QVERIFY(logger_->WaitForCommand("System?\r", std::chrono::milliseconds(0)));
        const QTableWidget& table = *frame.LoggerCommands().CompareDialog()->Table();
        QCOMPARE(frame.LoggerCommands().CompareDialog()->windowTitle(),
                 QStringLiteral("Compare: This configuration against Logger"));
        // One row: only the typed name differs from what was just retrieved.
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(Row(table, 0), (QStringList{"Name", "System", "Not Sent Yet",
                                             QString::fromStdString(logger.System.Name)}));
        // The logger's configuration was only compared: the document and the form keep theirs.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(app_->Document()->Model().System.Name, std::string("Not Sent Yet"));
        QCOMPARE(TextOf(Control(frame, SystemForm, NameField)), QStringLiteral("Not Sent Yet"));
        // The logger's serial number stays known to the commands after the comparison.
        QCOMPARE(frame.LoggerCommands().LoggerSerialNumber(), logger.System.SN);
        QVERIFY(boxes.Seen().empty());
    }

    void restoreSendsTheChosenBackupBack() {
        MessageBoxes boxes;
        // The unsaved-changes question before Restore is answered with Discard and, unlike the
        // start questions, kept among the boxes seen.
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        CMainFrame& frame = Start();
        const ConfigurationModel original = logger_->Configuration();
        Retrieve(frame);
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Replaced Station"));
        Click(Control(frame, SystemForm, 1502));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        QCOMPARE(logger_->Configuration().System.Name, std::string("Replaced Station"));
        // Only the restore's boxes are left for the checks below.
        boxes.Clear();
        // A person takes more than a second to get here: a backup of the same second would
        // take the first one's name.
        const auto taken = ListBackups(DefaultBackupFolder(), "").at(0).takenAt;
        QTRY_VERIFY_WITH_TIMEOUT(
            std::chrono::system_clock::now() - taken >= std::chrono::seconds(1), 3000);

        const std::string backup = ListBackups(DefaultBackupFolder(), "").at(0).path;
        QFile backupFile(QString::fromStdString(backup));
        QVERIFY(backupFile.open(QIODevice::ReadOnly));
        // The backup's bytes, to show at the end that restoring, editing and saving leave the file
        // untouched.
        const QByteArray backupBytes = backupFile.readAll();
        QStringList listed;
        // The list must hold one row, the send's backup, naming the logger's serial number; that
        // first row is restored.
        AnswerBackupDialog(listed, [&] { frame.Command(RestoreFromBackupCommand)->trigger(); });
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed[0].contains(QString::fromStdString(original.System.SN)));
        QTRY_VERIFY_WITH_TIMEOUT(boxes.Texts().contains(SuccessVerdict), Timeout);
        // Exactly two boxes: the save question, then the verdict.
        QCOMPARE(boxes.Texts().size(), 2);
        QVERIFY2(
            boxes.Texts()[0].startsWith(QStringLiteral("Save changes to Retrieved from logger ")),
            qPrintable(boxes.Texts()[0]));
        QCOMPARE(boxes.Texts()[1], SuccessVerdict);
        QCOMPARE(logger_->Configuration().System.Name, original.System.Name);
        QCOMPARE(TextOf(Control(frame, SystemForm, NameField)),
                 QString::fromStdString(original.System.Name));
        // Restoring took a backup of its own first: the replaced configuration is kept too.
        QCOMPARE(ListBackups(DefaultBackupFolder(), original.System.SN).size(), std::size_t(2));

        // The backup stays as it was taken: the restored configuration is untitled, and Save
        // asks where it goes.
        const QString backupName = QFileInfo(QString::fromStdString(backup)).fileName();
        // The title names the backup, with no "*" right after the restore.
        QCOMPARE(ShownTitle(frame),
                 QStringLiteral("Restored from %1 - BrevantSetup").arg(backupName));
        TypeInto(Control(frame, SystemForm, NameField), QStringLiteral("Edited After Restore"));
        QCOMPARE(ShownTitle(frame),
                 QStringLiteral("Restored from %1* - BrevantSetup").arg(backupName));
        const QString saved = settingsHome_.filePath(QStringLiteral("restored.txt"));
        // The command opens a file dialog answered with restored.txt; the title then takes that
        // file's name.
        AnswerFileDialog(saved, [&] { frame.Command(57603)->trigger(); });
        QVERIFY(QFile::exists(saved));
        QCOMPARE(ShownTitle(frame), QStringLiteral("restored.txt - BrevantSetup"));
        QFile again(QString::fromStdString(backup));
        QVERIFY(again.open(QIODevice::ReadOnly));
        // The backup's bytes match those read before the restore.
        QCOMPARE(again.readAll(), backupBytes);
    }

private:
    // Replaces any running program; qFatal ends the whole run, since no test can go on without the
    // program.
    CMainFrame& Start() {
        app_ = StartProgram();
        if (!app_) qFatal("the program did not start");
        return *app_->MainFrame();
    }

    // Types COM250, mapped to the simulator in init, and the simulator's line speed into the
    // form's two port fields.
    void SelectLogger(CMainFrame& frame, int formNumber) {
        ClickFormButton(frame, formNumber);
        TypeInto(Control(frame, formNumber, 1103), QStringLiteral("COM250"));
        TypeInto(Control(frame, formNumber, 1105), QString::number(logger_->LineSpeed()));
    }

    // Retrieve on the system form, which stays shown.
    void Retrieve(CMainFrame& frame) {
        SelectLogger(frame, SystemForm);
        // Retrieve is done once the serial-number field shows the logger's serial number.
        Click(Control(frame, SystemForm, 1503));
        QTRY_COMPARE_WITH_TIMEOUT(TextOf(Control(frame, SystemForm, 1525)),
                                  QString::fromStdString(logger_->Configuration().System.SN),
                                  Timeout);
    }

    // Runs action, which opens the backup list, notes each row's cells and restores the first.
    static void AnswerBackupDialog(QStringList& rows, const std::function<void()>& action) {
        // Polls as AnswerFileDialog does: inside the dialog's modal loop it records each row as
        // its cells joined by spaces, selects row 0 and accepts.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CBackupDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            poll.stop();
            for (int row = 0; row < dialog->Table()->rowCount(); ++row)
                rows << Row(*dialog->Table(), row).join(QLatin1Char(' '));
            dialog->Table()->selectRow(0);
            dialog->accept();
        });
        poll.start(10);
        action();
        poll.stop();
    }

    // Lives for the whole class, so settings written in one test remain for the next unless
    // cleanup removes them.
    QTemporaryDir settingsHome_;
    // Held as optionals so that init can replace them with fresh ones for each test.
    std::optional<QTemporaryDir> dataHome_;
    std::optional<sim::LoggerSimulator> logger_;
    // Declared last, so it is destroyed before the simulator and the folders even when cleanup
    // does not run.
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(CheckedSendTest);
#include "checkedsend_test.moc"
