#include "app/mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTextDocument>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>
#include <QToolButton>

#include <chrono>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/comparedialog.h"
#include "app/elidingstatusbar.h"
#include "app/keyindicators.h"
#include "app/menucommand.h"
#include "app/programkeys.h"
#include "app/qtfrontend.h"
#include "app/recentfilelist.h"
#include "app/setupfiles.h"
#include "app/settingsfinder.h"
#include "app/trafficpanel.h"
#include "forms/formfactory.h"
#include "forms/formview.h"
#include "model/settingsreference.h"
#include "live/liveview.h"
#include "base/filereplace.h"
#include "model/compare.h"
#include "model/configsheet.h"
#include "model/sensorlibrary.h"
#include "model/setupfile.h"
#include "ui/findingstext.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

// Command numbers of the menus.
enum Command {
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    FileSaveAs = 57604,
    FilePrintSetup = 57606,
    FilePrint = 57607,
    FilePrintPreview = 57609,
    FileRecentFirst = 57616,
    EditCopy = 57634,
    EditCut = 57635,
    EditPaste = 57637,
    EditUndo = 57643,
    AppAbout = 57664,
    AppExit = 57665,
    ViewToolBar = 59392,
    ViewStatusBar = 59393,
    ViewTraffic = 32790,
    HelpKeyboardShortcuts = HelpKeyboardShortcutsCommand,
    ViewChangedSettings = ViewChangedSettingsCommand,
};

QString Title(const CTalmarSetupDoc& document) {
    return ShownPath(document.Title());
}

}  // namespace

CMainFrame::CMainFrame(CTalmarSetupDoc& document, CRecentFileList& recentFiles, QWidget* parent)
    : QMainWindow(parent),
      document_(document),
      recentFiles_(recentFiles),
      frontEnd_(std::make_unique<CQtFrontEnd>(
          this, *this, [this](const OperationOutcome& outcome) { OnOperationFinished(outcome); })),
      loggerCommands_(new CLoggerCommands(document, *this, *this, *frontEnd_, this)) {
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

    // Lists written before backups were kept out of them.
    for (const QString& path : QStringList(recentFiles_.Files())) {
        if (IsBackupFile(path)) recentFiles_.Remove(path);
    }
    UpdateRecentFileMenu();
    // The edit commands act on the field: their keys are the field's own.
    new CProgramKeyGuard(this, {QString::number(EditUndo), QString::number(EditCut),
                                QString::number(EditCopy), QString::number(EditPaste)});
    document_.SetFrame(this);
    CFormView* analog = CreateConfigurationForm(1, document_, *frontEnd_, stack_);
    AddForm(1, analog, analog);
    stack_->setCurrentWidget(analog);
    UpdateTitle();
    RestoreWindowState();
}

void CMainFrame::RestoreWindowState() {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Window"));
    if (restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray())) {
        FitToScreen();
    } else {
        // The first start: 1024x600, or most of a larger screen.
        QSize size(InitialWidth, InitialHeight);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            size = size.expandedTo(screen->availableGeometry().size() * 0.8);
        resize(size);
    }
    // Where the toolbar was and whether it showed; the traffic panel starts hidden all the
    // same, since it only matters while the user watches a link.
    restoreState(settings.value(QStringLiteral("State")).toByteArray());
    trafficPanel_->hide();
    statusBar()->setVisible(settings.value(QStringLiteral("StatusBar"), true).toBool());
}

void CMainFrame::FitToScreen() {
    // A window remembered on a larger screen, or beyond one that is gone, would open with its
    // edges and buttons out of reach.
    const QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || isMaximized() || isFullScreen()) return;
    const QRect room = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const QSize decoration = frame.size() - size();
    const QSize fitted = size().boundedTo(room.size() - decoration);
    if (fitted != size()) resize(fitted);
    QPoint topLeft = frameGeometry().topLeft();
    const QSize outer = fitted + decoration;
    topLeft.setX(qBound(room.left(), topLeft.x(), room.right() + 1 - outer.width()));
    topLeft.setY(qBound(room.top(), topLeft.y(), room.bottom() + 1 - outer.height()));
    move(topLeft);
}

void CMainFrame::SaveWindowState() {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Window"));
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("State"), saveState());
    settings.setValue(QStringLiteral("StatusBar"), statusBar()->isVisible());
    RememberPort();
}

void CMainFrame::RememberPort() {
    const PcComSettings& pc = document_.Model().PcCom;
    // The simulated logger's port is this run's own.
    if (pc.Port.empty() || QString::fromStdString(pc.Port) == demoPort_) return;
    QSettings settings;
    settings.beginGroup(QStringLiteral("Logger"));
    settings.setValue(QStringLiteral("Port"), QString::fromStdString(pc.Port));
    settings.setValue(QStringLiteral("BaudRate"), QString::fromStdString(pc.BaudRate));
}

