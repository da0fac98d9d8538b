// The three operations with the logger (retrieval, upload, default reset), the word that lets
// only one of them (or the live view) run at a time, the front end they report through, and
// how their result is handed to the model's owner.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "link/checkedsend.h"
#include "link/linkcontext.h"
#include "link/linkerror.h"
#include "model/configurationmodel.h"

namespace brevant {

// One bit per running activity. Every start requires the whole word to be 0, so at most one
// bit is ever set; only the activity that set its bit clears it.
enum BusyBit : uint32_t {
    BusyRetrieve = 0x01,
    BusyUpload = 0x02,
    BusyLiveView = 0x04,
    BusyDefaultReset = 0x10,
};
extern std::atomic<uint32_t> BusyFlags;

enum class OperationKind { Retrieval, Upload, DefaultReset };

inline constexpr const char ErrorCaption[] = "Error Message";
inline constexpr const char NoResponseCaption[] = "Commands with no response";
inline constexpr const char StoppedMessage[] = "Stopped.";
// Where a stopped upload stopped, in the user's words.
inline constexpr const char StoppedNothingSentMessage[] = "Stopped. Nothing was sent.";
inline constexpr const char StoppedUploadMessage[] =
    "Stopped. The logger may hold part of the new configuration, which it has not saved.";
inline constexpr const char StoppedStoredMessage[] =
    "Stopped. The logger has stored the new configuration.";
inline constexpr const char StoppedStoredWithoutEwsMessage[] =
    "Stopped. The logger has stored the new configuration, but with its early-warning system "
    "off (EWS 0): send again to switch it on.";

// Beside StoppedUploadMessage: an upload stopped while its lines went out leaves the logger in
// service mode on purpose (an "Exit" would make it measure with part of a configuration).
inline constexpr const char StillInServiceModeMessage[] =
    "The logger is still in service mode and is not measuring.";

// How far an upload got: what a stop leaves the logger holding.
enum class UploadStage {
    NothingSent,       // no configuration line yet (a send's first read included)
    LinesSent,         // configuration lines sent, not stored
    StoredWithoutEws,  // stored with the early warning off; the EWS 1 line and its store to come
    Stored,            // the new configuration stored
};

// What a default reset with backup did about its backup; carried by the reset's outcome.
struct ResetBackupResult {
    std::string backupPath;     // the backup written, "" when none was
    std::string backupFailure;  // why not (then the logger was not reset), "" otherwise
};

struct OperationOutcome {
    OperationKind kind = OperationKind::Retrieval;
    int linkError = LinkOk;
    // What the user can do about linkError where its message does not say (LinkErrorCause);
    // shown beside the message box, in the status bar or on the command line.
    std::string linkErrorCause;
    // The user stopped the operation: no error box, nothing handed to the owner.
    bool stopped = false;
    // The upload's unacknowledged commands, each with its terminator, PIN and password values
    // masked: this text is shown to the user.
    std::string noResponseList;
    // The operation's copy of the model as it ended, and whether any reply of the logger was
    // read into it. ApplyOperationResult decides what of it reaches the owner's model.
    std::shared_ptr<const ConfigurationModel> model;
    bool replyReceived = false;
    // What a send with checks found (backup, verify, Quick Send); null for other operations.
    std::shared_ptr<const SendCheckResult> checks;
    // An upload's (a send's too) progress, for the text of a stop.
    UploadStage uploadStage = UploadStage::NothingSent;
    // The backup a default reset with backup took; null for every other operation.
    std::shared_ptr<const ResetBackupResult> resetBackup;

