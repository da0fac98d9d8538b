/*
 * Routes the Logger menu, the File menu's Compare with File and the forms' PC COM buttons to the
 * document's operation runner. Each command first saves the shown form into the model and asks
 * whatever it must. Then it starts an upload, retrieval or default reset and reports how the start
 * went. When an operation ends, OperationFinished turns its outcome into a status-bar line and,
 * for a checked send, a verdict box. Compare with Logger runs a retrieval through a second front
 * end whose model only feeds a non-modal comparison dialog. Backup Before Send and Verify After
 * Send persist in the user's settings.
 */
#include "app/loggercommands.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStringList>
#include <QTime>

#include <set>
#include <utility>
#include <vector>

#include "app/backupdialog.h"
#include "app/comparedialog.h"
#include "app/menucommand.h"
#include "app/qtfrontend.h"
#include "app/setupfiles.h"
#include "document/filesend.h"
#include "document/talmarsetupdoc.h"
#include "forms/formview.h"
#include "forms/systemview.h"
#include "link/portinfo.h"
#include "link/portmap.h"
#include "model/backups.h"
#include "model/compare.h"
#include "pccom/pccomgroup.h"
#include "ui/findingstext.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

// Where the Logger menu keeps its two send settings in the user's settings store.
const QString SendSettingsGroup = QStringLiteral("Logger");
const QString BackupBeforeSendKey = QStringLiteral("BackupBeforeSend");
const QString VerifyAfterSendKey = QStringLiteral("VerifyAfterSend");

// For example, what = "Restore from a backup" ends the text with "Restore from a backup once it
// has ended."
QString LoggerInUseText(const QString& what) {
    return QStringLiteral(
               "The logger is in use (a logger operation or the live view is "
               "running). %1 once it has ended.")
        .arg(what);
}

}  // namespace

// The comparison front end reports its outcomes to OnCompareRetrieved, not to the handler behind
// frontEnd_, so a comparison's read takes its own path at the end.
CLoggerCommands::CLoggerCommands(CTalmarSetupDoc& document, LoggerCommandsHost& host,
                                 DocumentFrame& frame, OperationFrontEnd& frontEnd,
                                 QObject* parent)
    : QObject(parent),
      document_(document),
      host_(host),
      frontEnd_(frontEnd),
      compareFrontEnd_(std::make_unique<CQtFrontEnd>(
          parent, frame,
          [this](const OperationOutcome& outcome) { OnCompareRetrieved(outcome); })) {}

CLoggerCommands::~CLoggerCommands() = default;

CCompareDialog* CLoggerCommands::CompareDialog() const {
    return compareDialog_.data();
}

// Only the comparison front end is detached; frontEnd_ is held by reference and is not owned here.
void CLoggerCommands::Detach() {
    compareFrontEnd_->Detach();
}

