#include "cli/linkcommands.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "base/comport.h"
#include "base/numbers.h"
#include "cli/output.h"
#include "link/operationrunner.h"
#include "link/portmap.h"
#include "link/serialport.h"
#include "link/transact.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

// The operations' front end on a terminal: a progress bar when standard error is a terminal,
// message boxes as lines on standard error, and the completion that the command waits for.
class ConsoleFrontEnd : public OperationFrontEnd {
public:
    explicit ConsoleFrontEnd(std::ostream& err)
        : err_(err), terminal_(isatty(STDERR_FILENO) == 1) {}

    void ShowProgress(int position) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!terminal_) return;
        const int filled = position * 40 / 100;
        err_ << "\r[" << std::string(filled, '#') << std::string(40 - filled, '.') << "] "
             << position << "%   " << std::flush;
        barShown_ = position != 0;
        if (!barShown_) err_ << "\r" << std::string(50, ' ') << "\r" << std::flush;
    }

    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (barShown_) err_ << "\n";
        barShown_ = false;
        // The upload's list holds commands ended by CR: one per line here.
        const bool list = text.find('\r') != std::string::npos;
        std::string shown;
        for (char c : text) shown += c == '\r' ? std::string("\n  ") : std::string(1, c);
        while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\n')) shown.pop_back();
        err_ << caption << (list ? ":\n  " : ": ") << shown << "\n" << std::flush;
    }

    void OperationFinished(const OperationOutcome& outcome) override {
        std::lock_guard<std::mutex> hold(mutex_);
        if (barShown_) err_ << "\n" << std::flush;
        outcome_ = outcome;
        finished_ = true;
        done_.notify_all();
    }

    OperationOutcome WaitFinished() {
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [&] { return finished_; });
        return outcome_;
    }

private:
    std::ostream& err_;
    const bool terminal_;
    bool barShown_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    OperationOutcome outcome_;
};

const CommandOption PortOption{'p', "port", "COMn", "the PC port the logger is on (see 'ports')"};
const CommandOption BaudOption{'b', "baud", "RATE", "the PC's baud rate (default 115200)"};
const CommandOption OutputOption{'o', "output", "FILE",
                                 "where to write the setup file ('-' for standard output)"};

