// The setup document: the model's owner and its lifecycle around New, Open and Save, the
// registered views and their updates, and the logger operations started on the model. No Qt:
// the desktop, the command line and the tests run the very same New, Open and Save.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/operationrunner.h"
#include "model/configurationmodel.h"
#include "model/setupfile.h"

namespace brevant {

class CTalmarSetupDoc;

// A form as the document sees it.
class DocumentView {
public:
    virtual ~DocumentView() = default;
    virtual int FormNumber() const = 0;  // 1 to 9
    // Controls to model; false at the first rejected field (the form has told the user).
    virtual bool Save() = 0;
    // As Save, but a rejected field is not shown: the caller only needs to know whether the
    // form's edits are all in the model.
    virtual bool SaveQuietly() { return Save(); }
    virtual void Load() = 0;      // model to controls
    virtual void OnUpdate() = 0;  // the update hook of a document-wide update
    virtual void OnInitialUpdate() = 0;
    // The form's control-state rules; ApplyControlStates runs them on the active form only.
    virtual void ApplyControlStateRules() {}
};

// The main window as the document sees it.
class DocumentFrame {
public:
    virtual ~DocumentFrame() = default;
    // Creates forms 2 to 9 and registers them with the document; later calls do nothing.
    virtual void CreateFormViews(CTalmarSetupDoc& document) = 0;
    virtual DocumentView* ActiveView() = 0;  // nullptr when none
};

class CTalmarSetupDoc {
public:
    // The document string: title, document name, new-document name, filter, extension, file
    // type identifier and name.
    static constexpr const char* DocumentString =
        "BrevantSetup\n\nBrevantSetup\nSetupFiles (*.txt)\n.txt\nBrevantSetup.Document\n"
        "BrevantSetup.Document";
    static constexpr const char* SaveFailedMessage = "Failed to save document.";
    static constexpr const char* OpenFailedMessage = "Failed to open document.";

    explicit CTalmarSetupDoc(LinkTiming timing = LinkTiming::Real());
    ~CTalmarSetupDoc();  // stops and joins a running operation

    ConfigurationModel& Model() { return model_; }
    const ConfigurationModel& Model() const { return model_; }
    OperationRunner& Runner() { return runner_; }
    const OperationRunner& Runner() const { return runner_; }
    // The line the runner talks through: the port whose traffic the desktop shows.
    OperationLine& Line() { return line_; }

    // Views, in registration order; the frame is optional (the command line has none).
    void AddView(DocumentView* view);
    void RemoveView(DocumentView* view);
    const std::vector<DocumentView*>& Views() const { return views_; }
    void SetFrame(DocumentFrame* frame) { frame_ = frame; }
    DocumentFrame* Frame() const { return frame_; }
    DocumentView* ActiveView() const { return frame_ ? frame_->ActiveView() : nullptr; }

    // Every view's update hook, in registration order.
    void UpdateAllViews();
    // Every view's initial update, in registration order (after New and Open).
    void SendInitialUpdate();
    // The active form's control-state rules.
    void ApplyControlStates();