void CLoggerCommands::CreateLoggerMenu(QMenuBar* bar) {
    QMenu* logger = bar->addMenu(QStringLiteral("&Logger"));
    // Wraps a command so that it runs on the host's shown configuration form. When there is none,
    // the menu command does nothing.
    const auto onShownForm = [this](auto command) {
        return [this, command] {
            if (CFormView* form = host_.ShownConfigurationForm()) command(form);
        };
    };
    QAction* send =
        AddMenuCommand(this, logger, LoggerSendCommand, "&Send",
                       "Send this configuration to the logger, with the checks below", {"F9"});
    connect(send, &QAction::triggered, this,
            onShownForm([this](CFormView* form) { Send(form, false); }));
    QAction* quickSend =
        AddMenuCommand(this, logger, LoggerQuickSendCommand, "&Quick Send",
                       "Send only the settings that differ from what the logger holds");
    connect(quickSend, &QAction::triggered, this,
            onShownForm([this](CFormView* form) { Send(form, true); }));
    QAction* retrieve =
        AddMenuCommand(this, logger, LoggerRetrieveCommand, "&Retrieve",
                       "Read the logger's configuration into this document", {"Ctrl+R"});
    connect(retrieve, &QAction::triggered, this,
            onShownForm([this](CFormView* form) { Retrieve(form); }));
    logger->addSeparator();
    connect(AddMenuCommand(this, logger, CompareWithLoggerCommand, "&Compare with Logger...",
                           "List the settings in which the logger differs from this "
                           "configuration"),
            &QAction::triggered, this, &CLoggerCommands::OnCompareWithLogger);
    QAction* restore = AddMenuCommand(
        this, logger, RestoreFromBackupCommand, "Restore from Bac&kup...",
        "Send a backup of the logger's configuration, taken before a send, back to it");
    connect(restore, &QAction::triggered, this, &CLoggerCommands::OnRestoreFromBackup);
    logger->addSeparator();

    // Each setting is on unless the user turned it off.
    const auto addSetting = [this, logger](int command, const char* text, const char* prompt,
                                           const QString& key, bool SendChecks::*setting) {
        QSettings settings;
        settings.beginGroup(SendSettingsGroup);
        // Reads the stored value through a pointer to the SendChecks member, with true when the
        // key was never stored. The checked state then mirrors it.
        sendSettings_.*setting = settings.value(key, true).toBool();
        QAction* action = AddMenuCommand(this, logger, command, text, prompt);
        action->setCheckable(true);
        action->setChecked(sendSettings_.*setting);
        // Each toggle updates the member and the stored value together, so a later Send and the
        // next start of the program agree. key and setting are captured by value because the slot
        // outlives this call.
        connect(action, &QAction::toggled, this, [this, key, setting](bool on) {
            sendSettings_.*setting = on;
            QSettings store;
            store.beginGroup(SendSettingsGroup);
            store.setValue(key, on);
        });
    };
    addSetting(BackupBeforeSendCommand, "&Backup Before Send",
               "Save the logger's configuration in the backup folder before each send",
               BackupBeforeSendKey, &SendChecks::backup);
    addSetting(VerifyAfterSendCommand, "&Verify After Send",
               "Read the configuration back after each send and compare it with what was sent",
               VerifyAfterSendKey, &SendChecks::verify);

    logger->addSeparator();
    connect(AddMenuCommand(this, logger, NetworkPortsCommand, "&Network Ports...",
                           "Give loggers reached over the network a COM number of their own"),
            &QAction::triggered, this, &CLoggerCommands::OnNetworkPorts);

    // These four are enabled and disabled together by UpdateOperationCommands. Compare and Network
    // Ports are not in the list and stay enabled. The list is refreshed each time the menu opens,
    // since the shown form or the running state may have changed.
    operationCommands_ = {send, quickSend, retrieve, restore};
    connect(logger, &QMenu::aboutToShow, this, &CLoggerCommands::UpdateOperationCommands);
}

void CLoggerCommands::AttachForm(CFormView* form) {
    CPcComGroup* pcCom = form->PcComGroup();
    // Buttons on a form act on that form, whichever form the host shows.
    connect(pcCom, &CPcComGroup::SendRequested, this, [this, form] { Send(form, false); });
    connect(pcCom, &CPcComGroup::RetrieveRequested, this, [this, form] { Retrieve(form); });
    // As Ctrl+C on the command line: the operation ends at its next step, as "stopped".
    connect(pcCom, &CPcComGroup::StopRequested, this, [this] { document_.Runner().RequestStop(); });
    // Only the system form offers Set Default Config.
    if (auto* system = qobject_cast<CSystemView*>(form)) {
        connect(system, &CSystemView::SetDefaultConfigRequested, this,
                [this, system] { SetDefaultConfig(system); });
    }
    // A form attached while an operation runs starts in the same state as the others.
    form->SetOperationRunning(operationRunning_);
}

// Any nonzero Busy value counts, the live view's included.
bool CLoggerCommands::LoggerInUse() const {
    return document_.Runner().Busy() != 0;
}

