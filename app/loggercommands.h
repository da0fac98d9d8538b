// The desktop's commands on the logger: the one place that starts a logger operation. The PC
// COM group's Send, Retrieve and Stop and the System form's Set Default Config ask here, as the
// Logger menu does (Send, Quick Send and Retrieve on the shown form, Compare with Logger, Restore
// from Backup, the two send settings and Network Ports); Compare with File; and how each of them
// ends: a send's verdict, the comparison's table, the status bar's note. The main window owns it
// and keeps the shell, the switching between forms and the document's questions; each reaches
// the other through a narrow interface.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/networkportsdialog.h"
#include "link/checkedsend.h"
#include "link/operationrunner.h"
#include "link/operations.h"

class CFormView;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace brevant {

class CCompareDialog;
class CQtFrontEnd;
class CTalmarSetupDoc;
class DocumentFrame;
struct ConfigurationModel;

// What the logger commands need of the main window.
class LoggerCommandsHost {
public:
    // The window that owns the commands' dialogs and boxes.
    virtual QWidget* Window() = 0;
    // Asked before an operation replaces the model ("Retrieve", "Set Default Config") while the
    // document holds edits the user may want to keep; false stops it.
    virtual bool AskBeforeLoggerReplaces(const QString& what) = 0;
    // The shown form when it is a configuration form (the live view has no Send).
    virtual CFormView* ShownConfigurationForm() = 0;
    // The shown form's fields into the model; false when one was rejected (the user has been
    // told, and the focus is in that field).
    virtual bool SaveShownForm() = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The setup file at path as the document, after the unsaved-changes question; false when
    // the user kept the document or the file could not be opened (the user has been told).
    virtual bool ReplaceDocument(const QString& path) = 0;
    // As ReplaceDocument, then the document is untitled ("Restored from NAME"): the file stays
    // as it is whatever the user saves.
    virtual bool RestoreDocument(const QString& path) = 0;
    // Shows the setting's form and puts the focus into its control.
    virtual void GoToSetting(int formNumber, int control) = 0;
    // A logger operation has started (true) or ended (false): what starts one waits for it.
    virtual void ShowOperationRunning(bool running) = 0;
    // The phase the running or last operation showed ("Sending 45 of 167").
    virtual QString LastOperationPhase() = 0;
    // A lasting warning in the status bar that the logger on port is in service mode and not
    // measuring; "" takes it away.
    virtual void ShowLoggerOutOfService(const QString& text) = 0;

protected:
    ~LoggerCommandsHost() = default;
};

// The Logger menu's command numbers, and Compare with File's in the File menu.
inline constexpr int LoggerSendCommand = 32800;
inline constexpr int LoggerQuickSendCommand = 32801;
inline constexpr int LoggerRetrieveCommand = 32802;
inline constexpr int CompareWithLoggerCommand = 32803;
inline constexpr int CompareWithFileCommand = 32804;
inline constexpr int RestoreFromBackupCommand = 32805;
inline constexpr int BackupBeforeSendCommand = 32806;
inline constexpr int VerifyAfterSendCommand = 32807;
inline constexpr int NetworkPortsCommand = 32808;

class CLoggerCommands : public QObject {
public:
    // frame is the document's frame, whose shown form has the progress bar; frontEnd carries
    // the operations' progress and end to the window. The document, the host and the front end
    // must outlive this object.
    CLoggerCommands(CTalmarSetupDoc& document, LoggerCommandsHost& host, DocumentFrame& frame,
                    OperationFrontEnd& frontEnd, QObject* parent);
    ~CLoggerCommands() override;

    // The Logger menu, with its two send settings read from the user's settings store.
    void CreateLoggerMenu(QMenuBar* bar);
    // The form's PC COM group (and the System form's Set Default Config) ask these commands.
    void AttachForm(CFormView* form);

    // The operations on form: its fields saved first (a rejected field has been shown, and
    // nothing starts), the questions asked, then the start. A busy logger refuses a start
    // without a word; a start refused for another reason is told. Quick Send (changedOnly)
    // sends only the lines the logger does not hold already.
    void Send(CFormView* form, bool changedOnly);
    void Retrieve(CFormView* form);
    // Resets the logger to its defaults once the user agrees, its configuration kept as a
    // backup first.
    void SetDefaultConfig(CFormView* form);
    // The logger's line is in use: by an operation or by the live view.
    bool LoggerInUse() const;
    // An operation that reads or replaces the model runs (the live view leaves the model be).
    bool ModelOperationRunning() const;
    // Send replaces the logger's configuration: asked once per document, unless the user said
    // not to ask again. False: the user cancelled.
    bool ConfirmSend();
    // Where the user turns that question off.
    static inline const QString AskBeforeSendKey = QStringLiteral("Logger/AskBeforeSend");
    // Compare with File, in the File menu.
    void AddFileCommands(QMenu* file);