void CMainFrame::ApplyRememberedPort() {
    QSettings settings;
    settings.beginGroup(QStringLiteral("Logger"));
    const QString port = settings.value(QStringLiteral("Port")).toString();
    if (port.isEmpty()) return;
    PcComSettings& pc = document_.Model().PcCom;
    pc.Port = port.toStdString();
    const QString baudRate = settings.value(QStringLiteral("BaudRate")).toString();
    if (!baudRate.isEmpty()) pc.BaudRate = baudRate.toStdString();
}

CMainFrame::~CMainFrame() {
    // The menus go before the dialogs this window owns, and a dialog that closes moves the
    // focus: the edit commands must no longer follow it.
    disconnect(focusWatch_);
    // A worker still running must not reach the forms or this window once they are gone:
    // release any call it waits on, stop it and wait for its end.
    frontEnd_->Detach();
    loggerCommands_->Detach();
    if (auto* live = qobject_cast<CLiveView*>(forms_[CLiveView::Number])) live->StopReading();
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
    int key = Qt::Key_1;
    for (const FormCommand& form : FormCommands) {
        QAction* action = toolBar_->addAction(QString::fromLatin1(form.caption));
        action->setObjectName(QString::number(form.command));
        // Ctrl+1 to Ctrl+9 in the toolbar's order: no other command of the program takes them.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        connect(action, &QAction::triggered, this,
                [this, number = form.formNumber] { SwitchToForm(number); });
        if (QWidget* button = toolBar_->widgetForAction(action)) {
            button->setObjectName(QString::number(form.command));
            button->setMinimumWidth(60);
            button->installEventFilter(this);
        }
        toolBar_->addSeparator();
    }
    searchBox_ = new CSettingSearchBox(toolBar_);
    searchBox_->setObjectName(QString::number(EditFindSettingCommand));
    searchBox_->setMaximumWidth(28 * searchBox_->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    // Reached with Ctrl+F or a click; Tab stays within the form.
    searchBox_->setFocusPolicy(Qt::ClickFocus);
    toolBar_->addWidget(searchBox_);
    connect(searchBox_, &CSettingSearchBox::SettingChosen, this,
            qOverload<const QString&>(&CMainFrame::GoToSetting));
}

