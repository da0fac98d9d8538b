// The buttons of the system form against the logger simulator on a pseudo-terminal, answered by
// the logger commands as in the program: Retrieve shows the logger's values on the visible form,
// Send puts typed values into the logger, Set Default Config brings back the logger's defaults,
// and a button pressed while the logger is in use saves the form and starts nothing.
#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/loggercommands.h"
#include "forms/modemview.h"
#include "model/backups.h"
#include "model/setupfile.h"
#include "forms/systemview.h"
#include "formtestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace formtest;
using namespace std::chrono_literals;

namespace {

constexpr int OperationTimeoutMs = 60000;

// The main window as the logger commands see it, for forms on their own: the shown form is the
// active one, and nothing is asked before an operation replaces the model.
class FormsHost : public LoggerCommandsHost {
public:
    explicit FormsHost(TestFrame& frame) : frame_(frame) {}
    void SetCommands(CLoggerCommands* commands) { commands_ = commands; }

    QWidget* Window() override { return ShownConfigurationForm(); }
    bool AskBeforeLoggerReplaces(const QString&) override { return true; }
    CFormView* ShownConfigurationForm() override { return dynamic_cast<CFormView*>(frame_.active); }
    bool SaveShownForm() override { return frame_.active == nullptr || frame_.active->Save(); }
    void ShowStatus(const QString&) override {}
    bool ReplaceDocument(const QString&) override { return false; }
    bool RestoreDocument(const QString&) override { return false; }
    void GoToSetting(int, int) override {}
    void ShowOperationRunning(bool running) override { commands_->SetOperationRunning(running); }
    QString LastOperationPhase() override { return {}; }
    void ShowLoggerOutOfService(const QString&) override {}

private:
    TestFrame& frame_;
    CLoggerCommands* commands_ = nullptr;
};

}  // namespace

class FormOperationsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void retrieveShowsTheLoggersValuesOnTheVisibleForm();
    void sendPutsTheTypedValuesIntoTheLogger();
    void aRejectedNumberStopsTheSendUntilItIsMended();
    void setDefaultConfigAsksKeepsABackupAndShowsTheLoggersDefaults();
    void aButtonPressedWhileTheLoggerIsInUseSavesAndStartsNothing();

private:
    enum class Press { NothingStarted, Ended, StillRunning };
    // Presses the button and waits until its operation has ended and the forms are refreshed.
    Press PressAndWait(int button);
    void Retrieve() { QCOMPARE(PressAndWait(system_->PcCom().retrieve), Press::Ended); }

    std::unique_ptr<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupDoc> document_;
    TestFrame frame_;
    std::unique_ptr<TestFrontEnd> frontEnd_;
    std::unique_ptr<CSystemView> system_;
    std::unique_ptr<CModemView> modem_;
    std::unique_ptr<FormsHost> host_;
    std::unique_ptr<CLoggerCommands> commands_;
    std::unique_ptr<MessageBoxRecorder> boxes_;
};

void FormOperationsTest::init() {
    logger_ = std::make_unique<sim::LoggerSimulator>();
    logger_->Start();
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);

    document_ = std::make_unique<CTalmarSetupDoc>(LinkTiming::Compressed());
    document_->SetFrame(&frame_);
    frontEnd_ = std::make_unique<TestFrontEnd>(*document_, frame_);
    system_ = AddForm<CSystemView>(*document_);
    modem_ = AddForm<CModemView>(*document_);
    frame_.active = system_.get();
    host_ = std::make_unique<FormsHost>(frame_);
    commands_ = std::make_unique<CLoggerCommands>(*document_, *host_, frame_, *frontEnd_, nullptr);
    host_->SetCommands(commands_.get());
    commands_->AttachForm(system_.get());
    commands_->AttachForm(modem_.get());
    boxes_ = std::make_unique<MessageBoxRecorder>();

    // A new document probes the ports: the simulator's is the only one, so the port list
    // offers it and the form selects it. The user sets the logger's speed.
    QVERIFY(document_->OnNewDocument());
    // The user has agreed to send this document.
    document_->SetSendConfirmed(true);
    document_->SendInitialUpdate();
    QCOMPARE(ShownText(system_->FindControl(1103)), "COM250");
    system_->show();
    Type(system_->FindControl(1105), QString::number(logger_->LineSpeed()));
}

void FormOperationsTest::cleanup() {
    boxes_.reset();
    commands_.reset();
    host_.reset();
    modem_.reset();
    system_.reset();
    document_.reset();  // stops and joins an operation still running
    frontEnd_.reset();
    logger_.reset();
}

FormOperationsTest::Press FormOperationsTest::PressAndWait(int button) {
    const int before = frontEnd_->finished.load();
    const size_t progressBefore = frontEnd_->Progress().size();
    QTest::mouseClick(system_->FindControl(button), Qt::LeftButton);
    // A started operation reports progress at once, however soon it ends.
    const bool started =
        document_->Runner().Running() || frontEnd_->Progress().size() != progressBefore;
    if (!started) return Press::NothingStarted;
    // An upload posts nothing to refresh the forms; the runner's end is its end.
    const bool ended = QTest::qWaitFor(
        [&] { return !document_->Runner().Running() && frontEnd_->finished.load() == before + 1; },
        OperationTimeoutMs);
    return ended ? Press::Ended : Press::StillRunning;
}