    // The end of an operation the document started, on the GUI thread, after the document has
    // taken its result: what the status bar says, and a send's verdict.
    void OperationFinished(const OperationOutcome& outcome);

    // Compares the document, the shown form saved first, with the setup file at path (read as
    // File Open reads it into a new document) and shows the differences.
    bool CompareWithFile(const QString& path);
    // The comparison shown last, while it is open.
    CCompareDialog* CompareDialog() const;
    // The serial number of the logger whose configuration was read last; "" before that.
    const std::string& LoggerSerialNumber() const { return loggerSerialNumber_; }
    // What Send checks around the upload (backup, verify), read at each Send.
    const SendChecks& SendSettings() const { return sendSettings_; }

    // From now on the comparison's read of the logger reaches no window (the window is going).
    void Detach();

    // View > Changed Settings: this configuration against the baseline, in the comparison's
    // list; since says which ("Retrieve at 14:02").
    void ShowChangesSince(const ConfigurationModel& baseline, const QString& since);

    // Logger > Network Ports without its dialog: the entries kept in the settings, made the
    // port map's, and every form's port list showing them (ports that went are no longer
    // offered).
    void ChangeNetworkPorts(const std::vector<NetworkPortEntry>& entries);

    // While a logger operation runs, Send, Quick Send, Retrieve and Restore from Backup are
    // disabled; its duration is timed from here for the status line at its end.
    void SetOperationRunning(bool running);
    bool OperationRunning() const { return operationRunning_; }

private:
    // A Send of the file as it was opened, with lines that were not read as written, goes on
    // only when the user says so; a file that sets nothing is never sent.
    bool ConfirmSendOfOpenedFile(CFormView* form);
    // Where Send keeps its backups: the send settings' folder, or the default one.
    std::string BackupFolder() const;
    // The start's outcome: the forms held while it runs, or why it did not start.
    void ReportStart(CFormView* form, const StartResult& result);
    void OnCompareWithLogger();
    void OnCompareWithFile();
    void OnRestoreFromBackup();
    void OnNetworkPorts();
    // The status bar at an operation's end: that it was stopped (then false), or what the
    // user can do about a failure that its message box has told.
    bool ShowEndInStatusBar(const OperationOutcome& outcome);
    // A stopped upload or send: a box that says how far it got and what the logger holds, with
    // the choice to restore the backup taken before it when the logger holds part of the new
    // configuration unsaved.
    void ReportStoppedUpload(const OperationOutcome& outcome);
    // The backup at path sent back to the logger, as Restore from Backup does once one is chosen.
    void RestoreBackup(const QString& path);
    // The comparison's read of the logger has ended: its model is compared, never applied.
    void OnCompareRetrieved(const OperationOutcome& outcome);
    void ShowComparison(const ConfigurationModel& other, const QString& otherTitle,
                        const QString& otherPhrase);
    // The end of a send with checks: the backup in the status bar, the verdict in a box.
    void ReportCheckedSend(const OperationOutcome& outcome);
    // The status line of Set Default Config: where the backup went, or why nothing was reset.
    void ReportDefaultReset(const OperationOutcome& outcome);
    // Tells the user that a command waits for the logger; true when it is in use.
    bool RefuseWhileLoggerInUse(const QString& what);
    // The commands that start an operation on the shown form: enabled on a configuration form
    // while no operation runs.
    void UpdateOperationCommands();
    // When the operation ended and how long it took: "at 14:02 (2.6 s)".
    QString EndStamp() const;
    // The status line of an operation that ended without checks or a backup.
    void ReportOperationEnd(const OperationOutcome& outcome);

    CTalmarSetupDoc& document_;
    LoggerCommandsHost& host_;
    OperationFrontEnd& frontEnd_;
    std::unique_ptr<CQtFrontEnd> compareFrontEnd_;  // the comparison's read of the logger
    SendChecks sendSettings_;
    std::string loggerSerialNumber_;
    QPointer<CCompareDialog> compareDialog_;
    std::array<QAction*, 4> operationCommands_{};  // Send, Quick Send, Retrieve, Restore
    bool operationRunning_ = false;
    QElapsedTimer operationClock_;
};

}  // namespace brevant