void CMainFrame::CreateMenus() {
    QMenu* file = fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    connect(AddMenuCommand(this, file, FileNew, "&New", "Create a new document", {"Ctrl+N"}),
            &QAction::triggered, this, &CMainFrame::OnFileNew);
    connect(
        AddMenuCommand(this, file, FileOpen, "&Open...", "Open an existing document", {"Ctrl+O"}),
        &QAction::triggered, this, &CMainFrame::OnFileOpen);
    connect(AddMenuCommand(this, file, FileSave, "&Save", "Save the active document", {"Ctrl+S"}),
            &QAction::triggered, this, &CMainFrame::OnFileSave);
    connect(AddMenuCommand(this, file, FileSaveAs, "Save &As...",
                           "Save the active document with a new name"),
            &QAction::triggered, this, &CMainFrame::OnFileSaveAs);
    loggerCommands_->AddFileCommands(file);
    file->addSeparator();
    // Print prints the configuration sheet: every setting in use, for a site visit's file.
    connect(
        AddMenuCommand(this, file, FilePrint, "&Print...", "Print the active document", {"Ctrl+P"}),
        &QAction::triggered, this, &CMainFrame::OnFilePrint);
    connect(AddMenuCommand(this, file, FilePrintPreview, "Print Pre&view", "Display full pages"),
            &QAction::triggered, this, &CMainFrame::OnFilePrintPreview);
    connect(AddMenuCommand(this, file, FilePrintSetup, "P&rint Setup...",
                           "Change the printer and printing options"),
            &QAction::triggered, this, &CMainFrame::OnFilePrintSetup);
    file->addSeparator();
    recentPlaceholder_ =
        AddMenuCommand(this, file, FileRecentFirst, "Recent File", "Open this document");
    recentPlaceholder_->setEnabled(false);
    // The entries are put into the menu as files come (UpdateRecentFileMenu): a hidden item
    // would still be read out by a screen reader.
    for (int i = 0; i < CRecentFileList::Size; ++i) {
        auto* recent = new QAction(this);
        recent->setObjectName(QString::number(FileRecentFirst + i));
        recent->setStatusTip(QStringLiteral("Open this document"));
        connect(recent, &QAction::triggered, this, [this, i] { OnOpenRecentFile(i); });
        recentActions_[i] = recent;
    }
    recentEnd_ = file->addSeparator();
    connect(AddMenuCommand(this, file, AppExit, "E&xit",
                           "Quit the application; prompts to save documents"),
            &QAction::triggered, this, &QWidget::close);
    UpdateRecentFileMenu();

    // The edit commands act on the field that has the focus (its own keys go to it first);
    // the menu enables what that field can do at the moment it opens.
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* undo = AddMenuCommand(this, edit, EditUndo, "&Undo", "Undo the last action",
                                   {"Ctrl+Z", "Alt+Backspace"});
    edit->addSeparator();
    QAction* cut =
        AddMenuCommand(this, edit, EditCut, "Cu&t", "Cut the selection and put it on the Clipboard",
                       {"Ctrl+X", "Shift+Del"});
    QAction* copy =
        AddMenuCommand(this, edit, EditCopy, "&Copy",
                       "Copy the selection and put it on the Clipboard", {"Ctrl+C", "Ctrl+Ins"});
    QAction* paste = AddMenuCommand(this, edit, EditPaste, "&Paste", "Insert Clipboard contents",
                                    {"Ctrl+V", "Shift+Ins"});
    const auto onField = [this](auto command) {
        return [this, command] {
            // A read-only field (a form held while the logger is busy) is only read: copied.
            constexpr bool reads = std::is_same_v<decltype(command), void (QLineEdit::*)() const>;
            QLineEdit* field = FocusedField();
            if (field != nullptr && (reads || !field->isReadOnly())) (field->*command)();
        };
    };
    connect(undo, &QAction::triggered, this, onField(&QLineEdit::undo));
    connect(cut, &QAction::triggered, this, onField(&QLineEdit::cut));
    connect(copy, &QAction::triggered, this, onField(&QLineEdit::copy));
    connect(paste, &QAction::triggered, this, onField(&QLineEdit::paste));
    // What the focused field can do: set as the focus moves, and refined (undo history,
    // selection) when the menu opens. A masked field's text is neither cut nor copied.
    const auto enableEdits = [this, undo, cut, copy, paste](bool refine) {
        QLineEdit* field = FocusedField();
        const bool editable = field != nullptr && !field->isReadOnly();
        const bool readable = field != nullptr && field->echoMode() == QLineEdit::Normal;
        const bool selected = field != nullptr && (!refine || field->hasSelectedText());
        undo->setEnabled(editable && (!refine || field->isUndoAvailable()));
        cut->setEnabled(editable && readable && selected);
        copy->setEnabled(readable && selected);
        paste->setEnabled(editable);
    };
    connect(edit, &QMenu::aboutToShow, this, [enableEdits] { enableEdits(true); });
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this,
                          [this, enableEdits](QWidget* old, QWidget* now) {
                              // A field left: its value counts at once in the marks and the
                              // count, not only when the form is left.
                              // The model itself takes the edits when the user goes on (a
                              // rejected field stops that whole), so they count on a copy.
                              CFormView* form = ShownConfigurationForm();
                              if (old != nullptr && form != nullptr && form->isAncestorOf(old)) {
                                  ConfigurationModel shown = document_.Model();
                                  if (form->SaveCopy(shown)) UpdateChangeMarks(&shown);
                              }
                              // Remembered so that Alt+E, which gives the menu bar the focus, finds
                              // the field the user was in.
                              if (now != nullptr && now->window() == this &&
                                  qobject_cast<QMenuBar*>(now) == nullptr) {
                                  QLineEdit* field = qobject_cast<QLineEdit*>(now);
                                  if (auto* list = qobject_cast<QComboBox*>(now))
                                      field = list->lineEdit();
                                  lastField_ = field;
                              }
                              enableEdits(false);
                              ShowFocusedSettingPrompt();
                          });
    edit->addSeparator();
    connect(AddMenuCommand(this, edit, EditFindSettingCommand, "&Find Setting...",
                           "Find a setting by its name or by what it does", {"Ctrl+F"}),
            &QAction::triggered, this, [this] {
                toolBar_->show();
                searchBox_->setFocus(Qt::ShortcutFocusReason);
                searchBox_->selectAll();
            });
    enableEdits(false);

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
    connect(AddMenuCommand(this, view, ViewChangedSettings, "Chan&ged Settings...",
                           "List the settings changed since the configuration was last "
                           "retrieved, opened or saved"),
            &QAction::triggered, this, [this] {
                if (!SaveShownForm()) return;
                loggerCommands_->ShowChangesSince(document_.Baseline(), ChangesSince());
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
    connect(AddMenuCommand(this, help, HelpSettingsReferenceCommand, "&Settings Reference...",
                           "List every setting with what it does, its unit, range and default"),
            &QAction::triggered, this, &CMainFrame::OnSettingsReference);
    QAction* whatsThis = QWhatsThis::createAction(this);
    whatsThis->setText(QStringLiteral("&What's This?"));
    whatsThis->setStatusTip(QStringLiteral("Click a field to have it explained"));
    help->addAction(whatsThis);
    connect(AddMenuCommand(this, help, HelpKeyboardShortcuts, "&Keyboard Shortcuts",
                           "List the keys that reach the program's commands"),
            &QAction::triggered, this, &CMainFrame::OnKeyboardShortcuts);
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
    // A normal widget, so that menu prompts and other messages cover it while they show.
    auto* ready = new QLabel(QStringLiteral("Ready"), bar);
    ready->setObjectName(QStringLiteral("Ready"));
    bar->addWidget(ready, 1);
    // The live view's figures (lines, rows, the time since the last line) while it is shown
    // or reads; permanent, so that menu prompts do not cover them. Made here with the others:
    // a pane added later rebuilds the bar's layout, which shows the message pane again under
    // a message.
    // How many settings differ from the configuration last retrieved, opened or saved.
    changesPane_ = new QLabel(bar);
    changesPane_->setObjectName(QStringLiteral("ChangedSettings"));
    changesPane_->hide();
    bar->addPermanentWidget(changesPane_);
    // Until the logger is known to have left service mode again: it may not stay unnoticed.
    serviceModePane_ = new QLabel(bar);
    serviceModePane_->setObjectName(QStringLiteral("LoggerOutOfService"));
    serviceModePane_->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #b00020; "
                       "padding: 0 4px; font-weight: bold; }"));
    serviceModePane_->hide();
    bar->addPermanentWidget(serviceModePane_);
    livePane_ = new QLabel(bar);
    livePane_->setObjectName(QStringLiteral("LiveStatus"));
    livePane_->hide();
    bar->addPermanentWidget(livePane_);
    // Named only in demo mode: the simulated logger's port.
    demoPane_ = new QLabel(bar);
    demoPane_->setObjectName(QStringLiteral("DemoLogger"));
    demoPane_->hide();
    bar->addPermanentWidget(demoPane_);
    keyIndicators_ = new CKeyIndicators(bar);
}

