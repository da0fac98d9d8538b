#include "app/mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>

#include "app/changemarks.h"
#include "app/editcommands.h"
#include "app/elidingstatusbar.h"
#include "app/filecommands.h"
#include "app/keyboardshortcuts.h"
#include "app/menucommand.h"
#include "app/printcommands.h"
#include "app/qtfrontend.h"
#include "app/setupfiles.h"
#include "app/statuspanes.h"
#include "app/trafficpanel.h"
#include "app/windowstate.h"
#include "forms/formfactory.h"
#include "forms/formregistry.h"
#include "forms/formview.h"
#include "live/liveview.h"
#include "model/settingsreference.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

// Command numbers of the menus.
enum WindowCommand {
    AppAbout = 57664,
    ViewToolBar = 59392,
    ViewStatusBar = 59393,
    ViewTraffic = 32790,
};

}  // namespace

CMainFrame::CMainFrame(CTalmarSetupDoc& document, CRecentFileList& recentFiles, QWidget* parent)
    : QMainWindow(parent),
      document_(document),
      frontEnd_(std::make_unique<CQtFrontEnd>(
          this, *this, [this](const OperationOutcome& outcome) { OnOperationFinished(outcome); })),
      loggerCommands_(new CLoggerCommands(document, *this, *this, *frontEnd_, this)),
      fileCommands_(new CFileCommands(*this, document, recentFiles)),
      printCommands_(new CPrintCommands(
          this, document, [this] { return SaveShownForm(); },
          [this] { return ChangesSince(document_); })) {
    resize(InitialWidth, InitialHeight);
    // Before the menus, which connect to it.
    setStatusBar(new CElidingStatusBar(this));
    stack_ = new QStackedWidget(this);
    setCentralWidget(stack_);
    CreateToolBar();
    trafficPanel_ = new CTrafficPanel(document_.Runner().Port(), this);
    addDockWidget(Qt::BottomDockWidgetArea, trafficPanel_);
    CreateMenus();
    CreateStatusBar();
    document_.SetFrame(this);
    stack_->setCurrentWidget(BuildForm(AnalogForm));
    UpdateTitle();
    RestoreWindowState(*this, QSize(InitialWidth, InitialHeight));
    // The traffic panel starts hidden all the same: it only matters while the user watches a
    // link.
    trafficPanel_->hide();
}

CMainFrame::~CMainFrame() {
    // The menus go before the dialogs this window owns, and a dialog that closes moves the
    // focus: the edit commands must no longer follow it.
    editCommands_->Detach();
    // A worker still running must not reach the forms or this window once they are gone:
    // release any call it waits on, stop it and wait for its end.
    frontEnd_->Detach();
    loggerCommands_->Detach();
    StopLiveReading();
    if (document_.Runner().Running()) document_.Runner().RequestStop();
    document_.Runner().Join();
    for (DocumentView* view : views_) {
        if (view != nullptr) document_.RemoveView(view);
    }
    if (document_.Frame() == this) document_.SetFrame(nullptr);
}

void CMainFrame::CreateToolBar() {
    toolBar_ = new QToolBar(QStringLiteral("Toolbar"), this);
    toolBar_->setObjectName(QString::number(ViewToolBar));
    toolBar_->setMovable(true);
    toolBar_->setFloatable(true);
    toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    for (const FormRegistration& form : FormRegistry) {
        QAction* action = toolBar_->addAction(QString::fromLatin1(form.caption));
        action->setObjectName(QString::number(form.command));
        // Ctrl with a digit: no other command of the program takes them.
        action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QLatin1Char(form.key)));
        connect(action, &QAction::triggered, this,
                [this, number = form.number] { SwitchToForm(number); });
        if (QWidget* button = toolBar_->widgetForAction(action)) {
            button->setObjectName(QString::number(form.command));
            button->setMinimumWidth(60);
            button->installEventFilter(this);
        }
        toolBar_->addSeparator();
    }
    navigator_ = new CSettingsNavigator(*this, toolBar_);
}

