#include "document/talmarsetupdoc.h"

#include <algorithm>

#include "link/transact.h"
#include "model/configtext.h"
#include "model/sensorlibrary.h"

namespace brevant {

namespace {

// A retrieval, an upload or a default reset reads or replaces the model; the live view alone
// leaves it be, so files may be opened and saved while it runs.
bool OperationRunning(const OperationRunner& runner) {
    const uint32_t busy = runner.Busy();
    return busy != 0 && busy != BusyLiveView;
}

constexpr const char RefusedReason[] = "A logger operation is running; wait until it has ended.";
constexpr const char FieldRejectedReason[] =
    "A field of the shown form holds a value the logger cannot take; mend it first.";

}  // namespace

CTalmarSetupDoc::CTalmarSetupDoc(LinkTiming timing) : runner_(line_, timing) {
    cleanText_ = ConfigurationText();
}

CTalmarSetupDoc::~CTalmarSetupDoc() {
    runner_.RequestStop();
    runner_.Join();
}

void CTalmarSetupDoc::AddView(DocumentView* view) {
    if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CTalmarSetupDoc::RemoveView(DocumentView* view) {
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void CTalmarSetupDoc::UpdateAllViews() {
    for (DocumentView* view : views_) view->OnUpdate();
}

void CTalmarSetupDoc::SendInitialUpdate() {
    for (DocumentView* view : views_) view->OnInitialUpdate();
}

void CTalmarSetupDoc::ApplyControlStates() {
    if (DocumentView* active = ActiveView()) active->ApplyControlStateRules();
}

bool CTalmarSetupDoc::OnNewDocument() {
    if (runner_.Busy() != 0) return false;
    // A finished worker may still be returning from its last call, and a stopped live reading
    // (its bit already clear) may still hold the port: the probe must not find it in use.
    runner_.Join();
    if (frame_ != nullptr) frame_->CreateFormViews(*this);
    ApplyDefaults(model_);
    if (probesPorts_) ProbeAvailablePorts(*line_.port, model_);
    sensorCatalogue_ = LoadSensorLibrary(model_);
    path_.clear();
    untitledName_.clear();
    openReport_.reset();
    SetModifiedFlag(false);
    SetBaseline("New");
    sendConfirmed_ = false;
    return true;
}

FileResult CTalmarSetupDoc::OnOpenDocument(const std::string& path, ParseObserver* observer) {
    if (OperationRunning(runner_)) return FileResult::Failure(RefusedReason);
    FileResult opened = OpenSetupFile(model_, path, observer);
    if (!opened) return opened;
    openReport_.reset();
    path_ = path;
    SetModifiedFlag(false);
    SetBaseline("Open");
    sendConfirmed_ = false;
    return opened;
}

FileResult CTalmarSetupDoc::OnOpenDocument(const std::string& path, SetupFileReport& report) {
    if (OperationRunning(runner_)) return FileResult::Failure(RefusedReason);
    SetupFileReport found;
    FileResult opened = ReadSetupFile(model_, path, found);
    if (!opened) return opened;
    report = std::move(found);
    openReport_ = report;
    path_ = path;
    SetModifiedFlag(false);
    SetBaseline("Open");
    sendConfirmed_ = false;
    return opened;
}

FileResult CTalmarSetupDoc::OnSaveDocument(const std::string& path) {
    if (OperationRunning(runner_)) return FileResult::Failure(RefusedReason);
    // The active form's edits belong in the file; a rejected field has told the user, and a
    // file without the edit would pass for one with it.
    if (DocumentView* active = ActiveView(); active != nullptr && !active->Save())
        return FileResult::Failure(FieldRejectedReason);
    FileResult saved = SaveSetupFile(model_, path);
    if (!saved) return saved;
    // The file now holds what the forms show, written by this program.
    openReport_.reset();
    path_ = path;
    SetModifiedFlag(false);
    SetBaseline("Save");
    return saved;
}

const SetupFileReport* CTalmarSetupDoc::OpenedFileReport() const {
    if (!openReport_ || path_.empty() || IsModified()) return nullptr;
    return &*openReport_;
}

void CTalmarSetupDoc::DetachFromFile(std::string title) {
    openReport_.reset();
    sendConfirmed_ = false;
    path_.clear();
    untitledName_ = std::move(title);
}

std::string CTalmarSetupDoc::Title() const {
    if (path_.empty()) return untitledName_.empty() ? "Untitled" : untitledName_;
    const std::size_t slash = path_.find_last_of('/');
    return slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

std::string CTalmarSetupDoc::ConfigurationText() const {
    StringSink sink;
    WriteConfigurationText(model_, sink);
    return sink.bytes;
}

bool CTalmarSetupDoc::IsModified() const {
    return forceModified_ || ConfigurationText() != cleanText_;
}

void CTalmarSetupDoc::SetModifiedFlag(bool modified) {
    forceModified_ = modified;
    if (!modified) cleanText_ = ConfigurationText();
}

StartResult CTalmarSetupDoc::StartRetrieval(OperationFrontEnd& frontEnd) {
    return runner_.StartRetrieval(model_, frontEnd);
}

StartResult CTalmarSetupDoc::StartUpload(OperationFrontEnd& frontEnd) {
    return runner_.StartUpload(model_, frontEnd);
}

StartResult CTalmarSetupDoc::StartDefaultReset(OperationFrontEnd& frontEnd) {
    return runner_.StartDefaultReset(model_, frontEnd);
}

StartResult CTalmarSetupDoc::StartDefaultResetWithBackup(const std::string& backupFolder,
                                                         OperationFrontEnd& frontEnd) {
    return runner_.StartDefaultResetWithBackup(model_, backupFolder, frontEnd);
}

StartResult CTalmarSetupDoc::StartCheckedUpload(const SendChecks& checks,
                                                OperationFrontEnd& frontEnd) {
    return runner_.StartCheckedUpload(model_, checks, frontEnd);
}

StartResult CTalmarSetupDoc::StartLiveReading(LiveFrontEnd& frontEnd) {
    return runner_.StartLiveReading(model_, frontEnd);
}

void CTalmarSetupDoc::StopLiveReading() {
    runner_.StopLiveReading();
}

void CTalmarSetupDoc::OnOperationFinished(const OperationOutcome& outcome) {
    ApplyOperationResult(outcome, model_);
    // What the logger reported is what it holds: the changes are counted from there.
    if (outcome.stopped || outcome.linkError != LinkOk || !outcome.model) return;
    if (outcome.kind == OperationKind::Retrieval) SetBaseline("Retrieve");
    if (outcome.kind == OperationKind::DefaultReset && outcome.replyReceived)
        SetBaseline("Set Default Config");
    // A send read back equal leaves the logger holding exactly what was sent; one that was
    // not read back, or that the logger did not take whole, proves nothing.
    const SendCheckResult* checks = outcome.checks.get();
    if (outcome.kind == OperationKind::Upload && checks != nullptr && checks->verified &&
        checks->differences.empty() && outcome.noResponseList.empty())
        SetBaseline("Send", *outcome.model);
}

void CTalmarSetupDoc::SetBaseline(std::string event) {
    SetBaseline(std::move(event), model_);
}

void CTalmarSetupDoc::SetBaseline(std::string event, const ConfigurationModel& from) {
    baseline_ = from;
    baselineEvent_ = std::move(event);
    baselineAt_ = std::chrono::system_clock::now();
}

}  // namespace brevant