void CMainFrame::AddForm(int formNumber, QWidget* form, DocumentView* view) {
    forms_[formNumber] = form;
    views_[formNumber] = view;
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
    stack_->addWidget(form);
    document_.AddView(view);
}

void CMainFrame::CreateFormViews(CTalmarSetupDoc&) {
    // Before the first frame the forms wait for it (see event()).
    if (firstFrameDrawn_) EnsureFormViews();
}

void CMainFrame::EnsureFormViews() {
    if (formViewsCreated_) return;
    formViewsCreated_ = true;
    std::vector<DocumentView*> created;
    for (int number = 2; number <= 8; ++number) {
        CFormView* form = CreateConfigurationForm(number, document_, *frontEnd_, stack_);
        AddForm(number, form, form);
        created.push_back(form);
    }
    auto* live = new CLiveView(document_, stack_);
    AddForm(CLiveView::Number, live, live);
    QLabel* livePane = livePane_;
    connect(live, &CLiveView::StatusTextChanged, livePane, [livePane](const QString& text) {
        livePane->setText(text);
        livePane->setVisible(!text.isEmpty());
    });
    created.push_back(live);
    // The new forms' initial update, as every registered form had its own with the document.
    for (DocumentView* view : created) view->OnInitialUpdate();
    UpdateChangeMarks();
    emit FormViewsBuilt();
}

DocumentView* CMainFrame::ActiveView() {
    return views_[activeForm_];
}

void CMainFrame::SwitchToForm(int formNumber) {
    EnsureFormViews();
    DocumentView* active = ActiveView();
    DocumentView* next = formNumber >= 1 && formNumber <= 9 ? views_[formNumber] : nullptr;
    // The shown form's edits reach the model first, so that every update hook sees them; a
    // rejected field has shown its message, and the user stays on its form to mend it.
    if (active != nullptr && !active->Save()) return;
    UpdateModifiedMark();
    if (active == nullptr || next == nullptr || next == active) return;
    activeForm_ = formNumber;
    stack_->setCurrentWidget(forms_[formNumber]);
    document_.UpdateAllViews();
    // Last, so that the form shows exactly the model even where its update hook rebuilt a list.
    next->Load();
    UpdateChangeMarks();
}

QString CMainFrame::ChangesSince() const {
    const QDateTime at =
        QDateTime::fromSecsSinceEpoch(std::chrono::duration_cast<std::chrono::seconds>(
                                          document_.BaselineTime().time_since_epoch())
                                          .count());
    return QStringLiteral("%1 at %2")
        .arg(QString::fromStdString(document_.BaselineEvent()),
             at.toString(QStringLiteral("HH:mm")));
}