void FormOperationsTest::retrieveShowsTheLoggersValuesOnTheVisibleForm() {
    Retrieve();
    const ConfigurationModel logger = logger_->Configuration();
    QCOMPARE(ShownText(system_->FindControl(1526)), QString::fromStdString(logger.System.Name));
    QCOMPARE(ShownText(system_->FindControl(1525)), QString::fromStdString(logger.System.SN));
    QCOMPARE(ShownText(system_->FindControl(1527)), QString::number(logger.System.MeasInterval));
    QCOMPARE(ShownText(system_->FindControl(1528)), QString::number(logger.System.MeasDelay));
    QCOMPARE(ShownText(system_->FindControl(1535)),
             QString::fromStdString(logger.System.RS485Address));
    QCOMPARE(qobject_cast<QCheckBox*>(system_->FindControl(1075))->isChecked(),
             logger.System.EWS == 1);
    QVERIFY(!ShownText(system_->FindControl(1108)).isEmpty());  // the logger's model
    QVERIFY(frontEnd_->Boxes().empty());
    QVERIFY(!frontEnd_->Progress().empty());

    // The hidden modem form shows the new values once it is loaded (switched to).
    modem_->Load();
    QCOMPARE(ShownText(modem_->FindControl(1063)), QString::fromStdString(logger.Modem.APN));
    QCOMPARE(ShownText(modem_->FindControl(1062)), QString::fromStdString(logger.Modem.ModemPIN));
}

void FormOperationsTest::sendPutsTheTypedValuesIntoTheLogger() {
    Retrieve();
    Type(system_->FindControl(1526), "Riverside 2");
    Type(system_->FindControl(1527), "120");
    Type(system_->FindControl(1529), "1200");
    QCOMPARE(PressAndWait(system_->PcCom().send), Press::Ended);

    const ConfigurationModel logger = logger_->Configuration();
    QCOMPARE(logger.System.Name, "Riverside 2");
    QCOMPARE(logger.System.MeasInterval, 120);
    QCOMPARE(logger.System.LogInterval, 1200);
    QVERIFY(frontEnd_->Boxes().empty());
    QVERIFY(boxes_->boxes.empty());
}

void FormOperationsTest::aRejectedNumberStopsTheSendUntilItIsMended() {
    Retrieve();
    Type(system_->FindControl(1527), "90");    // saved before MeasDelay
    Type(system_->FindControl(1528), "256");   // rejected
    Type(system_->FindControl(1526), "Kept");  // saved after it
    logger_->ClearCommandLog();
    QCOMPARE(PressAndWait(system_->PcCom().send), Press::NothingStarted);

    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(boxes_->boxes[0].text, "Enter an integer between 0 and 255.");
    QVERIFY(!logger_->WaitForCommand("SaveConfig\r", 0ms));
    QVERIFY(logger_->Configuration().System.MeasInterval != 90);

    // Mended, the send takes every field the user typed.
    Type(system_->FindControl(1528), "25");
    QCOMPARE(PressAndWait(system_->PcCom().send), Press::Ended);
    const ConfigurationModel logger = logger_->Configuration();
    QCOMPARE(logger.System.MeasInterval, 90);
    QCOMPARE(logger.System.MeasDelay, 25);
    QCOMPARE(logger.System.Name, std::string("Kept"));
}

void FormOperationsTest::setDefaultConfigAsksKeepsABackupAndShowsTheLoggersDefaults() {
    QTemporaryDir backups;
    QVERIFY(backups.isValid());
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", backups.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
    Retrieve();
    const ConfigurationModel defaults = sim::DefaultConfiguration();
    const ConfigurationModel before = logger_->Configuration();
    QVERIFY(ShownText(system_->FindControl(1528)) != QString::number(defaults.System.MeasDelay));

    // One click resets nothing: the user is asked, and Cancel leaves the logger be.
    logger_->ClearCommandLog();
    boxes_->answer = QMessageBox::Cancel;
    QCOMPARE(PressAndWait(1582), Press::NothingStarted);
    QCOMPARE(boxes_->boxes.size(), 1u);
    QCOMPARE(boxes_->boxes[0].text,
             "Reset the logger on COM250 to its default configuration? Its current "
             "configuration is saved as a backup first.");
    QVERIFY(logger_->CommandLog().empty());

    boxes_->answer = QMessageBox::Yes;
    QCOMPARE(PressAndWait(1582), Press::Ended);
    QVERIFY(logger_->WaitForCommand("SetDefaultConfig\r", 0ms));
    // The configuration it held is kept where Send keeps its backups.
    const std::vector<BackupEntry> kept = ListBackups(DefaultBackupFolder(), before.System.SN);
    QCOMPARE(kept.size(), 1u);
    ConfigurationModel backup;
    QVERIFY(OpenSetupFile(backup, kept[0].path));
    QCOMPARE(backup.System.Name, before.System.Name);
    QCOMPARE(ShownText(system_->FindControl(1528)), QString::number(defaults.System.MeasDelay));
    QCOMPARE(ShownText(system_->FindControl(1526)),
             QString::fromStdString(logger_->Configuration().System.Name));
    QVERIFY(frontEnd_->Boxes().empty());
}

void FormOperationsTest::aButtonPressedWhileTheLoggerIsInUseSavesAndStartsNothing() {
    // The live view holds the logger.
    document_->Line().busy.store(BusyLiveView);
    logger_->ClearCommandLog();
    for (int button : {1582, system_->PcCom().send, system_->PcCom().retrieve}) {
        const QString typed = QString::number(button % 100);
        Type(system_->FindControl(1527), typed);
        QCOMPARE(PressAndWait(button), Press::NothingStarted);
        QCOMPARE(document_->Model().System.MeasInterval, typed.toInt());  // saved all the same
    }
    QVERIFY(boxes_->boxes.empty());  // a refused start says nothing
    QVERIFY(logger_->CommandLog().empty());
}

BREVANT_QTEST(FormOperationsTest);
#include "formoperations_test.moc"