int ExitStatusOf(const OperationOutcome& outcome) {
    if (outcome.stopped) return ExitInterrupted;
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

// A new document's configuration with the PC COM settings of the command line, checked
// before anything is opened.
ConfigurationModel NewDocumentFor(const Arguments& args) {
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    const std::string& port = args.Require("port");
    const std::optional<int> number = ParseComPortName(port);
    if (!number) throw UsageError("--port takes a port name COM1 to COM255, not '" + port + "'");
    model.PcCom.Port = ComPortName(*number);
    if (args.Has("baud")) {
        const std::string& baud = args.values.at("baud");
        const bool digits = baud.find_first_not_of("0123456789") == std::string::npos;
        const std::optional<uint32_t> rate =
            digits ? ParseDecimal<uint32_t>(baud) : std::optional<uint32_t>();
        if (!rate || !IsStandardBaudRate(*rate)) {
            throw UsageError(
                "--baud takes a rate the serial line can run at (9600, 115200, ...), "
                "not '" +
                baud + "'");
        }
        model.PcCom.BaudRate = std::to_string(*rate);
    }
    return model;
}

// The runner of the operation that runs now, for the Ctrl+C handler.
OperationRunner* InterruptTarget = nullptr;

extern "C" void OnInterrupt(int) {
    if (InterruptTarget != nullptr) InterruptTarget->RequestStop();
}

// While an operation runs, Ctrl+C (and a plain kill) stop it the way the desktop's stop does,
// with the port closed, instead of ending the program half-way through a command.
class InterruptStops {
public:
    explicit InterruptStops(OperationRunner& runner) {
        InterruptTarget = &runner;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptStops() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        InterruptTarget = nullptr;
    }
    InterruptStops(const InterruptStops&) = delete;
    InterruptStops& operator=(const InterruptStops&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

using Starter = StartResult (OperationRunner::*)(const ConfigurationModel&, OperationFrontEnd&);

// Runs one operation the way the desktop does, on the runner's worker, waits for its end and
// lays its result over model as the desktop's document does.
int RunOperation(Starter start, ConfigurationModel& model, CommandContext& context,
                 OperationOutcome& outcome) {
    ConsoleFrontEnd frontEnd(context.err);
    OperationRunner runner;
    InterruptStops interrupt(runner);
    const StartResult started = (runner.*start)(model, frontEnd);
    if (!started) {
        if (!started.reason.empty()) context.err << ErrorCaption << ": " << started.reason << "\n";
        return ExitNotStarted;
    }
    outcome = frontEnd.WaitFinished();
    runner.Join();
    ApplyOperationResult(outcome, model);
    if (outcome.stopped) context.err << outcome.StoppedText() << "\n";
    return ExitStatusOf(outcome);
}

int RunPorts(const Arguments&, CommandContext& context) {
    ConfigurationModel model;
    ProbeAvailablePorts(model);
    int found = 0;
    for (int n = 1; n < PortTableSize; ++n) {
        if (model.AvailablePorts[n] != 1) continue;
        context.out << "COM" << n << "\t" << PortDevicePath(n) << "\n";
        ++found;
    }
    if (found == 0) context.err << "No COM port could be opened.\n";
    return ExitSuccess;
}

int RunRetrieve(const Arguments& args, CommandContext& context) {
    ConfigurationModel model = NewDocumentFor(args);
    const std::string& output = args.Require("output");
    if (const int writable = CheckOutput(output, context); writable != ExitSuccess) return writable;
    OperationOutcome outcome;
    const int status = RunOperation(&OperationRunner::StartRetrieval, model, context, outcome);
    if (status == ExitSuccess) return SaveOutput(model, output, context);
    // What arrived before the failure, if anything did: with nothing read, OUT stays as it was.
    if (args.Has("keep-partial") && !outcome.stopped && outcome.replyReceived && outcome.model) {
        const int saved = SaveOutput(*outcome.model, output, context);
        if (saved != ExitSuccess) return saved;
    }
    return status;
}

// The lines of a setup file that are no configuration line at all.
class NonConfigurationLines : public ParseObserver {
public:
    void LineNotUsed(int line, const std::string& what) override {
        if (what == "matches no key and no channel kind" || what == "no CR at the end of the line")
            lines.insert(line);
    }
    std::set<int> lines;
};

int RunSend(const Arguments& args, CommandContext& context) {
    ConfigurationModel model = NewDocumentFor(args);
    const std::string& file = args.positional[0];
    NonConfigurationLines foreign;
    const FileResult opened = OpenSetupFile(model, file, &foreign);
    if (!opened) {
        context.err << ProgramName << ": " << opened.message << "\n";
        return ExitFailure;
    }
    // An empty, wrong or binary file would send a whole default configuration and wipe the
    // logger's own.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    if (lines <= foreign.lines.size()) {
        context.err << ProgramName << ": '" << file
                    << "' holds no configuration line; nothing was sent\n";
        return ExitFailure;
    }
    model.PcCom.SetSystemTime = args.Has("set-system-time") ? 1 : 0;
    OperationOutcome outcome;
    return RunOperation(&OperationRunner::StartUpload, model, context, outcome);
}

int RunResetDefaults(const Arguments& args, CommandContext& context) {
    ConfigurationModel model = NewDocumentFor(args);
    if (args.Has("output")) {
        const int writable = CheckOutput(args.values.at("output"), context);
        if (writable != ExitSuccess) return writable;
    }
    OperationOutcome outcome;
    const int status = RunOperation(&OperationRunner::StartDefaultReset, model, context, outcome);
    if (status == ExitSuccess && args.Has("output")) {
        const int saved = SaveOutput(model, args.values.at("output"), context);
        if (saved != ExitSuccess) return saved;
    }
    return status;
}

}  // namespace

CommandTable LinkCommands() {
    return {
        {"ports",
         "",
         "list the COM ports that can be opened, with their devices",
         {},
         0,
         0,
         RunPorts},
        {"retrieve",
         "--port COMn [--baud RATE] -o OUT [--keep-partial]",
         "read the logger's configuration and save it as a setup file",
         {PortOption,
          BaudOption,
          OutputOption,
          {'\0', "keep-partial", "", "save what was read also when the retrieval failed"}},
         0,
         0,
         RunRetrieve},
        {"send",
         "FILE --port COMn [--baud RATE] [--set-system-time]",
         "send a setup file to the logger and make the logger store it",
         {PortOption,
          BaudOption,
          {'\0', "set-system-time", "", "also set the logger's clock from this PC's clock"}},
         1,
         1,
         RunSend},
        {"reset-defaults",
         "--port COMn [--baud RATE] [-o OUT]",
         "reset the logger to its default configuration (and save what it reports)",
         {PortOption, BaudOption, OutputOption},
         0,
         0,
         RunResetDefaults},
    };
}

}  // namespace brevant::cli