void CMainFrame::UpdateChangeMarks(const ConfigurationModel* shown) {
    const std::vector<SettingDifference> differences =
        CompareConfigurations(document_.Baseline(), shown != nullptr ? *shown : document_.Model());
    std::map<int, std::map<int, QString>> byForm;
    for (const SettingDifference& difference : differences)
        byForm[difference.place.form][difference.place.control] =
            QString::fromStdString(difference.left);
    const QString since = ChangesSince();
    for (int form = 1; form <= 8; ++form) {
        if (auto* configuration = qobject_cast<CFormView*>(forms_[form]))
            configuration->MarkChanges(byForm[form], since);
    }
    const auto count = static_cast<qulonglong>(differences.size());
    // Short, so that the messages beside it keep their room; the tooltip says it whole.
    changesPane_->setText(QStringLiteral("%1 changed since %2").arg(count).arg(since));
    changesPane_->setToolTip(
        QStringLiteral("%1 %2 changed since %3: View > Changed Settings "
                       "lists them")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("setting") : QStringLiteral("settings"))
            .arg(since));
    changesPane_->setVisible(count != 0);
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
    if (!outcome.stopped && outcome.linkError == LinkOk) RememberPort();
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
    // Short, so that the panes beside it keep their room; the tooltip says it whole.
    serviceModePane_->setText(port.isEmpty() ? QString() : QStringLiteral("Logger not measuring"));
    serviceModePane_->setToolTip(
        port.isEmpty()
            ? QString()
            : QStringLiteral("The logger on %1 is in service mode and not measuring: a send was "
                             "stopped before the logger stored its configuration. Send a "
                             "configuration to it (or restore its backup) to have it measure "
                             "again.")
                  .arg(port));
    serviceModePane_->setVisible(!port.isEmpty());
}

bool CMainFrame::AskBeforeLoggerReplaces(const QString& what) {
    // A start that is refused replaces nothing; the refusal says why.
    if (loggerCommands_->LoggerInUse()) return true;
    DocumentView* active = ActiveView();
    const bool formSaved = active == nullptr || active->SaveQuietly();
    // What the user typed since the configuration was last made new, opened, saved or read
    // from the logger: a configuration the logger sent and nobody edited is the logger's still.
    const bool edited =
        !formSaved || (document_.IsModified() &&
                       !CompareConfigurations(document_.Baseline(), document_.Model()).empty());
    if (!edited) return true;
    const int answer = ShowMessageBox(
        this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("%1 replaces this configuration with the logger's. Save changes to %2 "
                       "first?")
            .arg(what, Title(document_)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return OnFileSave();
    return answer == QMessageBox::Discard;
}

bool CMainFrame::NewDocument() {
    if (!document_.OnNewDocument()) return false;
    // Which catalogue the SENSOR lists come from: one in the current folder, the user's own or
    // the installed sample may each be the one a technician did not expect.
    const std::string& catalogue = document_.SensorCatalogue();
    const int sensors = NamedSensorCount(document_.Model());
    statusBar()->showMessage(
        catalogue.empty()
            ? QStringLiteral("No sensor catalogue found: the forms offer no sensors")
            : QStringLiteral("Sensor catalogue: %1 (%2 %3)")
                  .arg(StatusBarPath(catalogue))
                  .arg(sensors)
                  .arg(sensors == 1 ? QStringLiteral("sensor") : QStringLiteral("sensors")));
    ApplyRememberedPort();
    ApplyDemoPort();
    document_.SendInitialUpdate();
    UpdateTitle();
    return true;
}

bool CMainFrame::OpenDocumentFile(const QString& path) {
    SetupFileReport report;
    const FileResult opened = document_.OnOpenDocument(NativePath(path), report);
    if (!opened) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       FailureText(CTalmarSetupDoc::OpenFailedMessage, opened));
        return false;
    }
    // A backup stays as it was taken: it opens as an untitled copy and is no recent file.
    if (IsBackupFile(path)) {
        document_.DetachFromFile(
            QStringLiteral("Copy of backup %1").arg(QFileInfo(path).fileName()).toStdString());
    } else {
        recentFiles_.Add(path);
        UpdateRecentFileMenu();
    }
    document_.SendInitialUpdate();
    UpdateTitle();
    // Once, so that the user knows what of the file the forms do not show.
    if (!report.findings.empty()) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       FindingsText(QFileInfo(path).fileName(), report) +
                           QStringLiteral("\n\nThe forms show the configuration without them."));
    }
    return true;
}

void CMainFrame::SetDemoLogger(const QString& port, int lineSpeed) {
    demoPort_ = port;
    demoLineSpeed_ = lineSpeed;
    demoPane_->setText(QStringLiteral("Simulated logger attached on %1").arg(port));
    demoPane_->setToolTip(QStringLiteral("A logger simulated by this program answers on %1: "
                                         "Retrieve, Send and Set Default Config work without "
                                         "hardware, and the live view shows its "
                                         "measurement lines.")
                              .arg(port));
    demoPane_->show();
}

void CMainFrame::ApplyDemoPort() {
    if (demoPort_.isEmpty()) return;
    PcComSettings& pc = document_.Model().PcCom;
    pc.Port = demoPort_.toStdString();
    pc.BaudRate = std::to_string(demoLineSpeed_);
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

void CMainFrame::OnFileNew() {
    if (loggerCommands_->LoggerInUse()) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("The logger is in use (a logger operation or the live view "
                                      "is running). Make a new document once it has ended."));
        return;
    }
    if (!SaveModified()) return;
    NewDocument();
}

