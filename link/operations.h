// The three operations with the logger (retrieval, upload, default reset), the word that lets
// only one of them (or the live view) run at a time, and the front end they report through.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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

// The outcome of an operation.
enum LinkErrorCode : int {
    LinkOk = 0,
    LinkNoResponse = 1,          // a Transact found no match in its three attempts
    LinkNoExpectedResponse = 2,  // never produced by Transact; kept for its message
    LinkPortInUse = 5,           // another program holds the port
    LinkCommunicationError = 6,  // every other failure of the serial layer
};

enum class OperationKind { Retrieval, Upload, DefaultReset };

struct OperationOutcome {
    OperationKind kind = OperationKind::Retrieval;
    int linkError = LinkOk;
    // The upload's unacknowledged commands, each with its terminator, PIN and password values
    // masked: this text is shown to the user.
    std::string noResponseList;
};

// How an operation reaches its front end (the desktop, the command line, a test). The worker
// calls these from its own thread and each call returns only when the front end has done it.
class OperationFrontEnd {
public:
    virtual ~OperationFrontEnd() = default;
    // Moves the visible form's progress bar (0 to 100).
    virtual void ShowProgress(int position) = 0;
    // An error message box; returns when the user has dismissed it.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
    // The operation's last act, after its bit was cleared. The desktop turns this into the
    // completion message for a retrieval and a default reset, and ignores it for an upload.
    virtual void OperationFinished(const OperationOutcome& outcome) = 0;
};

// The model the workers share with the user-interface thread. Whoever reads or writes it while
// an operation may run holds the lock: the workers hold it for the reset, for each parse of a
// reply and for each change they make; the forms and the file commands hold it while they copy.
struct SharedModel {
    ConfigurationModel& model;
    std::mutex& lock;
};

inline constexpr const char ErrorCaption[] = "Error Message";
inline constexpr const char NoResponseCaption[] = "Commands with no response";

// The message box text for a LinkError, "" for none. The upload spells code 2 with one blank.
std::string LinkErrorText(int linkError, OperationKind kind);

// Start the operation on a worker thread when BusyFlags is 0 and return true; otherwise do
// nothing and return false. The bit is set before the worker starts. If the thread cannot be
// created, the bit is cleared again, an error message box says so, and the result is false.
bool StartRetrieval(SharedModel shared, OperationFrontEnd& frontEnd);
bool StartUpload(SharedModel shared, OperationFrontEnd& frontEnd);
bool StartDefaultReset(SharedModel shared, OperationFrontEnd& frontEnd);

// The workers' bodies. Each expects its bit set and ends by showing its message boxes,
// clearing its bit and calling OperationFinished, in that order.
void RetrieveConfiguration(SharedModel shared, OperationFrontEnd& frontEnd);
void UploadConfiguration(SharedModel shared, OperationFrontEnd& frontEnd);
void ResetToDefaultConfiguration(SharedModel shared, OperationFrontEnd& frontEnd);

// Fills the driver list from the logger's reply to "SerialDriver?\r": the first 16 characters
// (a heading) are dropped, then every LF-ended line longer than 4 characters becomes the next
// entry "Number,Kind,Name" from entry 0 on. Entries the reply does not reach keep their values;
// lines beyond the list's 256 entries are ignored. Returns the number of entries filled.
int ParseSerialDriverList(const char* reply,
                          std::array<SerialDriverEntry, SerialDriverCapacity>& list);

// The port number of a PC port text: its first three characters ("COM") dropped and the rest
// read as a decimal number; "COM5" gives 5, and an empty or unreadable text 0, which no port has.
int PortNumberOf(const std::string& port);

}  // namespace brevant