void CMainFrame::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    fileCommands_->AddDocumentCommands(file);
    loggerCommands_->AddFileCommands(file);
    file->addSeparator();
    printCommands_->AddCommands(file);
    file->addSeparator();
    fileCommands_->AddRecentFilesAndExit(file);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    editCommands_ =
        new CEditCommands(this, edit, [this](QWidget* old, QWidget*) { OnFocusMoved(old); });
    edit->addSeparator();
    navigator_->AddFindCommand(edit);

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* showToolBar =
        AddMenuCommand(this, view, ViewToolBar, "&Toolbar", "Show or hide the toolbar");
    QAction* showStatusBar =
        AddMenuCommand(this, view, ViewStatusBar, "&Status Bar", "Show or hide the status bar");
    for (QAction* action : {showToolBar, showStatusBar}) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    connect(showToolBar, &QAction::toggled, toolBar_, &QWidget::setVisible);
    connect(showStatusBar, &QAction::toggled, statusBar(), &QWidget::setVisible);
    QAction* showTraffic = AddMenuCommand(this, view, ViewTraffic, "T&raffic",
                                          "Show or hide the traffic with the logger");
    showTraffic->setCheckable(true);
    connect(AddMenuCommand(this, view, ViewChangedSettingsCommand, "Chan&ged Settings...",
                           "List the settings changed since the configuration was last "
                           "retrieved, opened or saved"),
            &QAction::triggered, this, [this] {
                if (!SaveShownForm()) return;
                loggerCommands_->ShowChangesSince(document_.Baseline(), ChangesSince(document_));
            });
    connect(showTraffic, &QAction::toggled, trafficPanel_, &QWidget::setVisible);
    connect(trafficPanel_, &CTrafficPanel::ShownChanged, showTraffic, &QAction::setChecked);
    // The toolbar can also be closed from its own context menu: the check marks follow.
    connect(view, &QMenu::aboutToShow, this, [this, showToolBar, showStatusBar] {
        showToolBar->setChecked(toolBar_->isVisible());
        showStatusBar->setChecked(statusBar()->isVisible());
    });

    loggerCommands_->CreateLoggerMenu(menuBar());

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    navigator_->AddReferenceCommand(help);
    QAction* whatsThis = QWhatsThis::createAction(this);
    whatsThis->setText(QStringLiteral("&What's This?"));
    whatsThis->setStatusTip(QStringLiteral("Click a field to have it explained"));
    help->addAction(whatsThis);
    connect(AddMenuCommand(this, help, HelpKeyboardShortcutsCommand, "&Keyboard Shortcuts",
                           "List the keys that reach the program's commands"),
            &QAction::triggered, this, [this] { ShowKeyboardShortcuts(*this, *toolBar_); });
    help->addSeparator();
    connect(AddMenuCommand(this, help, AppAbout, "&About BrevantSetup...",
                           "Display program information, version number and copyright"),
            &QAction::triggered, this, &CMainFrame::AboutRequested);
}
void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QString::number(ViewStatusBar));
    connect(bar, &QStatusBar::messageChanged, this, [this](const QString& text) {
        if (text != lastPrompt_) messageShown_.start();
    });
    panes_ = new CStatusPanes(bar);
}

QWidget* CMainFrame::BuildForm(int formNumber) {
    if (formNumber < 1 || formNumber > 9) return nullptr;
    if (forms_[formNumber] != nullptr) return forms_[formNumber];
    QWidget* form = nullptr;
    DocumentView* view = nullptr;
    if (formNumber == CLiveView::Number) {
        auto* live = new CLiveView(document_, stack_);
        form = live;
        view = live;
    } else {
        CFormView* configuration = CreateConfigurationForm(formNumber, document_, stack_);
        form = configuration;
        view = configuration;
    }
    ConnectForm(form);
    forms_[formNumber] = form;
    views_[formNumber] = view;
    stack_->addWidget(form);
    document_.AddView(view);
    // The form has missed the updates of the document so far: it starts as a new one would.
    // Before the window's first document there is nothing to show yet.
    if (documentMade_) {
        view->OnInitialUpdate();
        UpdateChangeMarks();
    }
    return form;
}

void CMainFrame::EnsureFormViews() {
    for (const FormRegistration& form : FormRegistry) BuildForm(form.number);
}

void CMainFrame::ConnectForm(QWidget* form) {
    if (auto* live = qobject_cast<CLiveView*>(form)) {
        connect(live, &CLiveView::StatusTextChanged, panes_, &CStatusPanes::ShowLive);
    }
    if (auto* configuration = qobject_cast<CFormView*>(form)) {
        connect(configuration, &CFormView::StatusText, this,
                [this](const QString& text) { statusBar()->showMessage(text); });
        // A typed edit is an unsaved change before it reaches the model.
        // The PC COM settings are not in the setup file: changing them changes no document.
        connect(configuration, &CFormView::Edited, this, [this, configuration] {
            const CFormView::PcComNumbers& pcCom = configuration->PcCom();
            QWidget* focused = QApplication::focusWidget();
            for (int number : {pcCom.port, pcCom.baudRate, pcCom.setSystemTime, pcCom.device}) {
                QWidget* control = configuration->FindControl(number);
                if (control != nullptr && focused != nullptr &&
                    (control == focused || control->isAncestorOf(focused)))
                    return;
            }
            setWindowModified(true);
        });
        loggerCommands_->AttachForm(configuration);
    }
}

