// The document's file commands with their questions: New, Open, Save, Save As and the recent
// files of the File menu; whether to save changes before the document is replaced or the
// program ends; whether to stop a running operation to end it.
#pragma once

#include <QObject>
#include <QString>

#include <array>

class QAction;
class QMenu;
class QWidget;

namespace brevant {

class CRecentFileList;
class CTalmarSetupDoc;

// What the file commands need of the window.
class FileCommandsHost {
public:
    // The window that owns the commands, their dialogs and boxes.
    virtual QWidget* Window() = 0;
    // The shown form's fields into the model; false when one was rejected (the user has been
    // told).
    virtual bool SaveShownForm() = 0;
    virtual void ShowStatus(const QString& text) = 0;
    // The title and the marks after the document was replaced or saved.
    virtual void UpdateTitle() = 0;
    // The simulated logger's port into a new document's PC COM settings, in demo mode.
    virtual void ApplyDemoPort() = 0;
    // The live view stops reading, if it does.
    virtual void StopLiveReading() = 0;

protected:
    ~FileCommandsHost() = default;
};

class CFileCommands : public QObject {
public:
    // The host's window must outlive this object. Takes backups out of the recent files, where
    // lists written before they were kept out may still name them.
    CFileCommands(FileCommandsHost& host, CTalmarSetupDoc& document, CRecentFileList& recentFiles);

    // New, Open, Save and Save As.
    void AddDocumentCommands(QMenu* file);
    // The recent files, then Exit.
    void AddRecentFilesAndExit(QMenu* file);

    // The commands without their questions and dialogs: a new document, or the setup file at
    // path opened; each followed by the initial update of the forms. They report a failure to
    // the user and return false.
    bool NewDocument();
    bool OpenDocumentFile(const QString& path);
    // File > Save; false when nothing was saved.
    bool Save();

    // Before the document is replaced or the program ends: true to go on. Asks whether to save
    // changes when the model differs from what was last made new, opened or saved.
    bool SaveModified();
    // Before Retrieve or Set Default Config (what) replaces the model: with unsaved changes the
    // user saves, discards or cancels, as before New. True to go on.
    bool AskBeforeLoggerReplaces(const QString& what);
    // Before the program ends while a logger operation runs: true when none runs any more.
    bool StopOperationForExit();

private:
    void OnNew();
    void OnOpen();
    bool OnSaveAs();
    void OnOpenRecentFile(int index);
    bool SaveDocument(const QString& path);
    // A retrieval, upload or default reset that replaces or reads the model; the user is told.
    bool RefuseWhileOperationRuns(const QString& what);
    // Whether the file at path may be replaced: asked when it is write-protected, and with
    // askIfExists when it exists at all.
    bool ConfirmReplace(const QString& path, bool askIfExists);
    void UpdateRecentFileMenu();

    FileCommandsHost& host_;
    QWidget* window_;
    CTalmarSetupDoc& document_;
    CRecentFileList& recentFiles_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentPlaceholder_ = nullptr;
    QAction* recentEnd_ = nullptr;  // the separator after the recent files
    std::array<QAction*, 4> recentActions_{};
};

}  // namespace brevant
