/*
 * Runs each logger operation on one worker thread per runner, admitted by setting a single busy
 * bit in the line's busy word only while that word is 0. Each start moves a copy of the model and
 * the front end reference into a lambda. The worker builds a LinkContext over the port, reply
 * buffer, timing, stop signal and busy word, hooks the stop signal's descriptor into the port for
 * the body's duration, then clears running_. Uploads are refused before any start when a
 * configuration line is too long for the logger.
 */
#include "link/operationrunner.h"

#include <string>
#include <system_error>
#include <utility>

#include "link/serialport.h"
#include "link/transact.h"
#include "model/configlines.h"
#include "model/configtext.h"

namespace brevant {

OperationLine::OperationLine()
    : port(std::make_unique<CSerialPort>()),
      receiveBuffer(std::make_unique<char[]>(ReceiveBufferSize)) {}

OperationLine::~OperationLine() = default;

OperationRunner::OperationRunner(LinkTiming timing)
    : port_(LoggerPort), receiveBuffer_(ReceiveBuffer), busy_(BusyFlags), timing_(timing) {}

OperationRunner::OperationRunner(OperationLine& line, LinkTiming timing)
    : port_(*line.port),
      receiveBuffer_(line.receiveBuffer.get()),
      busy_(line.busy),
      timing_(timing) {}

OperationRunner::~OperationRunner() {
    // The stop must come first: a join alone would wait out the whole operation.
    RequestStop();
    Join();
}

void OperationRunner::RequestStop() {
    // Only a running worker is signalled; Start resets the signal anyway before each new worker.
    if (running_.load()) stop_.Request();
}

void OperationRunner::Join() {
    if (worker_.joinable()) worker_.join();
}

bool OperationRunner::Running() const {
    return running_.load();
}

template <typename Body>
StartResult OperationRunner::Start(BusyBit bit, Body body) {
    uint32_t idle = 0;
    // Stores bit only when the word is exactly 0; on failure idle receives the current value, e.g.
    // BusyUpload, and nothing changes.
    if (!busy_.compare_exchange_strong(idle, bit)) return {StartStatus::Busy, ""};
    // The previous worker has cleared its bit and is at most returning from its last call.
    Join();
    // A stop asked of the previous operation must not end this one at once.
    stop_.Reset();
    // Set before the thread exists, so a RequestStop right after the start already reaches the new
    // worker.
    running_.store(true);
    try {
        worker_ = std::thread([this, body = std::move(body)]() mutable {
            LinkContext link{port_, receiveBuffer_, timing_, &stop_, &busy_};
            // The port's waits also watch this descriptor, so a stop ends a blocked read; it is
            // unhooked after the body so later use of the port is not tied to this signal.
            port_.SetStopDescriptor(stop_.Descriptor());
            body(link);
            port_.SetStopDescriptor(-1);
            running_.store(false);
        });
    } catch (const std::system_error& error) {
        // Thread creation failed: undo the running flag and clear only this start's bit, leaving
        // others' bits as they were.
        running_.store(false);
        busy_.fetch_and(~static_cast<uint32_t>(bit));
        return {StartStatus::NotStarted,
                std::string("The operation could not be started: ") + error.what()};
    }
    return {};
}

StartResult OperationRunner::StartRetrieval(const ConfigurationModel& model,
                                            OperationFrontEnd& frontEnd) {
    return Start(BusyRetrieve, [copy = model, &frontEnd](const LinkContext& link) mutable {
        RetrieveConfiguration(link, std::move(copy), frontEnd);
    });
}

namespace {

// Why a configuration cannot be sent at all, "" when it can: the logger would cut a line that
// is too long and keep a value that was never sent.
std::string RefusalToSend(const ConfigurationModel& model) {
    const auto tooLong = LinesTooLongForLogger(model);
    if (tooLong.empty()) return "";
    // The line is shown to the user, so secret values are masked first.
    std::string line = configlines::MaskSecrets(tooLong.front());
    line.erase(line.find('\r'));
    // For example, a 55-character line shows its first 40 characters followed by "...".
    if (line.size() > 40) line = line.substr(0, 40) + "...";
    return "The line \"" + line + "\" is longer than the " + std::to_string(LoggerLineBytes) +
           " bytes the logger takes. Shorten its value; nothing was sent.";
}

}  // namespace

StartResult OperationRunner::StartUpload(const ConfigurationModel& model,
                                         OperationFrontEnd& frontEnd) {
    // Checked before Start, so a refused configuration neither takes the busy bit nor sends
    // anything.
    if (std::string refusal = RefusalToSend(model); !refusal.empty())
        return {StartStatus::NotStarted, std::move(refusal)};
    return Start(BusyUpload, [copy = model, &frontEnd](const LinkContext& link) mutable {
        UploadConfiguration(link, std::move(copy), frontEnd);
    });
}

StartResult OperationRunner::StartCheckedUpload(const ConfigurationModel& model,
                                                const SendChecks& checks,
                                                OperationFrontEnd& frontEnd) {
    if (std::string refusal = RefusalToSend(model); !refusal.empty())
        return {StartStatus::NotStarted, std::move(refusal)};
    return Start(BusyUpload, [copy = model, checks, &frontEnd](const LinkContext& link) mutable {
        UploadWithChecks(link, std::move(copy), checks, frontEnd);
    });
}

StartResult OperationRunner::StartDefaultReset(const ConfigurationModel& model,
                                               OperationFrontEnd& frontEnd) {
    return Start(BusyDefaultReset, [copy = model, &frontEnd](const LinkContext& link) mutable {
        ResetToDefaultConfiguration(link, std::move(copy), frontEnd);
    });
}

StartResult OperationRunner::StartDefaultResetWithBackup(const ConfigurationModel& model,
                                                         const std::string& backupFolder,
                                                         OperationFrontEnd& frontEnd) {
    return Start(BusyDefaultReset,
                 [copy = model, backupFolder, &frontEnd](const LinkContext& link) mutable {
                     ResetWithBackup(link, std::move(copy), backupFolder, frontEnd);
                 });
}

StartResult OperationRunner::StartLiveReading(const ConfigurationModel& model,
                                              LiveFrontEnd& frontEnd) {
    // A quick refusal without taking a bit; Start repeats the check atomically after the join.
    if (busy_.load() != 0) return {StartStatus::Busy, ""};
    // Wait for a stopped reading before taking the bit: its last act clears the bit, which
    // must not be the new reading's.
    Join();
    return Start(BusyLiveView,
                 [settings = LiveSettings::From(model), &frontEnd](const LinkContext& link) {
                     ReadLive(link, settings, frontEnd);
                 });
}

void OperationRunner::StopLiveReading() {
    // fetch_and returns the earlier word: a stop is requested only if the live view held its bit,
    // so a running upload is never stopped here.
    const uint32_t before = busy_.fetch_and(~static_cast<uint32_t>(BusyLiveView));
    if (before & BusyLiveView) RequestStop();
}

}  // namespace brevant
