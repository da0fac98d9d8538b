// The main window: the nine forms of which one is shown, the toolbar that switches between
// them, the menus and the status bar, the file commands with their questions, and the refresh
// of the forms when a logger operation has ended. The logger commands of the menus are
// CLoggerCommands'.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

#include "app/loggercommands.h"
#include "document/talmarsetupdoc.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QStackedWidget;
class QToolBar;
class CFormView;

namespace brevant {

// Help > Keyboard Shortcuts, View > Changed Settings, Edit > Find Setting, Help > Settings
// Reference.
inline constexpr int HelpKeyboardShortcutsCommand = 32810;
inline constexpr int ViewChangedSettingsCommand = 32811;
inline constexpr int EditFindSettingCommand = 32812;
inline constexpr int HelpSettingsReferenceCommand = 32813;

class CKeyIndicators;
class CQtFrontEnd;
class CSettingSearchBox;
class CSettingsReferenceDialog;
class CRecentFileList;
class CTrafficPanel;

// A form's number, the command of its toolbar button and the button's caption, in the order of
// the buttons. The command numbers do not follow the form order: LiveView's lies between
// Serial's and Internal's.
struct FormCommand {
    int formNumber;
    int command;
    const char* caption;
};

inline constexpr std::array<FormCommand, 9> FormCommands = {{
    {1, 32771, "Analog"},
    {2, 32772, "Digital"},
    {3, 32773, "Serial"},
    {4, 32775, "Internal"},
    {5, 32776, "Output"},
    {6, 32777, "EWS"},
    {7, 32778, "System"},
    {8, 32779, "Modem"},
    {9, 32774, "LiveView"},
}};

class CMainFrame : public QMainWindow, public DocumentFrame, private LoggerCommandsHost {
    Q_OBJECT

public:
    static constexpr int InitialWidth = 1024;
    static constexpr int InitialHeight = 600;
    // How long a line the program shows in the status bar holds against field prompts.
    static constexpr int StatusLineHoldMs = 4000;

    // Creates the toolbar, the menus, the status bar and the first form (Analog), registered
    // with the document; forms 2 to 9 follow when the document is first made new.
    CMainFrame(CTalmarSetupDoc& document, CRecentFileList& recentFiles, QWidget* parent = nullptr);
    // Stops and joins a running operation before the forms go.
    ~CMainFrame() override;

    // Creates forms 2 to 9, registers them with the document in their order and, once the
    // window is on the screen, gives each its initial update. Before the window's first frame
    // it only notes them: they are built right after that frame, before any input is handled,
    // so that the window appears without waiting for seven forms nobody sees yet.
    void CreateFormViews(CTalmarSetupDoc& document) override;
    // Builds the noted forms now; every command that needs them calls it first.
    void EnsureFormViews();
    bool FormViewsReady() const { return formViewsCreated_; }
    DocumentView* ActiveView() override;

    // Saves the shown form; unless it is already shown, shows form n, runs the document-wide
    // update and loads form n.
    void SwitchToForm(int formNumber);
    // The end of a logger operation, on the GUI thread: hands its result to the document; after
    // a retrieval or a default reset, loads the shown form and runs the document-wide update.
    void OnOperationFinished(const OperationOutcome& outcome);

    // The file commands without their questions and dialogs: a new document, or the setup file
    // at path opened; each followed by every form's initial update. They report a failure to
    // the user and return false.
    bool NewDocument();
    bool OpenDocumentFile(const QString& path);

    // File > Print without its dialog: the shown form saved into the model (false, and nothing
    // printed, when it rejects a field), then the configuration sheet printed on printer.
    bool PrintConfigurationSheet(QPrinter& printer);

    // Shows the setting's form as the toolbar does and puts the focus into its control.
    void GoToSetting(int formNumber, int control) override;
    // The same for a setting named as the settings reference names it; a setting of the PC COM
    // group is shown on the form shown now.
    void GoToSetting(const QString& name);
    CSettingSearchBox* SearchBox() const { return searchBox_; }
    // Help > Settings Reference's window, once opened.
    CSettingsReferenceDialog* SettingsReference() const { return settingsReference_; }
    CLoggerCommands& LoggerCommands() { return *loggerCommands_; }

    // The port of a simulated logger: selected for the PC COM group after every new document,
    // and named in the status bar.
    void SetDemoLogger(const QString& port, int lineSpeed);

