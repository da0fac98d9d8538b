#include "cli/operationrun.h"

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

#include "link/operationend.h"

namespace brevant::cli {

namespace {

// The operations' front end on the command line: message boxes as lines on standard error, a
// progress bar where it is asked for and standard error is a terminal, and the completion that
// the command waits for.
class ConsoleFrontEnd : public OperationFrontEnd {
public:
    ConsoleFrontEnd(std::ostream& err, bool drawsProgress)
        : err_(err), terminal_(drawsProgress && isatty(STDERR_FILENO) == 1) {}

    void ShowProgress(int position) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!terminal_) return;
        position_ = position;
        Draw();
    }

    // Beside the bar, on a terminal only: piped output stays free of it.
    void ShowPhase(const std::string& phase, int done, int total) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!terminal_) return;
        phase_ = PhaseText(phase, done, total);
        Draw();
    }

    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (barShown_) err_ << "\n";
        barShown_ = false;
        err_ << ConsoleBoxText(caption, text) << std::flush;
    }

    void OperationFinished(const OperationOutcome& outcome) override {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (barShown_) err_ << "\n" << std::flush;
        }
        end_.Finish(outcome);
    }

    OperationOutcome WaitFinished() { return end_.Wait(); }

private:
    // The bar and the phase on one line, the rest of the line erased; a bar at 0 erases it all.
    void Draw() {
        constexpr char EraseToEnd[] = "\x1b[K";
        barShown_ = position_ != 0;
        if (!barShown_) {
            phase_.clear();
            err_ << "\r" << EraseToEnd << std::flush;
            return;
        }
        const int filled = position_ * 40 / 100;
        err_ << "\r[" << std::string(filled, '#') << std::string(40 - filled, '.') << "] "
             << position_ << "%  " << phase_ << EraseToEnd << std::flush;
    }

    std::ostream& err_;
    const bool terminal_;
    bool barShown_ = false;
    int position_ = 0;
    std::string phase_;
    std::mutex mutex_;
    OperationEnd end_;
};

// The signal that asked for the stop, 0 when none did.
std::atomic<int> InterruptSignal{0};

// The runners of the operations that run now, for the signal handler: set before it is
// installed and cleared after it was taken down. Lock-free atomics, so the handler may read them.
std::atomic<OperationRunner* const*> InterruptTargets{nullptr};
std::atomic<std::size_t> InterruptTargetCount{0};
std::atomic<bool> InterruptReceived{false};

extern "C" void OnInterrupt(int signal) {
    InterruptSignal.store(signal);
    InterruptReceived.store(true);
    OperationRunner* const* targets = InterruptTargets.load();
    const std::size_t count = targets != nullptr ? InterruptTargetCount.load() : 0;
    for (std::size_t i = 0; i < count; ++i) targets[i]->RequestStop();
}

// Set once, before any line opens; read only after.
LinkTiming ProgramLineTiming = LinkTiming::Real();

}  // namespace

void SetLineTiming(const LinkTiming& timing) {
    ProgramLineTiming = timing;
}

LinkTiming LineTiming() {
    return ProgramLineTiming;
}

std::string ConsoleBoxText(const std::string& caption, const std::string& text) {
    // The upload's list holds commands ended by CR: one per line here.
    const bool list = text.find('\r') != std::string::npos;
    std::string shown;
    for (char c : text) {
        // A command sent with CR LF ("EWS 1") would leave a blank item behind its CR.
        if (list && c == '\n') continue;
        shown += c == '\r' ? std::string("\n  ") : std::string(1, c);
    }
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\n')) shown.pop_back();
    return caption + (list ? ":\n  " : ": ") + shown + "\n";
}

int ExitStatusOf(const OperationOutcome& outcome) {
    if (outcome.LeftInServiceMode()) return ExitStoppedInServiceMode;
    if (outcome.stopped) {
        const int signal = InterruptSignal.load();
        return signal != 0 ? 128 + signal : static_cast<int>(ExitInterrupted);
    }
    switch (outcome.linkError) {
        case LinkOk:
            if (!outcome.noResponseList.empty()) return ExitCommandsNotAcknowledged;
            return ExitSuccess;
        case LinkNoResponse: return ExitNoResponse;
        case LinkNoExpectedResponse: return ExitNoExpectedResponse;
        case LinkPortInUse: return ExitPortInUse;
        default: return ExitCommunicationError;
    }
}

InterruptStops::InterruptStops(std::vector<OperationRunner*> runners)
    : runners_(std::move(runners)) {
    InterruptReceived.store(false);
    InterruptSignal.store(0);
    InterruptTargetCount.store(runners_.size());
    InterruptTargets.store(runners_.data());
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
    sigaction(SIGHUP, &action, &previousHup_);
}

InterruptStops::~InterruptStops() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGHUP, &previousHup_, nullptr);
    InterruptTargets.store(nullptr);
    InterruptTargetCount.store(0);
}

bool InterruptStops::Interrupted() const {
    return InterruptReceived.load();
}

int RunOperation(const OperationSeat& seat, const StartOn& start, ConfigurationModel& model,
                 std::ostream& err, OperationOutcome& outcome) {
    std::optional<InterruptStops> ownStops;
    if (seat.interrupt == nullptr) ownStops.emplace(std::vector<OperationRunner*>{&seat.runner});
    const InterruptStops& interrupt = seat.interrupt != nullptr ? *seat.interrupt : *ownStops;
    ConsoleFrontEnd frontEnd(err, seat.drawsProgress);
    const StartResult started = start(seat.runner, frontEnd);
    if (!started) {
        err << ErrorCaption << ": " << (started.reason.empty() ? "busy" : started.reason) << "\n";
        return ExitNotStarted;
    }
    // A signal between the check for it and the start found nothing running to stop.
    if (interrupt.Interrupted()) seat.runner.RequestStop();
    outcome = frontEnd.WaitFinished();
    seat.runner.Join();
    ApplyOperationResult(outcome, model);
    if (outcome.stopped) {
        err << outcome.StoppedText() << "\n";
    } else if (!outcome.linkErrorCause.empty()) {
        err << ProgramName << ": " << outcome.linkErrorCause << "\n";
    }
    return ExitStatusOf(outcome);
}

}  // namespace brevant::cli