// Like LoggerInUse, but a Busy value equal to BusyLiveView alone does not count.
bool CLoggerCommands::ModelOperationRunning() const {
    const uint32_t busy = document_.Runner().Busy();
    return busy != 0 && busy != BusyLiveView;
}

void CLoggerCommands::Send(CFormView* form, bool changedOnly) {
    // A rejected field stops the send: the logger would get a configuration without the edit.
    if (!form->Save()) return;
    // The opened-file check comes first: a file that is refused or declined never reaches the send
    // question.
    if (!ConfirmSendOfOpenedFile(form) || !ConfirmSend()) return;
    // A copy, so changedOnly and a default backup folder apply to this send only and never reach
    // the stored settings.
    SendChecks checks = sendSettings_;
    checks.changedOnly = changedOnly;
    if (checks.backup && checks.backupFolder.empty()) checks.backupFolder = DefaultBackupFolder();
    ReportStart(form, document_.StartCheckedUpload(checks, frontEnd_));
}

void CLoggerCommands::Retrieve(CFormView* form) {
    // Saving first puts the form's edits into the model, so the question about unsaved changes
    // covers them.
    if (!form->Save() || !host_.AskBeforeLoggerReplaces(QStringLiteral("Retrieve"))) return;
    ReportStart(form, document_.StartRetrieval(frontEnd_));
}

void CLoggerCommands::SetDefaultConfig(CFormView* form) {
    if (!form->Save()) return;
    // Busy: the start would be refused without a word, so there is nothing to ask.
    if (LoggerInUse()) return;
    if (!host_.AskBeforeLoggerReplaces(QStringLiteral("Set Default Config"))) return;
    // A field logger's whole configuration is at stake: the user says so first, and it is
    // kept where Send keeps its backups.
    const QString port = QString::fromStdString(document_.Model().PcCom.Port);
    const int answer = ShowMessageBox(
        form, QMessageBox::Question, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("Reset the logger on %1 to its default configuration? Its current "
                       "configuration is saved as a backup first.")
            .arg(port),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Yes) return;
    // The backup goes to the set folder, or to the default one when none is set.
    ReportStart(form, document_.StartDefaultResetWithBackup(BackupFolder(), frontEnd_));
}

