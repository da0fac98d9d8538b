#include "app/filecommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QTimer>

#include "app/menucommand.h"
#include "app/recentfilelist.h"
#include "app/setupfiles.h"
#include "app/windowstate.h"
#include "base/filereplace.h"
#include "document/talmarsetupdoc.h"
#include "model/compare.h"
#include "model/sensorlibrary.h"
#include "model/setupfile.h"
#include "ui/findingstext.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

enum FileCommand {
    FileNew = 57600,
    FileOpen = 57601,
    FileSave = 57603,
    FileSaveAs = 57604,
    FileRecentFirst = 57616,
    AppExit = 57665,
};

// A retrieval, an upload or a default reset: they read or replace the model, so the document's
// file commands wait for them. The live view alone leaves the model be.
bool OperationRunning(const OperationRunner& runner) {
    const uint32_t busy = runner.Busy();
    return busy != 0 && busy != BusyLiveView;
}

QString Title(const CTalmarSetupDoc& document) {
    return ShownPath(document.Title());
}

}  // namespace

CFileCommands::CFileCommands(FileCommandsHost& host, CTalmarSetupDoc& document,
                             CRecentFileList& recentFiles)
    : QObject(host.Window()),
      host_(host),
      window_(host.Window()),
      document_(document),
      recentFiles_(recentFiles) {
    for (const QString& path : QStringList(recentFiles_.Files())) {
        if (IsBackupFile(path)) recentFiles_.Remove(path);
    }
}

void CFileCommands::AddDocumentCommands(QMenu* file) {
    fileMenu_ = file;
    connect(AddMenuCommand(window_, file, FileNew, "&New", "Create a new document", {"Ctrl+N"}),
            &QAction::triggered, this, &CFileCommands::OnNew);
    connect(AddMenuCommand(window_, file, FileOpen, "&Open...", "Open an existing document",
                           {"Ctrl+O"}),
            &QAction::triggered, this, &CFileCommands::OnOpen);
    connect(
        AddMenuCommand(window_, file, FileSave, "&Save", "Save the active document", {"Ctrl+S"}),
        &QAction::triggered, this, &CFileCommands::Save);
    connect(AddMenuCommand(window_, file, FileSaveAs, "Save &As...",
                           "Save the active document with a new name"),
            &QAction::triggered, this, &CFileCommands::OnSaveAs);
}

void CFileCommands::AddRecentFilesAndExit(QMenu* file) {
    fileMenu_ = file;
    recentPlaceholder_ =
        AddMenuCommand(window_, file, FileRecentFirst, "Recent File", "Open this document");
    recentPlaceholder_->setEnabled(false);
    // The entries are put into the menu as files come (UpdateRecentFileMenu): a hidden item
    // would still be read out by a screen reader.
    for (int i = 0; i < CRecentFileList::Size; ++i) {
        auto* recent = new QAction(window_);
        recent->setObjectName(QString::number(FileRecentFirst + i));
        recent->setStatusTip(QStringLiteral("Open this document"));
        connect(recent, &QAction::triggered, this, [this, i] { OnOpenRecentFile(i); });
        recentActions_[i] = recent;
    }
    recentEnd_ = file->addSeparator();
    connect(AddMenuCommand(window_, file, AppExit, "E&xit",
                           "Quit the application; prompts to save documents"),
            &QAction::triggered, window_, &QWidget::close);
    UpdateRecentFileMenu();
}

void CFileCommands::UpdateRecentFileMenu() {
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

bool CFileCommands::NewDocument() {
    if (!document_.OnNewDocument()) return false;
    // Which catalogue the SENSOR lists come from: one in the current folder, the user's own or
    // the installed sample may each be the one a technician did not expect.
    const std::string& catalogue = document_.SensorCatalogue();
    const int sensors = NamedSensorCount(document_.Model());
    host_.ShowStatus(
        catalogue.empty()
            ? QStringLiteral("No sensor catalogue found: the forms offer no sensors")
            : QStringLiteral("Sensor catalogue: %1 (%2 %3)")
                  .arg(StatusBarPath(catalogue))
                  .arg(sensors)
                  .arg(sensors == 1 ? QStringLiteral("sensor") : QStringLiteral("sensors")));
    ApplyRememberedPort(document_.Model().PcCom);
    host_.ApplyDemoPort();
    document_.SendInitialUpdate();
    host_.UpdateTitle();
    return true;
}

bool CFileCommands::OpenDocumentFile(const QString& path) {
    SetupFileReport report;
    const FileResult opened = document_.OnOpenDocument(NativePath(path), report);
    if (!opened) {
        ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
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
    host_.UpdateTitle();
    // Once, so that the user knows what of the file the forms do not show.
    if (!report.findings.empty()) {
        ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       FindingsText(QFileInfo(path).fileName(), report) +
                           QStringLiteral("\n\nThe forms show the configuration without them."));
    }
    return true;
}

void CFileCommands::OnNew() {
    if (document_.Runner().Busy() != 0) {
        ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("The logger is in use (a logger operation or the live view "
                                      "is running). Make a new document once it has ended."));
        return;
    }
    if (!SaveModified()) return;
    NewDocument();
}