void CMainFrame::OnFileOpen() {
    if (RefuseWhileOperationRuns(QStringLiteral("opened"))) return;
    const QString path = AskForSetupFile(this, QStringLiteral("Open"));
    if (path.isEmpty() || !SaveModified()) return;
    OpenDocumentFile(path);
}

bool CMainFrame::OnFileSave() {
    // A rejected field stops the save before any file dialog is shown.
    if (!SaveShownForm()) return false;
    if (document_.PathName().empty()) return OnFileSaveAs();
    const QString path = ShownPath(document_.PathName());
    return ConfirmReplace(path, false) && SaveDocument(path);
}

bool CMainFrame::OnFileSaveAs() {
    if (RefuseWhileOperationRuns(QStringLiteral("saved"))) return false;
    if (!SaveShownForm()) return false;
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(SetupFileFilter);
    dialog.setDefaultSuffix(SetupFileSuffix);
    // The program asks itself, and also whether to replace a write-protected file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (document_.PathName().empty()) {
        QString name = Title(document_);
        if (!name.endsWith(QStringLiteral(".") + SetupFileSuffix, Qt::CaseInsensitive))
            name += QStringLiteral(".") + SetupFileSuffix;
        dialog.selectFile(name);
    } else {
        dialog.selectFile(ShownPath(document_.PathName()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QString path = dialog.selectedFiles().constFirst();
    return ConfirmReplace(path, true) && SaveDocument(path);
}

bool CMainFrame::ConfirmReplace(const QString& path, bool askIfExists) {
    QString question;
    if (IsWriteProtected(NativePath(path))) {
        question = QStringLiteral("%1 is write-protected. Replace it all the same?");
    } else if (askIfExists && QFileInfo::exists(path)) {
        question = QStringLiteral("%1 already exists. Replace it?");
    }
    if (question.isEmpty()) return true;
    return ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                          question.arg(QDir::toNativeSeparators(path)),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool CMainFrame::SaveDocument(const QString& path) {
    const FileResult saved = document_.OnSaveDocument(NativePath(path));
    if (!saved) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       FailureText(CTalmarSetupDoc::SaveFailedMessage, saved));
        return false;
    }
    if (!IsBackupFile(path)) {
        recentFiles_.Add(path);
        UpdateRecentFileMenu();
    }
    UpdateTitle();
    return true;
}

QLineEdit* CMainFrame::FocusedField() const {
    QWidget* focused = QApplication::focusWidget();
    // The menu bar or an open menu has the focus only on its way to a command for the field.
    if (qobject_cast<QMenuBar*>(focused) != nullptr || qobject_cast<QMenu*>(focused) != nullptr)
        return lastField_.data();
    if (focused == nullptr || focused->window() != this) return nullptr;
    if (auto* field = qobject_cast<QLineEdit*>(focused)) return field;
    if (auto* list = qobject_cast<QComboBox*>(focused)) return list->lineEdit();
    return nullptr;
}

void CMainFrame::OnKeyboardShortcuts() {
    // Made from the menus and the toolbar themselves, so the list cannot fall behind them; a
    // table, so that the keys and the commands line up.
    QString rows;
    const auto row = [&rows](const QString& keys, const QString& command) {
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(keys.toHtmlEscaped(), command.toHtmlEscaped());
    };
    const auto add = [&row](const QString& where, const QAction* action) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        if (keys.isEmpty()) return;
        QString name = action->text();
        name.remove(QLatin1Char('&'));
        name.remove(QStringLiteral("..."));
        row(keys.join(QStringLiteral(", ")), where + name);
    };
    for (const QAction* action : toolBar_->actions()) add(QStringLiteral("Show form "), action);
    for (const QAction* menuAction : menuBar()->actions()) {
        const QMenu* menu = menuAction->menu();
        if (menu == nullptr) continue;
        QString title = menu->title();
        title.remove(QLatin1Char('&'));
        for (const QAction* action : menu->actions())
            add(title + QStringLiteral(" \u203A "), action);
    }
    row(QStringLiteral("Tab, Shift+Tab"), QStringLiteral("Next and previous field"));
    row(QStringLiteral("Alt+letter"),
        QStringLiteral("The menu or field with that letter underlined"));
    ShowMessageBox(
        this, QMessageBox::Information, QStringLiteral("Keyboard Shortcuts"),
        QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\">%1</table>").arg(rows));
}

