// The main window, a shell: the forms of which one is shown (built when first needed), the
// toolbar that switches between them, the menus and the status bar, and the refresh of the
// forms when a logger operation has ended. The file commands, printing, the settings
// navigator, the Edit commands and the remembered state are in files of their own; the logger
// commands of the menus are CLoggerCommands'.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QString>

#include <array>
#include <memory>

#include "app/filecommands.h"
#include "app/loggercommands.h"
#include "app/settingsnavigator.h"
#include "document/talmarsetupdoc.h"

class QPrinter;
class QStackedWidget;
class QToolBar;
class CFormView;

namespace brevant {

// Help > Keyboard Shortcuts, View > Changed Settings.
inline constexpr int HelpKeyboardShortcutsCommand = 32810;
inline constexpr int ViewChangedSettingsCommand = 32811;

class CEditCommands;
class CPrintCommands;
class CQtFrontEnd;
class CStatusPanes;
class CRecentFileList;
class CTrafficPanel;

class CMainFrame : public QMainWindow,
                   public DocumentFrame,
                   private LoggerCommandsHost,
                   private FileCommandsHost,
                   private SettingsNavigatorHost {
    Q_OBJECT

public:
    static constexpr int InitialWidth = 1024;
    static constexpr int InitialHeight = 600;
    // How long a line the program shows in the status bar holds against field prompts.
    static constexpr int StatusLineHoldMs = 4000;

    // Creates the toolbar, the menus, the status bar and the first form (Analog), registered
    // with the document; the other forms are built when first needed.
    CMainFrame(CTalmarSetupDoc& document, CRecentFileList& recentFiles, QWidget* parent = nullptr);
    // Stops and joins a running operation before the forms go.
    ~CMainFrame() override;

    // Notes that the document has been made: a form built from now on starts with the
    // document's initial update. The forms are built when first shown or otherwise needed, so
    // that the window appears without waiting for eight forms nobody sees yet; a form not
    // built has shown nothing and holds no edit.
    void CreateFormViews(CTalmarSetupDoc& document) override;
    // The form with this number: built, connected to the window, registered with the document
    // and given its initial update and its change marks when it does not exist yet; nullptr
    // for no form.
    QWidget* BuildForm(int formNumber) override;
    // Builds every form not built yet.
    void EnsureFormViews();
    DocumentView* ActiveView() override;

    // Saves the shown form; unless it is already shown, shows form n, runs the document-wide
    // update and loads form n.
    void SwitchToForm(int formNumber) override;
    // The end of a logger operation, on the GUI thread: hands its result to the document; after
    // a retrieval or a default reset, loads the shown form and runs the document-wide update.
    void OnOperationFinished(const OperationOutcome& outcome);

    // The file commands without their questions and dialogs (see CFileCommands).
    bool NewDocument() { return fileCommands_->NewDocument(); }
    bool OpenDocumentFile(const QString& path) { return fileCommands_->OpenDocumentFile(path); }
    // File > Print without its dialog (see CPrintCommands).
    bool PrintConfigurationSheet(QPrinter& printer);
    // The shown form's fields into the model; false when one was rejected (the user has been
    // told, and the focus is in that field).
    bool SaveShownForm() override;
    // The title from the document's name and whether it changed; the marks from its baseline.
    void UpdateTitle() override;

    // The settings navigator's steps (see CSettingsNavigator).
    void GoToSetting(int formNumber, int control) override {
        navigator_->GoToSetting(formNumber, control);
    }
    void GoToSetting(const QString& name) { navigator_->GoToSetting(name); }
    CSettingSearchBox* SearchBox() const { return navigator_->SearchBox(); }
    CSettingsReferenceDialog* SettingsReference() const { return navigator_->SettingsReference(); }
    CLoggerCommands& LoggerCommands() { return *loggerCommands_; }

    // The port of a simulated logger: selected for the PC COM group after every new document,
    // and named in the status bar.
    void SetDemoLogger(const QString& port, int lineSpeed);
    // The simulated logger's port into the document's PC COM settings, in demo mode.
    void ApplyDemoPort() override;

    OperationFrontEnd& FrontEnd();
    QWidget* Form(int formNumber) const;  // nullptr while it is not built
    QAction* Command(int command) const;  // a menu or toolbar command by its number
    QToolBar* ToolBar() const { return toolBar_; }
    CTrafficPanel* TrafficPanel() const { return trafficPanel_; }
    const QString& DemoPort() const { return demoPort_; }

signals:
    void AboutRequested();
    // The window's first frame is on the screen: the time for work it did not need.
    void FirstFrameDrawn();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The toolbar's buttons show no tooltips: their captions say it all.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the logger commands, the file commands and the navigator need of the window.
    QWidget* Window() override { return this; }
    int ShownFormNumber() override { return activeForm_; }
    void StopLiveReading() override;
    CFormView* ShownConfigurationForm() override;
    void ShowStatus(const QString& text) override;
    bool ReplaceDocument(const QString& path) override;
    bool RestoreDocument(const QString& path) override;
    // Every form's buttons and the Logger menu's commands follow whether an operation runs.
    void ShowOperationRunning(bool running) override;
    QString LastOperationPhase() override;
    void ShowLoggerOutOfService(const QString& port) override;
    bool AskBeforeLoggerReplaces(const QString& what) override;

    void CreateToolBar();
    void CreateMenus();
    void CreateStatusBar();
    // Every connection between a form and the window, made when the form is built.
    void ConnectForm(QWidget* form);
    // The focus moved in the window: a field left counts at once in the change marks, and the
    // field reached explains its setting in the status bar.
    void OnFocusMoved(QWidget* old);
    void ShowFocusedSettingPrompt();
    // Every form's marks and the status bar's count, from the baseline and the model (or what
    // the forms show, when it is given).
    void UpdateChangeMarks(const ConfigurationModel* shown = nullptr);
    // The title's "*" from whether the document differs from its file.
    void UpdateModifiedMark();

    CTalmarSetupDoc& document_;
    std::unique_ptr<CQtFrontEnd> frontEnd_;
    // Children of this window.
    CLoggerCommands* loggerCommands_ = nullptr;
    CFileCommands* fileCommands_ = nullptr;
    CPrintCommands* printCommands_ = nullptr;
    CEditCommands* editCommands_ = nullptr;
    CSettingsNavigator* navigator_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    CTrafficPanel* trafficPanel_ = nullptr;
    CStatusPanes* panes_ = nullptr;
    QString lastPrompt_;          // the focused setting's prompt, last shown
    QElapsedTimer messageShown_;  // since the status bar's message last changed
    // Indexed by form number; index 0 unused.
    std::array<QWidget*, 10> forms_{};
    std::array<DocumentView*, 10> views_{};
    int activeForm_ = 1;
    bool documentMade_ = false;
    bool firstFrameDrawn_ = false;
    QString demoPort_;
    int demoLineSpeed_ = 0;
};

}  // namespace brevant