    OperationFrontEnd& FrontEnd();
    QWidget* Form(int formNumber) const;  // nullptr while it does not exist
    QAction* Command(int command) const;  // a menu or toolbar command by its number
    QToolBar* ToolBar() const { return toolBar_; }
    CTrafficPanel* TrafficPanel() const { return trafficPanel_; }
    const QString& DemoPort() const { return demoPort_; }

signals:
    void AboutRequested();
    // The window's first frame is on the screen: the time for work it did not need.
    void FirstFrameDrawn();
    void FormViewsBuilt();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The toolbar's buttons show no tooltips: their captions say it all.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the logger commands need of the window.
    QWidget* Window() override { return this; }
    CFormView* ShownConfigurationForm() override;
    bool SaveShownForm() override;
    void ShowStatus(const QString& text) override;
    bool ReplaceDocument(const QString& path) override;
    bool RestoreDocument(const QString& path) override;
    // Every form's buttons and the Logger menu's commands follow whether an operation runs.
    void ShowOperationRunning(bool running) override;
    QString LastOperationPhase() override;
    void ShowLoggerOutOfService(const QString& port) override;
    // Before Retrieve or Set Default Config (what) replaces the model: with unsaved changes the
    // user saves, discards or cancels, as before New. True to go on.
    bool AskBeforeLoggerReplaces(const QString& what) override;
    // The window's remembered size and place, kept on the screen it opens on.
    void FitToScreen();

    void CreateToolBar();
    void CreateMenus();
    void CreateStatusBar();
    void AddForm(int formNumber, QWidget* form, DocumentView* view);

    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFilePrintSetup();
    void OnFilePrint();
    void OnFilePrintPreview();
    // The printer of Print Setup, Print and Print Preview, kept for the session.
    QPrinter& Printer();
    // The sheet of the model as it is now, printed on printer.
    void PrintSheet(QPrinter& printer);
    // Where the printed configuration came from: the file or the document's title, and what
    // happened to it since.
    std::string ConfigurationSheetSource() const;
    void OnOpenRecentFile(int index);

    bool SaveDocument(const QString& path);
    // Before the document is replaced or the program ends: true to go on. Asks whether to save
    // changes when the model differs from what was last made new, opened or saved.
    bool SaveModified();
    // Before the program ends while a logger operation runs: true when none runs any more.
    bool StopOperationForExit();
    // A retrieval, upload or default reset that replaces or reads the model; the user is told.
    bool RefuseWhileOperationRuns(const QString& what);
    void ApplyDemoPort();
    void UpdateTitle();
    // Whether the file at path may be replaced: asked when it is write-protected, and with
    // askIfExists when it exists at all.
    bool ConfirmReplace(const QString& path, bool askIfExists);
    // The edit box that has the focus in this window (a drop-down list's field too), or null.
    QLineEdit* FocusedField() const;
    void OnKeyboardShortcuts();
    void OnSettingsReference();
    // The focused field's setting explained in the status bar.
    void ShowFocusedSettingPrompt();
    // Size, place, toolbar and status bar as the user left them, and the port last used.
    void RestoreWindowState();
    void SaveWindowState();
    void RememberPort();
    // "Retrieve at 14:02": what the changes are counted from.
    QString ChangesSince() const;
    // Every form's marks and the status bar's count, from the baseline and the model (or what
    // the forms show, when it is given).
    void UpdateChangeMarks(const ConfigurationModel* shown = nullptr);
    // The remembered port and baud rate into a new document's PC COM settings.
    void ApplyRememberedPort();
    // The title's "*" from whether the document differs from its file.
    void UpdateModifiedMark();
    void UpdateRecentFileMenu();

    CTalmarSetupDoc& document_;
    CRecentFileList& recentFiles_;
    std::unique_ptr<CQtFrontEnd> frontEnd_;
    CLoggerCommands* loggerCommands_ = nullptr;  // a child of this window
    QStackedWidget* stack_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    CTrafficPanel* trafficPanel_ = nullptr;
    CSettingSearchBox* searchBox_ = nullptr;
    CSettingsReferenceDialog* settingsReference_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;
    QAction* recentEnd_ = nullptr;  // the separator after the recent files
    std::array<QAction*, 4> recentActions_{};
    CKeyIndicators* keyIndicators_ = nullptr;
    std::unique_ptr<QPrinter> printer_;  // the printer chosen in Print Setup, for the session
    QLabel* demoPane_ = nullptr;
    QLabel* livePane_ = nullptr;
    QLabel* changesPane_ = nullptr;
    QLabel* serviceModePane_ = nullptr;  // the logger left not measuring by a stopped send
    // The field that had the focus last in this window: the Edit menu acts on it also while the
    // menu bar has the focus (Alt+E).
    QPointer<QLineEdit> lastField_;
    QMetaObject::Connection focusWatch_;  // the edit commands follow the focus
    QString lastPrompt_;                  // the focused setting's prompt, last shown
    QElapsedTimer messageShown_;          // since the status bar's message last changed
    // Indexed by form number; index 0 unused.
    std::array<QWidget*, 10> forms_{};
    std::array<DocumentView*, 10> views_{};
    int activeForm_ = 1;
    bool formViewsCreated_ = false;
    bool firstFrameDrawn_ = false;
    QString demoPort_;
    int demoLineSpeed_ = 0;
};

}  // namespace brevant