void CMainFrame::OnSettingsReference() {
    if (settingsReference_ == nullptr) {
        settingsReference_ = new CSettingsReferenceDialog(this);
        connect(settingsReference_, &CSettingsReferenceDialog::SettingChosen, this,
                qOverload<const QString&>(&CMainFrame::GoToSetting));
    }
    settingsReference_->show();
    settingsReference_->raise();
    settingsReference_->activateWindow();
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

void CMainFrame::GoToSetting(const QString& name) {
    const SettingDescription* setting = FindSetting(name.toStdString());
    if (setting == nullptr) return;
    EnsureFormViews();
    int form = setting->form;
    int control = setting->control;
    if (form == PcComGroup) {
        form = activeForm_ >= AnalogForm && activeForm_ <= ModemForm ? activeForm_ : AnalogForm;
        const CFormView::PcComNumbers& pcCom = CFormView::PcComNumbersOf(form);
        const std::string& n = setting->name;
        control = n == "Port"              ? pcCom.port
                  : n == "Baud rate"       ? pcCom.baudRate
                  : n == "Set System Time" ? pcCom.setSystemTime
                                           : pcCom.device;
    }
    GoToSetting(form, control);
}

QPrinter& CMainFrame::Printer() {
    if (!printer_) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void CMainFrame::OnFilePrintSetup() {
    QPrintDialog dialog(&Printer(), this);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.exec();
}

void CMainFrame::OnFilePrint() {
    // As Save: a rejected field stops it before any dialog, and the sheet shows the edits.
    if (!SaveShownForm()) return;
    QPrintDialog dialog(&Printer(), this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted) return;
    PrintSheet(Printer());
}

void CMainFrame::OnFilePrintPreview() {
    if (!SaveShownForm()) return;
    QPrintPreviewDialog preview(&Printer(), this);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintSheet(*printer); });
    preview.exec();
}

bool CMainFrame::PrintConfigurationSheet(QPrinter& printer) {
    if (!SaveShownForm()) return false;
    PrintSheet(printer);
    return true;
}

std::string CMainFrame::ConfigurationSheetSource() const {
    QString source = document_.PathName().empty()
                         ? Title(document_)
                         : QDir::toNativeSeparators(ShownPath(document_.PathName()));
    // What the paper is filed as: the file or what the logger sent, and whether it was edited.
    const std::string& event = document_.BaselineEvent();
    if (document_.IsModified())
        source += QStringLiteral(" (changed since %1, not saved)").arg(ChangesSince());
    else if (event != "New" && event != "Open" && event != "Save")
        source += QStringLiteral(" (%1)").arg(ChangesSince());
    return source.toStdString();
}

void CMainFrame::PrintSheet(QPrinter& printer) {
    ConfigurationSheet sheet =
        MakeConfigurationSheet(document_.Model(), ConfigurationSheetSource(),
                               SheetTimeText(std::chrono::system_clock::now()));
    // The file as it was opened, with the lines Open listed: the paper says so, as the
    // command line's report does.
    if (const SetupFileReport* opened = document_.OpenedFileReport();
        opened != nullptr && !opened->findings.empty())
        sheet.notes.push_back(UnreadLinesNote(opened->findings.size()));
    const QString station = QString::fromStdString(sheet.station);
    printer.setDocName(QStringLiteral("Configuration sheet %1").arg(station).trimmed());
    QTextDocument page;
    page.setHtml(QString::fromStdString(ConfigurationSheetHtml(sheet)));
    page.print(&printer);
}

void CMainFrame::OnOpenRecentFile(int index) {
    if (index < 0 || index >= recentFiles_.Files().size()) return;
    const QString path = recentFiles_.Files()[index];
    if (RefuseWhileOperationRuns(QStringLiteral("opened"))) return;
    if (!SaveModified()) return;
    if (!OpenDocumentFile(path)) {
        recentFiles_.Remove(path);
        UpdateRecentFileMenu();
    }
}

bool CMainFrame::RefuseWhileOperationRuns(const QString& what) {
    // A retrieval, an upload or a default reset reads or replaces the model, so the document's
    // file commands wait for it. The live view alone leaves the model be.
    if (!loggerCommands_->ModelOperationRunning()) return false;
    ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                   QStringLiteral("A logger operation is running. The setup file can be %1 "
                                  "once it has ended.")
                       .arg(what));
    return true;
}