    // What to tell the user about a stop ("" when not stopped).
    std::string StoppedText() const;
    // An upload (a send's too) stopped while its configuration lines went out: the logger is
    // still in service mode, not measuring, until a send or its backup puts it right.
    bool LeftInServiceMode() const {
        return stopped && kind == OperationKind::Upload && uploadStage == UploadStage::LinesSent;
    }
};

// A phase as the user reads it: "Sending 45 of 177", or the phase alone without a count.
std::string PhaseText(const std::string& phase, int done, int total);

// Lays the part of the operation's result that the operation sets over the owner's model,
// on the owner's thread: after a successful retrieval, and after a default reset whose reply
// was read, the configuration, the serial-driver list and the device name; after an upload
// (a send with checks too) that was not stopped, the PC's baud rate (the logger's Serial1).
// Everything else the owner holds (the PC COM settings, the sensor library, the port table,
// Set Time) stays as the user left it meanwhile. A failed retrieval and a stopped operation
// hand over nothing.
void ApplyOperationResult(const OperationOutcome& outcome, ConfigurationModel& owner);

// How an operation reaches its front end (the desktop, the command line, a test). The worker
// calls these from its own thread and each call returns only when the front end has done it.
class OperationFrontEnd {
public:
    virtual ~OperationFrontEnd() = default;
    // Moves the visible form's progress bar (0 to 100).
    virtual void ShowProgress(int position) = 0;
    // What the operation is doing, in the user's words ("Sending"), and how far it is in that
    // phase: done of total, total 0 when the phase has no count. PhaseText joins them.
    virtual void ShowPhase(const std::string& phase, int done, int total) {
        static_cast<void>(phase);
        static_cast<void>(done);
        static_cast<void>(total);
    }
    // An error message box; returns when the user has dismissed it.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
    // The box of a link failure, with what the user can do about it where the text does not
    // say (the outcome's linkErrorCause, often ""). A front end that shows the cause on its
    // own, as the command line does after the operation, shows the text alone.
    virtual void ShowLinkFailure(const std::string& caption, const std::string& text,
                                 const std::string& cause) {
        static_cast<void>(cause);
        ShowMessageBox(caption, text);
    }
    // The operation's last act, after its bit was cleared. Must not wait for the owner's
    // thread (the owner may be joining the worker): the desktop posts it there.
    virtual void OperationFinished(const OperationOutcome& outcome) = 0;
};

// The workers' bodies, on the model copy they are given. Each expects its bit set and ends by
// showing its message boxes, clearing its bit and calling OperationFinished, in that order.
void RetrieveConfiguration(const LinkContext& link, ConfigurationModel model,
                           OperationFrontEnd& frontEnd);

// The queries of a retrieval, one bit each, in the order it sends them.
enum ConfigurationSection : unsigned {
    SectionAnalog = 1u << 0,           // "Config1?"
    SectionDigitalInternal = 1u << 1,  // "Config2?"
    SectionSerial = 1u << 2,           // "Config3?"
    SectionOutputs = 1u << 3,          // "Config4?"
    SectionPolynomials = 1u << 4,      // "Config5?"
    SectionEarlyWarning = 1u << 5,     // "EarlyWarning?": the rules, EWS and the SMS numbers
    SectionModem = 1u << 6,            // "Modem?"
    SectionSystem = 1u << 7,           // "System?"
};
// A read of only these sections, in service mode like a retrieval, without the logger's
// identity and serial-driver list: for reading back what was just sent.
void RetrieveSections(const LinkContext& link, ConfigurationModel model, unsigned sections,
                      OperationFrontEnd& frontEnd);
void UploadConfiguration(const LinkContext& link, ConfigurationModel model,
                         OperationFrontEnd& frontEnd);
void ResetToDefaultConfiguration(const LinkContext& link, ConfigurationModel model,
                                 OperationFrontEnd& frontEnd);
// A default reset that saves the logger's configuration first, as one operation under
// BusyDefaultReset: the configuration read whole (as a retrieval, in service mode) and saved
// as a backup in backupFolder (DefaultBackupFolder() when empty); only then the reset. When
// the read or the backup fails, nothing is reset: the outcome's resetBackup says why, and a
// read's link failure is the outcome's, with its box. The outcome is a default reset's, with
// resetBackup set.
void ResetWithBackup(const LinkContext& link, ConfigurationModel model,
                     const std::string& backupFolder, OperationFrontEnd& frontEnd);
// An upload with checks around it, as one operation under BusyUpload: the logger's
// configuration read first (and kept as a backup, or used to send only the changed lines),
// then the upload, then the configuration read back and compared with what was sent. The
// outcome is an upload's, with checks set.
void UploadWithChecks(const LinkContext& link, ConfigurationModel model, const SendChecks& checks,
                      OperationFrontEnd& frontEnd);

// Fills the driver list from the logger's reply to "SerialDriver?\r": the first 16 characters
// (a heading) are dropped, then every LF-ended line longer than 4 characters becomes the next
// entry "Number,Kind,Name" from entry 0 on. Entries the reply does not reach keep their values;
// lines beyond the list's 256 entries are ignored. A number that is not a decimal integer in
// range reads as 0. Returns the number of entries filled.
int ParseSerialDriverList(const char* reply,
                          std::array<SerialDriverEntry, SerialDriverCapacity>& list);

namespace detail {

class OperationSteps;

struct UploadLineCounts {
    int sent = 0;       // configuration lines sent between the frame's fixed lines
    int unchanged = 0;  // configuration lines left out as the logger held them already
};

// The upload's steps from the port's opening to its close at the Serial2 rate, on op (the
// caller runs them inside op.Run and does the ending). With loggerHeld, only the configuration
// lines whose text differs from the same line built from loggerHeld are sent; the frame (wake-up
// and service mode, both "EWS 0", the clock lines, the Serial2 switch, the closing store) goes
// out whole either way.
void UploadSteps(OperationSteps& op, ConfigurationModel& model,
                 const ConfigurationModel* loggerHeld, UploadLineCounts& counts);

// The default reset's steps from the port's opening to its close, on op (the caller runs them
// inside op.Run and does the ending).
void DefaultResetSteps(OperationSteps& op, ConfigurationModel& model);

}  // namespace detail

}  // namespace brevant