void CFileCommands::OnOpen() {
    if (RefuseWhileOperationRuns(QStringLiteral("opened"))) return;
    const QString path = AskForSetupFile(window_, QStringLiteral("Open"));
    if (path.isEmpty() || !SaveModified()) return;
    OpenDocumentFile(path);
}

void CFileCommands::OnOpenRecentFile(int index) {
    if (index < 0 || index >= recentFiles_.Files().size()) return;
    const QString path = recentFiles_.Files()[index];
    if (RefuseWhileOperationRuns(QStringLiteral("opened"))) return;
    if (!SaveModified()) return;
    if (!OpenDocumentFile(path)) {
        recentFiles_.Remove(path);
        UpdateRecentFileMenu();
    }
}

bool CFileCommands::Save() {
    // A rejected field stops the save before any file dialog is shown.
    if (!host_.SaveShownForm()) return false;
    if (document_.PathName().empty()) return OnSaveAs();
    const QString path = ShownPath(document_.PathName());
    return ConfirmReplace(path, false) && SaveDocument(path);
}

bool CFileCommands::OnSaveAs() {
    if (RefuseWhileOperationRuns(QStringLiteral("saved"))) return false;
    if (!host_.SaveShownForm()) return false;
    QFileDialog dialog(window_, QStringLiteral("Save As"));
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

bool CFileCommands::ConfirmReplace(const QString& path, bool askIfExists) {
    QString question;
    if (IsWriteProtected(NativePath(path))) {
        question = QStringLiteral("%1 is write-protected. Replace it all the same?");
    } else if (askIfExists && QFileInfo::exists(path)) {
        question = QStringLiteral("%1 already exists. Replace it?");
    }
    if (question.isEmpty()) return true;
    return ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                          question.arg(QDir::toNativeSeparators(path)),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool CFileCommands::SaveDocument(const QString& path) {
    const FileResult saved = document_.OnSaveDocument(NativePath(path));
    if (!saved) {
        ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       FailureText(CTalmarSetupDoc::SaveFailedMessage, saved));
        return false;
    }
    if (!IsBackupFile(path)) {
        recentFiles_.Add(path);
        UpdateRecentFileMenu();
    }
    host_.UpdateTitle();
    return true;
}

bool CFileCommands::RefuseWhileOperationRuns(const QString& what) {
    if (!OperationRunning(document_.Runner())) return false;
    ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                   QStringLiteral("A logger operation is running. The setup file can be %1 "
                                  "once it has ended.")
                       .arg(what));
    return true;
}

bool CFileCommands::SaveModified() {
    // An operation's end still queued belongs to the document the user is asked about.
    QCoreApplication::sendPostedEvents(window_, QEvent::MetaCall);
    // A field the form cannot take is an unsaved edit: the user is asked, and only the Save
    // answer needs it mended (Save then says what is wrong, and nothing closes).
    DocumentView* active = document_.ActiveView();
    const bool formSaved = active == nullptr || active->SaveQuietly();
    if (formSaved && !document_.IsModified()) return true;
    const int answer = ShowMessageBox(
        window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("Save changes to %1?").arg(Title(document_)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return Save();
    return answer == QMessageBox::Discard;
}

bool CFileCommands::AskBeforeLoggerReplaces(const QString& what) {
    // A start that is refused replaces nothing; the refusal says why.
    if (document_.Runner().Busy() != 0) return true;
    DocumentView* active = document_.ActiveView();
    const bool formSaved = active == nullptr || active->SaveQuietly();
    // What the user typed since the configuration was last made new, opened, saved or read
    // from the logger: a configuration the logger sent and nobody edited is the logger's still.
    const bool edited =
        !formSaved || (document_.IsModified() &&
                       !CompareConfigurations(document_.Baseline(), document_.Model()).empty());
    if (!edited) return true;
    const int answer = ShowMessageBox(
        window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
        QStringLiteral("%1 replaces this configuration with the logger's. Save changes to %2 "
                       "first?")
            .arg(what, Title(document_)),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save) return Save();
    return answer == QMessageBox::Discard;
}

bool CFileCommands::StopOperationForExit() {
    OperationRunner& runner = document_.Runner();
    if (!runner.Running()) return true;
    const uint32_t busy = document_.Runner().Busy();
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
        host_.StopLiveReading();
    }
    // With no bit set the worker is only returning from its last call: nothing to ask.
    if (!question.isEmpty()) {
        MessageBoxExtras extras;
        extras.tag = QStringLiteral("StopForExit");
        const int answer =
            ShowMessageBox(window_, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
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

}  // namespace brevant