bool CMainFrame::SaveModified() {
    // An operation's end still queued belongs to the document the user is asked about.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // A field the form cannot take is an unsaved edit: the user is asked, and only the Save
    // answer needs it mended (OnFileSave then says what is wrong, and nothing closes).
    DocumentView* active = ActiveView();
    const bool formSaved = active == nullptr || active->SaveQuietly();
    if (formSaved && !document_.IsModified()) return true;
    const int answer = ShowMessageBox(
        this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("Save changes to %1?").arg(Title(document_)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return OnFileSave();
    return answer == QMessageBox::Discard;
}

bool CMainFrame::StopOperationForExit() {
    OperationRunner& runner = document_.Runner();
    if (!runner.Running()) return true;
    const uint32_t busy = runner.Busy();
    QString question;
    if (busy & BusyUpload) {
        question = QStringLiteral(
            "An upload to the logger is running. If it is stopped now, the logger may keep part "
            "of the new configuration, which it has not saved.\n\nStop the upload and exit?");
    } else if (busy & BusyRetrieve) {
        question = QStringLiteral(
            "A retrieval of the logger's configuration is running.\n\nStop it and exit?");
    } else if (busy & BusyDefaultReset) {
        question = QStringLiteral(
            "The logger is being reset to its default configuration.\n\nStop it and exit?");
    } else if (busy & BusyLiveView) {
        // The live view only listens to the logger: it ends without a question.
        if (auto* live = qobject_cast<CLiveView*>(forms_[CLiveView::Number])) live->StopReading();
    }
    // With no bit set the worker is only returning from its last call: nothing to ask.
    if (!question.isEmpty()) {
        MessageBoxExtras extras;
        extras.tag = QStringLiteral("StopForExit");
        const int answer =
            ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                           question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, extras);
        // Ignore: the operation ended while the question was open, and nothing is left to stop.
        if (answer != QMessageBox::Yes && answer != QMessageBox::Ignore) return false;
        if (answer == QMessageBox::Yes) runner.RequestStop();
    }
    // The worker's calls to the GUI thread (progress, its end) must be carried out while it
    // winds down; the user's input waits.
    QEventLoop waiting;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (!runner.Running()) waiting.quit();
    });
    poll.start(10);
    if (runner.Running()) waiting.exec(QEventLoop::ExcludeUserInputEvents);
    runner.Join();
    return true;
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
        QMetaObject::invokeMethod(this, &CMainFrame::EnsureFormViews, Qt::QueuedConnection);
        emit FirstFrameDrawn();
    }
    return handled;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A stopped send's box may have started the restore of its backup: that runs to its end.
    if (!StopOperationForExit() || document_.Runner().Running() || !SaveModified()) {
        event->ignore();
        return;
    }
    SaveWindowState();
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
    setWindowTitle(Title(document_) + QStringLiteral("[*] - ") +
                   QString::fromLatin1(ApplicationTitle));
    UpdateModifiedMark();
    // New, Open, Save and Restore each set the baseline the marks are counted from.
    if (changesPane_ != nullptr) UpdateChangeMarks();
}

void CMainFrame::UpdateModifiedMark() {
    setWindowModified(document_.IsModified());
}

void CMainFrame::UpdateRecentFileMenu() {
    const QStringList& files = recentFiles_.Files();
    fileMenu_->removeAction(recentPlaceholder_);
    for (QAction* action : recentActions_) fileMenu_->removeAction(action);
    if (files.isEmpty()) {
        fileMenu_->insertAction(recentEnd_, recentPlaceholder_);
        return;
    }
    const QFontMetrics metrics(fileMenu_->font());
    for (int i = 0; i < files.size() && i < CRecentFileList::Size; ++i) {
        const QString shown =
            metrics.elidedText(QDir::toNativeSeparators(files[i]), Qt::ElideMiddle, 420);
        recentActions_[i]->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        fileMenu_->insertAction(recentEnd_, recentActions_[i]);
    }
}

CFormView* CMainFrame::ShownConfigurationForm() {
    return qobject_cast<CFormView*>(forms_[activeForm_]);
}

bool CMainFrame::SaveShownForm() {
    EnsureFormViews();
    DocumentView* active = ActiveView();
    return active == nullptr || active->Save();
}

void CMainFrame::ShowStatus(const QString& text) {
    statusBar()->showMessage(text);
}

bool CMainFrame::ReplaceDocument(const QString& path) {
    EnsureFormViews();
    return SaveModified() && OpenDocumentFile(path);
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

void CMainFrame::GoToSetting(int formNumber, int control) {
    auto* form = qobject_cast<CFormView*>(Form(formNumber));
    if (form == nullptr) {
        EnsureFormViews();
        form = qobject_cast<CFormView*>(Form(formNumber));
    }
    if (form == nullptr) return;
    SwitchToForm(formNumber);
    QWidget* field = form->FindControl(control);
    if (field == nullptr) return;
    activateWindow();
    raise();
    if (!field->isVisibleTo(form)) {
        statusBar()->showMessage(QStringLiteral("That setting's field is not shown on the %1 "
                                                "form at present.")
                                     .arg(CCompareDialog::FormName(formNumber)));
        return;
    }
    for (QWidget* parent = field->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(parent)) {
            scroll->ensureWidgetVisible(field);
            break;
        }
    }
    if (!field->isEnabled()) {
        // It cannot take the focus: the status bar says what it is instead.
        statusBar()->showMessage(
            field->statusTip().isEmpty()
                ? QStringLiteral("That setting's field cannot be edited at present.")
                : QStringLiteral("Shown only, not edited here: %1").arg(field->statusTip()));
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (auto* list = qobject_cast<QComboBox*>(field)) edit = list->lineEdit();
    if (edit != nullptr) edit->selectAll();
}

}  // namespace brevant