void CMainFrame::CreateFormViews(CTalmarSetupDoc&) {
    // The forms built so far take the new document with its initial update; the others are
    // built when first needed.
    documentMade_ = true;
}

DocumentView* CMainFrame::ActiveView() {
    return views_[activeForm_];
}

void CMainFrame::SwitchToForm(int formNumber) {
    DocumentView* active = ActiveView();
    // The shown form's edits reach the model first, so that every update hook sees them; a
    // rejected field has shown its message, and the user stays on its form to mend it.
    if (active != nullptr && !active->Save()) return;
    UpdateModifiedMark();
    // A form is built when first shown: its initial update sees the edits just saved.
    BuildForm(formNumber);
    DocumentView* next = formNumber >= 1 && formNumber <= 9 ? views_[formNumber] : nullptr;
    if (active == nullptr || next == nullptr || next == active) return;
    activeForm_ = formNumber;
    stack_->setCurrentWidget(forms_[formNumber]);
    document_.UpdateAllViews();
    // Last, so that the form shows exactly the model even where its update hook rebuilt a list.
    next->Load();
    UpdateChangeMarks();
}

void CMainFrame::UpdateChangeMarks(const ConfigurationModel* shown) {
    ShowChangeMarks(document_, forms_, panes_->Changes(), shown);
}

void CMainFrame::OnFocusMoved(QWidget* old) {
    // The model itself takes the edits when the user goes on (a rejected field stops that
    // whole), so they count on a copy.
    CFormView* form = ShownConfigurationForm();
    if (old != nullptr && form != nullptr && form->isAncestorOf(old)) {
        ConfigurationModel shown = document_.Model();
        if (form->SaveCopy(shown)) UpdateChangeMarks(&shown);
    }
    ShowFocusedSettingPrompt();
}

void CMainFrame::ShowFocusedSettingPrompt() {
    // A line the program has just shown (a value limited, an operation's end) stays a while
    // before a field's prompt takes its place.
    const QString shown = statusBar()->currentMessage();
    if (!shown.isEmpty() && shown != lastPrompt_ && messageShown_.isValid() &&
        messageShown_.elapsed() < StatusLineHoldMs)
        return;
    QWidget* focused = QApplication::focusWidget();
    // A drop-down list's field, or the list itself.
    for (int level = 0; focused != nullptr && level < 2;
         ++level, focused = focused->parentWidget()) {
        if (!focused->statusTip().isEmpty() && isAncestorOf(focused) &&
            qobject_cast<QToolBar*>(focused->parentWidget()) == nullptr) {
            lastPrompt_ = focused->statusTip();
            statusBar()->showMessage(lastPrompt_);
            return;
        }
    }
}

void CMainFrame::ShowOperationRunning(bool running) {
    for (QWidget* form : forms_) {
        if (auto* configuration = qobject_cast<CFormView*>(form))
            configuration->SetOperationRunning(running);
    }
    loggerCommands_->SetOperationRunning(running);
}

void CMainFrame::OnOperationFinished(const OperationOutcome& outcome) {
    // A question about stopping this operation is moot now that it has ended.
    CloseMessageBoxes(QStringLiteral("StopForExit"), QMessageBox::Ignore);
    ShowOperationRunning(false);
    // A stopped operation never reached its own end, which empties the bar.
    if (outcome.stopped) {
        for (QWidget* form : forms_) {
            if (auto* configuration = qobject_cast<CFormView*>(form))
                configuration->ProgressBar()->setValue(0);
        }
    }
    document_.OnOperationFinished(outcome);
    // The port that was just used is the one to offer next time.
    if (!outcome.stopped && outcome.linkError == LinkOk)
        RememberPort(document_.Model().PcCom, demoPort_);
    loggerCommands_->OperationFinished(outcome);
    // An upload leaves the model as it was; a stopped operation has not changed it. A verified
    // send may have moved the baseline the marks count from.
    if (outcome.stopped || outcome.kind == OperationKind::Upload) {
        UpdateChangeMarks();
        return;
    }
    // The configuration is the logger's now, not the file's: Save asks where it goes, so that
    // it never lands on the file that was open without the user saying so.
    const bool replaced = outcome.linkError == LinkOk && outcome.model &&
                          (outcome.kind == OperationKind::Retrieval ||
                           (outcome.kind == OperationKind::DefaultReset && outcome.replyReceived));
    if (replaced) {
        const QString serial = QString::fromStdString(document_.Model().System.SN);
        const QString logger = serial.isEmpty() ? QStringLiteral("the logger")
                                                : QStringLiteral("logger %1").arg(serial);
        const QString at = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        document_.DetachFromFile((outcome.kind == OperationKind::Retrieval
                                      ? QStringLiteral("Retrieved from %1 at %2")
                                      : QStringLiteral("Default configuration of %1 at %2"))
                                     .arg(logger, at)
                                     .toStdString());
    }
    // Load before the update hooks: what the shown form ends with is what its hook leaves.
    if (DocumentView* active = ActiveView()) active->Load();
    document_.UpdateAllViews();
    if (replaced) UpdateTitle();
    UpdateModifiedMark();
    UpdateChangeMarks();
}