    // New: refused (false) while the runner is busy; has the frame create the forms, applies
    // the defaults, probes COM1 to COM255 and loads the sensor library. The path becomes empty
    // and the document unchanged. Does not send the initial update (the caller does).
    bool OnNewDocument();
    // Open: the file's lines laid over the current model. Refused while a retrieval, upload or
    // default reset runs. On success the path is the file's and the document is unchanged.
    // observer, when given, hears of every line that is not used in full.
    FileResult OnOpenDocument(const std::string& path, ParseObserver* observer = nullptr);
    // Open as above, with what reading the file found in report (see ReadSetupFile): the list
    // to show the user once, and to refuse a Send of the file as it was opened.
    FileResult OnOpenDocument(const std::string& path, SetupFileReport& report);
    // Save: the active form saved into the model first, then the model written whole or not
    // at all. Refused while a retrieval, upload or default reset runs, and when the form
    // rejects a field (it has told the user); a refused or failed save leaves an existing file
    // byte for byte as it was.
    FileResult OnSaveDocument(const std::string& path);
    // The document no longer belongs to its file: Save asks for a name, and title is what the
    // document is called until then ("Restored from NAME"). A restored backup is never
    // written over by a plain Save.
    void DetachFromFile(std::string title);
    // The configuration the changes are counted from: the one last made new, opened, saved,
    // retrieved (what the logger sent), reset to the logger's defaults or sent and read back
    // equal; which of these, and when.
    const ConfigurationModel& Baseline() const { return baseline_; }
    const std::string& BaselineEvent() const { return baselineEvent_; }
    std::chrono::system_clock::time_point BaselineTime() const { return baselineAt_; }
    // What reading the open file found, while the document is that file as it was opened
    // (the report overload of OnOpenDocument; unchanged since, and not saved over); else null.
    const SetupFileReport* OpenedFileReport() const;
    // Whether the user has agreed to send this document to the logger: asked once per
    // document, so it is forgotten by New, Open, Restore and a retrieval's detaching.
    bool SendConfirmed() const { return sendConfirmed_; }
    void SetSendConfirmed(bool confirmed) { sendConfirmed_ = confirmed; }

    // Whether New probes the PC's ports (the desktop does; the command line probes only for
    // its ports command, and leaves the port table empty).
    void SetProbesPorts(bool probes) { probesPorts_ = probes; }

    const std::string& PathName() const { return path_; }
    // The sensor catalogue the last New read, "" when none was found.
    const std::string& SensorCatalogue() const { return sensorCatalogue_; }
    // "Untitled" for a new document (or the title DetachFromFile gave), else the file's name
    // without its folder.
    std::string Title() const;
    // The model's configuration text differs from the one last made new, opened or saved.
    // The caller saves the active form first if it wants the form's edits counted.
    bool IsModified() const;
    // Takes the current configuration text as the unchanged state.
    void SetModifiedFlag(bool modified);

    // The operations on the model, each with a copy taken now (the active form is not saved
    // here: the form's handler does that first).
    StartResult StartRetrieval(OperationFrontEnd& frontEnd);
    StartResult StartUpload(OperationFrontEnd& frontEnd);
    StartResult StartDefaultReset(OperationFrontEnd& frontEnd);
    // Set Default Config as the user gets it: the logger's configuration saved in backupFolder
    // first ("" for DefaultBackupFolder()), and no reset when that fails; see
    // OperationRunner::StartDefaultResetWithBackup.
    StartResult StartDefaultResetWithBackup(const std::string& backupFolder,
                                            OperationFrontEnd& frontEnd);
    // Send with checks (backup, verify, Quick Send); see OperationRunner::StartCheckedUpload.
    StartResult StartCheckedUpload(const SendChecks& checks, OperationFrontEnd& frontEnd);
    // The live view's reading on a copy of the PC COM settings, the outputs' columns and
    // DataFormat, taken now; see OperationRunner::StartLiveReading.
    StartResult StartLiveReading(LiveFrontEnd& frontEnd);
    void StopLiveReading();
    // Lays an operation's result over the model; call on the document's thread when the
    // operation's OperationFinished arrives there.
    void OnOperationFinished(const OperationOutcome& outcome);

    // The model as a setup file would hold it: what Save writes and IsModified compares.
    std::string ConfigurationText() const;

private:
    void SetBaseline(std::string event);
    void SetBaseline(std::string event, const ConfigurationModel& from);

    ConfigurationModel model_;
    OperationLine line_;  // the desktop's port, reply buffer and busy word
    OperationRunner runner_;
    std::vector<DocumentView*> views_;
    DocumentFrame* frame_ = nullptr;
    std::string path_;
    std::string untitledName_;  // the title while path_ is empty; "" for "Untitled"
    std::optional<SetupFileReport> openReport_;
    ConfigurationModel baseline_;
    std::string baselineEvent_ = "New";
    std::chrono::system_clock::time_point baselineAt_{};
    std::string sensorCatalogue_;
    std::string cleanText_;
    bool forceModified_ = false;
    bool probesPorts_ = true;
    bool sendConfirmed_ = false;
};

}  // namespace brevant