bool CLoggerCommands::ConfirmSendOfOpenedFile(CFormView* form) {
    // With no report, or with a busy logger whose start will be refused anyway, there is nothing
    // to ask.
    const SetupFileReport* report = document_.OpenedFileReport();
    if (report == nullptr || LoggerInUse()) return true;
    const QString name = QString::fromStdString(document_.Title());
    switch (FileSendRule(*report, false)) {
        case FileSend::SendAsIs: return true;
        case FileSend::NeverSent:
            ShowMessageBox(form, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                           QStringLiteral("%1 sets no setting of the logger: it is not a setup "
                                          "file. Nothing was sent.")
                               .arg(name));
            return false;
        case FileSend::NeedsConsent: break;
    }
    // Every setting a file leaves out is sent as its default: a file the program would not have
    // written could wipe the logger's configuration.
    const int answer = ShowMessageBox(
        form, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        FindingsText(name, *report) +
            QStringLiteral("\n\nSend it anyway? Every setting it does not name is sent with its "
                           "default value."),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

std::string CLoggerCommands::BackupFolder() const {
    return sendSettings_.backupFolder.empty() ? DefaultBackupFolder() : sendSettings_.backupFolder;
}

// Started switches on the host's running display. NotStarted shows the runner's reason in an error
// box over the form. Busy shows nothing.
void CLoggerCommands::ReportStart(CFormView* form, const StartResult& result) {
    if (result.status == StartStatus::Started) host_.ShowOperationRunning(true);
    // Busy: another operation or the live view runs, and the user is told nothing.
    if (result.status == StartStatus::NotStarted) {
        ShowMessageBox(form, QMessageBox::Critical, QString::fromLatin1(ErrorCaption),
                       QString::fromStdString(result.reason));
    }
}

bool CLoggerCommands::ConfirmSend() {
    // Busy: the start is refused anyway, and says why.
    if (document_.SendConfirmed() || LoggerInUse()) return true;
    QSettings settings;
    // The stored answer defaults to asking. Once "Don't ask again" is ticked with Send, no later
    // document asks again.
    if (!settings.value(AskBeforeSendKey, true).toBool()) return true;
    bool dontAsk = false;
    MessageBoxExtras extras;
    extras.checkBoxText = QStringLiteral("Don't ask again");
    extras.checked = &dontAsk;
    extras.buttonTexts = {{QMessageBox::Yes, QStringLiteral("Send")}};
    // With an empty port the question reads "(no port chosen)" instead of ending on a blank.
    const QString port = QString::fromStdString(document_.Model().PcCom.Port);
    const int answer = ShowMessageBox(
        host_.Window(), QMessageBox::Question, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("Send %1 to the logger on %2? The logger's configuration is replaced by "
                       "the one on the forms.")
            .arg(ShownPath(document_.Title()),
                 port.isEmpty() ? QStringLiteral("(no port chosen)") : port),
        QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Yes, extras);
    if (answer != QMessageBox::Yes) return false;
    // Stored only with Send: ticking the box and then cancelling keeps the question.
    if (dontAsk) settings.setValue(AskBeforeSendKey, false);
    // Once for each document: a second Send of the same configuration is no surprise.
    document_.SetSendConfirmed(true);
    return true;
}

void CLoggerCommands::UpdateOperationCommands() {
    // The live view has no Send or Retrieve of its own, and nothing to send from; a running
    // operation would refuse them without a word.
    const bool enabled = !operationRunning_ && host_.ShownConfigurationForm() != nullptr;
    for (QAction* action : operationCommands_) {
        if (action != nullptr) action->setEnabled(enabled);
    }
}

void CLoggerCommands::SetOperationRunning(bool running) {
    // The clock restarts only on the change from idle to running. Repeated calls during one
    // operation keep its start time, so EndStamp measures the whole operation.
    if (running && !operationRunning_) operationClock_.start();
    operationRunning_ = running;
    UpdateOperationCommands();
}

// Forms the end stamp of the status lines. For example, an operation of 12345 ms ending at 14:07
// gives "at 14:07 (12.3 s)". If the clock was never started, it gives 0.0 s.
QString CLoggerCommands::EndStamp() const {
    const double seconds =
        operationClock_.isValid() ? static_cast<double>(operationClock_.elapsed()) / 1000.0 : 0.0;
    return QStringLiteral("at %1 (%2 s)")
        .arg(QTime::currentTime().toString(QStringLiteral("hh:mm")))
        .arg(seconds, 0, 'f', 1);
}

void CLoggerCommands::AddFileCommands(QMenu* file) {
    connect(AddMenuCommand(this, file, CompareWithFileCommand, "Co&mpare with File...",
                           "List the settings in which a setup file differs from this "
                           "configuration"),
            &QAction::triggered, this, &CLoggerCommands::OnCompareWithFile);
}

// For a stopped operation it shows the stop text, handles a stopped upload, and returns false so
// the caller adds nothing. Otherwise it returns true after the service-mode and cause updates.
bool CLoggerCommands::ShowEndInStatusBar(const OperationOutcome& outcome) {
    if (outcome.stopped) {
        host_.ShowStatus(QString::fromStdString(outcome.StoppedText()));
        if (outcome.kind == OperationKind::Upload) ReportStoppedUpload(outcome);
        return false;
    }
    // Every operation that ends without a failure has taken the logger out of service mode.
    if (outcome.linkError == LinkOk) host_.ShowLoggerOutOfService(QString());
    // The message box has said what failed; the status bar adds what the user can do about it.
    if (!outcome.linkErrorCause.empty())
        host_.ShowStatus(QString::fromStdString(outcome.linkErrorCause));
    return true;
}

void CLoggerCommands::OperationFinished(const OperationOutcome& outcome) {
    if (!ShowEndInStatusBar(outcome)) return;
    // The serial number from a successful retrieval names the logger in later status lines and
    // picks its backups in Restore from Backup.
    if (outcome.kind == OperationKind::Retrieval && outcome.linkError == LinkOk && outcome.model)
        loggerSerialNumber_ = outcome.model->System.SN;
    // A checked upload gets the verdict box, and a reset with a backup gets the backup's path.
    // Everything else, including an upload without checks, gets a plain status line.
    if (outcome.kind == OperationKind::Upload && outcome.checks) {
        ReportCheckedSend(outcome);
    } else if (outcome.kind == OperationKind::DefaultReset && outcome.resetBackup) {
        ReportDefaultReset(outcome);
    } else {
        ReportOperationEnd(outcome);
    }
}

void CLoggerCommands::ReportOperationEnd(const OperationOutcome& outcome) {
    if (outcome.linkError != LinkOk) {
        // What the user can do about it, when known, says more than when it failed.
        if (!outcome.linkErrorCause.empty()) return;
        // Any kind that is neither retrieval nor upload is called "The reset".
        const char* what = outcome.kind == OperationKind::Retrieval ? "The retrieval"
                           : outcome.kind == OperationKind::Upload  ? "The send"
                                                                    : "The reset";
        // For example: "The send failed at 14:07 (3.2 s): " followed by the link error's text. The
        // flag asks for the upload wording of that text.
        host_.ShowStatus(QStringLiteral("%1 failed %2: %3")
                             .arg(QString::fromLatin1(what), EndStamp(),
                                  QString::fromStdString(LinkErrorText(
                                      outcome.linkError, outcome.kind == OperationKind::Upload))));
        return;
    }
    switch (outcome.kind) {
        case OperationKind::Retrieval:
            host_.ShowStatus(
                loggerSerialNumber_.empty()
                    ? QStringLiteral("Retrieved the logger's configuration %1").arg(EndStamp())
                    : QStringLiteral("Retrieved the configuration of logger %1 %2")
                          .arg(QString::fromStdString(loggerSerialNumber_), EndStamp()));
            return;
        case OperationKind::Upload:
            host_.ShowStatus(
                QStringLiteral("Sent the configuration to the logger %1").arg(EndStamp()));
            return;
        case OperationKind::DefaultReset:
            host_.ShowStatus(
                QStringLiteral("Reset the logger to its default configuration %1").arg(EndStamp()));
            return;
    }
}

// Returns true after telling the user, so a caller can simply return.
bool CLoggerCommands::RefuseWhileLoggerInUse(const QString& what) {
    if (!LoggerInUse()) return false;
    ShowMessageBox(host_.Window(), QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                   LoggerInUseText(what));
    return true;
}

void CLoggerCommands::ReportDefaultReset(const OperationOutcome& outcome) {
    const ResetBackupResult& backup = *outcome.resetBackup;
    // A failed backup or read has shown its box; the status bar keeps what happened in view.
    if (!backup.backupFailure.empty()) {
        host_.ShowStatus(QString::fromStdString(backup.backupFailure));
        return;
    }
    // The backup exists but the reset failed. The line says where the previous configuration is,
    // with the cause first when it is known.
    if (outcome.linkError != LinkOk) {
        QString text = QStringLiteral(
                           "The reset did not finish; the logger's previous "
                           "configuration is in %1")
                           .arg(StatusBarPath(backup.backupPath));
        if (!outcome.linkErrorCause.empty())
            text = QString::fromStdString(outcome.linkErrorCause) + QStringLiteral(" ") + text;
        host_.ShowStatus(text);
        return;
    }
    host_.ShowStatus(QStringLiteral("The logger was reset to its default configuration %1; its "
                                    "previous configuration is in %2")
                         .arg(EndStamp(), StatusBarPath(backup.backupPath)));
}

void CLoggerCommands::ReportCheckedSend(const OperationOutcome& outcome) {
    const SendCheckResult& checks = *outcome.checks;
    QStringList status;
    // Nothing was sent when the read or the backup before it failed.
    const bool sent = outcome.linkError == LinkOk && checks.backupFailure.empty();
    // A setting the logger kept or a command it did not acknowledge is no success.
    const bool incomplete = !checks.differences.empty() || !outcome.noResponseList.empty();
    // The verdict is one of three: failed, sent but incomplete, or sent. Each ends with the end
    // stamp.
    status << (!sent        ? QStringLiteral("The send failed %1")
               : incomplete ? QStringLiteral("Sent the configuration to the logger %1, but the "
                                             "logger does not hold all of it (see the verdict)")
                            : QStringLiteral("Sent the configuration to the logger %1"))
                  .arg(EndStamp());
    if (!checks.backupPath.empty())
        status << QStringLiteral("Backup saved: %1").arg(StatusBarPath(checks.backupPath));
    // For example, 40 lines sent and 160 unchanged give "Quick Send sent 40 of 200 lines; the
    // logger held the others".
    if (checks.linesUnchanged > 0) {
        status << QStringLiteral("Quick Send sent %1 of %2 lines; the logger held the others")
                      .arg(checks.linesSent)
                      .arg(checks.linesSent + checks.linesUnchanged);
    }
    if (!outcome.linkErrorCause.empty()) status << QString::fromStdString(outcome.linkErrorCause);
    // The parts are joined with ". " into one status line. The verdict box follows whatever the
    // outcome was, a failed send included.
    host_.ShowStatus(status.join(QStringLiteral(". ")));
    const SendVerdictBox verdict = MakeSendVerdictBox(outcome);
    ShowMessageBox(host_.Window(), verdict.icon, QString::fromLatin1(ApplicationTitle),
                   verdict.text);
}

void CLoggerCommands::OnCompareWithLogger() {
    // The comparison is of what the form shows: a rejected field stops it.
    if (!host_.SaveShownForm()) return;
    // The logger's configuration is read into the operation's own copy, which the comparison's
    // front end never hands to the document.
    const StartResult started =
        document_.Runner().StartRetrieval(document_.Model(), *compareFrontEnd_);
    // Only a start that tests true switches on the running display. OnCompareRetrieved switches it
    // off again.
    if (started) host_.ShowOperationRunning(true);
    if (started.status == StartStatus::Busy) {
        ShowMessageBox(host_.Window(), QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       LoggerInUseText(QStringLiteral("Compare with the logger")));
    } else if (started.status == StartStatus::NotStarted) {
        ShowMessageBox(host_.Window(), QMessageBox::Critical, QString::fromLatin1(ErrorCaption),
                       QString::fromStdString(started.reason));
    }
}

void CLoggerCommands::OnCompareRetrieved(const OperationOutcome& outcome) {
    // Switched off before anything else, so a stopped or failed read also clears the running
    // state.
    host_.ShowOperationRunning(false);
    if (!ShowEndInStatusBar(outcome)) return;
    if (outcome.linkError != LinkOk || !outcome.model) return;
    loggerSerialNumber_ = outcome.model->System.SN;
    ShowComparison(*outcome.model, QStringLiteral("Logger"), QStringLiteral("the logger"));
}

void CLoggerCommands::OnCompareWithFile() {
    if (!host_.SaveShownForm()) return;
    const QString path = AskForSetupFile(host_.Window(), QStringLiteral("Compare with File"));
    if (!path.isEmpty()) CompareWithFile(path);
}

bool CLoggerCommands::CompareWithFile(const QString& path) {
    // The form is saved here too, because this entry can be reached without OnCompareWithFile.
    if (!host_.SaveShownForm()) return false;
    // The file means what it would mean opened into a new document: defaults where it is silent.
    ConfigurationModel other;
    // The defaults go in first and the file is read over them.
    NewDocumentConfiguration(other);
    const FileResult opened = OpenSetupFile(other, NativePath(path));
    // A file that cannot be opened shows the open-failure text with its reason, and nothing is
    // compared.
    if (!opened) {
        ShowMessageBox(host_.Window(), QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       FailureText(CTalmarSetupDoc::OpenFailedMessage, opened));
        return false;
    }
    // The file name without its folder serves as both the column title and the phrase.
    const QString name = QFileInfo(path).fileName();
    ShowComparison(other, name, name);
    return true;
}

// Compares the current model with baseline. since names that moment in the column title and in the
// phrase, for example "the configuration of " followed by since.
void CLoggerCommands::ShowChangesSince(const ConfigurationModel& baseline, const QString& since) {
    ShowComparison(baseline, since, QStringLiteral("the configuration of %1").arg(since));
}

void CLoggerCommands::ShowComparison(const ConfigurationModel& other, const QString& otherTitle,
                                     const QString& otherPhrase) {
    std::vector<SettingDifference> differences = CompareConfigurations(document_.Model(), other);
    // Any earlier comparison dialog is closed first, so only the newest list is shown.
    if (compareDialog_) compareDialog_->close();
    // With no difference there is nothing to list: a box says so and no dialog opens.
    if (differences.empty()) {
        ShowMessageBox(
            host_.Window(), QMessageBox::Information, QString::fromLatin1(ApplicationTitle),
            QStringLiteral("This configuration and %1 hold the same settings.").arg(otherPhrase));
        return;
    }
    // Not modal: the user goes from a row to its field and back to the list.
    auto* dialog =
        new CCompareDialog(std::move(differences), otherTitle, otherPhrase, host_.Window());
    // The dialog deletes itself when closed. A chosen row sends the host to that setting's form
    // and control.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &CCompareDialog::GoToSetting, this,
            [this](int formNumber, int control) { host_.GoToSetting(formNumber, control); });
    compareDialog_ = dialog;
    dialog->show();
}

void CLoggerCommands::ReportStoppedUpload(const OperationOutcome& outcome) {
    // Before the first line nothing changed; the status line says so, and that is all.
    if (outcome.uploadStage == UploadStage::NothingSent) return;
    const QString phase = host_.LastOperationPhase();
    const QString where = phase.isEmpty()
                              ? QStringLiteral("The send was stopped.")
                              : QStringLiteral("The send was stopped at \"%1\".").arg(phase);
    // Any stage other than NothingSent and LinesSent is treated as stored.
    if (outcome.uploadStage != UploadStage::LinesSent) {
        // Stored: the stop has taken the logger out of service mode, and it measures.
        ShowMessageBox(
            host_.Window(), QMessageBox::Information, QString::fromLatin1(ApplicationTitle),
            where + QStringLiteral("\n\n") + QString::fromStdString(outcome.StoppedText()));
        return;
    }
    // LinesSent: the host marks the logger on the document's port as out of service.
    const QString port = QString::fromStdString(document_.Model().PcCom.Port);
    host_.ShowLoggerOutOfService(port);
    const QString state = QStringLiteral(
        "The logger is still in service mode: it is not measuring, and it holds part of the new "
        "configuration, which it has not saved.");
    const std::string backup = outcome.checks ? outcome.checks->backupPath : std::string();
    // Without a backup taken before this send, there is nothing to restore, and the box only
    // explains what to do.
    if (backup.empty()) {
        ShowMessageBox(host_.Window(), QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       where + QStringLiteral(" ") + state +
                           QStringLiteral("\n\nNo backup was taken before this send. Send a "
                                          "configuration to the logger to have it store one and "
                                          "measure again."));
        return;
    }
    const QString path = QString::fromStdString(backup);
    MessageBoxExtras extras;
    extras.buttonTexts = {{QMessageBox::Yes, QStringLiteral("Restore Backup")},
                          {QMessageBox::No, QStringLiteral("Leave As It Is")}};
    const int answer = ShowMessageBox(
        host_.Window(), QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        where + QStringLiteral(" ") + state +
            QStringLiteral("\n\nRestore Backup sends the backup taken before this send (%1): the "
                           "logger gets back the configuration it had, stores it and measures "
                           "again. Leave As It Is keeps the logger in service mode until a "
                           "configuration is sent to it.")
                .arg(StatusBarPath(backup)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, extras);
    // Yes sends the backup back. No leaves the logger as it is.
    if (answer == QMessageBox::Yes) RestoreBackup(path);
}

// The backup is loaded into the document through the host. If that fails, nothing is sent. Send
// still saves the form and checks the opened file, but its send question is skipped.
void CLoggerCommands::RestoreBackup(const QString& path) {
    if (!host_.RestoreDocument(path)) return;
    // Choosing the backup was the user's word to send it.
    document_.SetSendConfirmed(true);
    if (CFormView* form = host_.ShownConfigurationForm()) Send(form, false);
}

void CLoggerCommands::OnRestoreFromBackup() {
    if (RefuseWhileLoggerInUse(QStringLiteral("Restore from a backup"))) return;
    // With no configuration form shown, there is no form for the send after the restore.
    if (host_.ShownConfigurationForm() == nullptr) return;
    const std::string folder = DefaultBackupFolder();
    const QString serialNumber = QString::fromStdString(loggerSerialNumber_);
    std::vector<BackupEntry> backups;
    QString note;
    // With no serial number known, every logger's backups are listed.
    if (loggerSerialNumber_.empty()) {
        note = QStringLiteral(
            "No logger's configuration has been read yet, so its serial number "
            "is not known: the backups of every logger are listed, newest "
            "first.");
    } else {
        backups = ListBackups(folder, loggerSerialNumber_);
        note = backups.empty()
                   ? QStringLiteral(
                         "There is no backup of logger %1: the backups of every "
                         "logger are listed, newest first.")
                         .arg(serialNumber)
                   : QStringLiteral("The backups of logger %1, newest first.").arg(serialNumber);
    }
    // Falls back to all backups when there is no serial number or no backup for that logger.
    if (backups.empty()) backups = ListBackups(folder, "");
    if (backups.empty()) {
        ShowMessageBox(host_.Window(), QMessageBox::Information,
                       QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("There are no backups in %1 yet. One is taken before "
                                      "each send while Backup Before Send is on.")
                           .arg(QDir::toNativeSeparators(ShownPath(folder))));
        return;
    }
    // Modal: the restore starts only after the dialog is accepted with a path chosen.
    CBackupDialog dialog(std::move(backups), note, host_.Window());
    if (dialog.exec() != QDialog::Accepted) return;
    const QString path = dialog.ChosenPath();
    if (!path.isEmpty()) RestoreBackup(path);
}

void CLoggerCommands::OnNetworkPorts() {
    CNetworkPortsDialog dialog(LoadNetworkPorts(), host_.Window());
    // The entries change only on OK; Cancel leaves the stored ports and the port map as they were.
    if (dialog.exec() == QDialog::Accepted) ChangeNetworkPorts(dialog.Entries());
}

void CLoggerCommands::ChangeNetworkPorts(const std::vector<NetworkPortEntry>& entries) {
    // The map's network ports before and after: the environment's own stay as they are.
    const auto networkPorts = [] {
        std::set<int> ports;
        for (int number : MappedPortNumbers()) {
            if (ParseNetworkAddress(PortDevicePath(number))) ports.insert(number);
        }
        return ports;
    };
    const std::set<int> before = networkPorts();
    SaveNetworkPorts(entries);
    // Entries are stored, then applied to the port map, before the after-set is taken.
    ApplyNetworkPorts(entries);
    // Network ports are offered without a probe, as the probe at start offers them.
    FollowPresentPorts(document_.Model().AvailablePorts, before, networkPorts());
    // Every form view then rebuilds its port list from the changed ports.
    for (DocumentView* view : document_.Views()) {
        if (auto* form = dynamic_cast<CFormView*>(view)) form->RefreshPortList();
    }
}

}  // namespace brevant