QString CMainFrame::LastOperationPhase() {
    return frontEnd_->LastPhase();
}

void CMainFrame::ShowLoggerOutOfService(const QString& port) {
    panes_->ShowLoggerOutOfService(port);
}

bool CMainFrame::PrintConfigurationSheet(QPrinter& printer) {
    return printCommands_->PrintConfigurationSheet(printer);
}

void CMainFrame::SetDemoLogger(const QString& port, int lineSpeed) {
    demoPort_ = port;
    demoLineSpeed_ = lineSpeed;
    panes_->ShowDemoLogger(port);
}

void CMainFrame::ApplyDemoPort() {
    if (demoPort_.isEmpty()) return;
    PcComSettings& pc = document_.Model().PcCom;
    pc.Port = demoPort_.toStdString();
    pc.BaudRate = std::to_string(demoLineSpeed_);
}

void CMainFrame::StopLiveReading() {
    if (auto* live = qobject_cast<CLiveView*>(forms_[CLiveView::Number])) live->StopReading();
}

bool CMainFrame::AskBeforeLoggerReplaces(const QString& what) {
    return fileCommands_->AskBeforeLoggerReplaces(what);
}

OperationFrontEnd& CMainFrame::FrontEnd() {
    return *frontEnd_;
}

QWidget* CMainFrame::Form(int formNumber) const {
    return formNumber >= 1 && formNumber <= 9 ? forms_[formNumber] : nullptr;
}

QAction* CMainFrame::Command(int command) const {
    return findChild<QAction*>(QString::number(command));
}

bool CMainFrame::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // A message shown before the window (the sensor catalogue's at start) covers the message
    // pane only once it is shown again: the status bar hides only panes that are visible.
    if (event->type() == QEvent::Show && !statusBar()->currentMessage().isEmpty()) {
        const QString message = statusBar()->currentMessage();
        statusBar()->clearMessage();  // the same message again would change nothing
        statusBar()->showMessage(message);
    }
    // The first update request draws the window's first frame.
    if (event->type() == QEvent::UpdateRequest && !firstFrameDrawn_) {
        firstFrameDrawn_ = true;
        emit FirstFrameDrawn();
    }
    return handled;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A stopped send's box may have started the restore of its backup: that runs to its end.
    if (!fileCommands_->StopOperationForExit() || document_.Runner().Running() ||
        !fileCommands_->SaveModified()) {
        event->ignore();
        return;
    }
    SaveWindowState(*this);
    RememberPort(document_.Model().PcCom, demoPort_);
    event->accept();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && qobject_cast<QToolButton*>(watched) != nullptr) {
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::UpdateTitle() {
    // "[*]" is where the title shows "*" while the document has unsaved changes.
    setWindowTitle(ShownPath(document_.Title()) + QStringLiteral("[*] - ") +
                   QString::fromLatin1(ApplicationTitle));
    UpdateModifiedMark();
    // New, Open, Save and Restore each set the baseline the marks are counted from.
    if (panes_ != nullptr) UpdateChangeMarks();
}

void CMainFrame::UpdateModifiedMark() {
    setWindowModified(document_.IsModified());
}

CFormView* CMainFrame::ShownConfigurationForm() {
    return qobject_cast<CFormView*>(forms_[activeForm_]);
}

bool CMainFrame::SaveShownForm() {
    DocumentView* active = ActiveView();
    return active == nullptr || active->Save();
}

void CMainFrame::ShowStatus(const QString& text) {
    statusBar()->showMessage(text);
}

bool CMainFrame::ReplaceDocument(const QString& path) {
    return fileCommands_->SaveModified() && fileCommands_->OpenDocumentFile(path);
}

bool CMainFrame::RestoreDocument(const QString& path) {
    if (!ReplaceDocument(path)) return false;
    // The backup is kept as it was taken: the restored configuration is a new, untitled
    // document, and Save asks where it goes.
    document_.DetachFromFile(
        QStringLiteral("Restored from %1").arg(QFileInfo(path).fileName()).toStdString());
    UpdateTitle();
    return true;
}

}  // namespace brevant
