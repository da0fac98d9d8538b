// Runs the logger operations one at a time on a worker thread that it owns: a start admitted
// only while its busy word (BusyFlags on the program's line) is 0, a stop request that every
// step honours, and a destructor that stops and joins, so no worker ever outlives the model's
// owner or its front end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "link/linkcontext.h"
#include "link/livereading.h"
#include "link/operations.h"

namespace brevant {

enum class StartStatus {
    Started,
    Busy,        // another operation or the live view runs: nothing happened
    NotStarted,  // the worker could not be created; reason says why
};

struct StartResult {
    StartStatus status = StartStatus::Started;
    std::string reason;  // NotStarted only: the text to show the user
    explicit operator bool() const { return status == StartStatus::Started; }
};

// A line of its own for a runner: a port, its reply buffer and its busy word, so that several
// runners talk to several loggers at once: the desktop's document has one, the command line one
// for each logger it talks to. Must outlive the runners given it.
struct OperationLine {
    OperationLine();
    ~OperationLine();
    OperationLine(const OperationLine&) = delete;
    OperationLine& operator=(const OperationLine&) = delete;

    std::unique_ptr<CSerialPort> port;
    std::unique_ptr<char[]> receiveBuffer;  // ReceiveBufferSize bytes
    std::atomic<uint32_t> busy{0};
};

class OperationRunner {
public:
    // The operations talk through LoggerPort and ReceiveBuffer with this timing, and are
    // admitted by BusyFlags.
    explicit OperationRunner(LinkTiming timing = LinkTiming::Real());
    // The operations talk through line, admitted by its own busy word alone.
    explicit OperationRunner(OperationLine& line, LinkTiming timing = LinkTiming::Real());
    ~OperationRunner();  // RequestStop, then Join
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    // Each works on its own copy of model, taken now. The result reaches the owner in the
    // OperationFinished call (see ApplyOperationResult); the caller's model is never touched
    // from the worker. frontEnd must outlive the operation. Never shows anything itself.
    StartResult StartRetrieval(const ConfigurationModel& model, OperationFrontEnd& frontEnd);
    StartResult StartUpload(const ConfigurationModel& model, OperationFrontEnd& frontEnd);
    StartResult StartDefaultReset(const ConfigurationModel& model, OperationFrontEnd& frontEnd);
    // A default reset that saves the logger's configuration in backupFolder first
    // (DefaultBackupFolder() when empty), under BusyDefaultReset; see ResetWithBackup. The
    // outcome carries resetBackup.
    StartResult StartDefaultResetWithBackup(const ConfigurationModel& model,
                                            const std::string& backupFolder,
                                            OperationFrontEnd& frontEnd);
    // An upload with checks (see UploadWithChecks), under BusyUpload, refused as StartUpload
    // refuses a configuration the logger could not take. The outcome carries checks.
    StartResult StartCheckedUpload(const ConfigurationModel& model, const SendChecks& checks,
                                   OperationFrontEnd& frontEnd);

    // The live view's reading (see ReadLive), on a copy of the PC COM settings, the outputs'
    // columns and DataFormat, taken now. Admitted only while BusyFlags is 0. A reading that was
    // just stopped still holds the port for the rest of its pass: the start waits for its end
    // first, so the port never has two users. frontEnd must outlive the reading.
    StartResult StartLiveReading(const ConfigurationModel& model, LiveFrontEnd& frontEnd);
    // Stops the live reading: clears BusyLiveView at once (so other starts are admitted, and
    // wait for the reading's end) and ends its read or wait at once. Does nothing when no
    // reading holds the bit. Safe to call from a signal handler.
    void StopLiveReading();

    // Asks the running operation to stop; it ends within about 50 ms as "stopped", its port
    // closed and its bit cleared. Safe to call from a signal handler and when nothing runs.
    void RequestStop();
    // Waits until the worker has returned (after its OperationFinished call).
    void Join();
    // True from a start until the worker has returned.
    bool Running() const;
    // The busy word's bits: which operation holds the line, 0 when none does.
    uint32_t Busy() const { return busy_.load(); }
    // The line's port, for what watches its traffic.
    CSerialPort& Port() const { return port_; }

private:
    template <typename Body>
    StartResult Start(BusyBit bit, Body body);

    CSerialPort& port_;
    char* receiveBuffer_;
    std::atomic<uint32_t>& busy_;
    LinkTiming timing_;
    StopSignal stop_;
    std::thread worker_;
    std::atomic<bool> running_{false};
};

}  // namespace brevant
