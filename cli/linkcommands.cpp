#include "cli/linkcommands.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "link/operations.h"
#include "link/portmap.h"
#include "link/transact.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

// The operations' front end on a terminal: a progress bar when standard error is a terminal,
// message boxes as lines on standard error, and the completion that the command waits for.
class ConsoleFrontEnd : public OperationFrontEnd {
public:
    explicit ConsoleFrontEnd(std::ostream& err) : err_(err), terminal_(isatty(STDERR_FILENO) == 1) {}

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

const OptionSpec PortOption{'p', "port", "COMn", "the PC port the logger is on (see 'ports')"};
const OptionSpec BaudOption{'b', "baud", "RATE", "the PC's baud rate (default 115200)"};
const OptionSpec OutputOption{'o', "output", "FILE", "where to write the setup file ('-' for standard output)"};

int ExitStatusOf(const OperationOutcome& outcome) {
    switch (outcome.linkError) {
    case LinkOk:
        if (!outcome.noResponseList.empty()) return ExitCommandsNotAcknowledged;
        return ExitSuccess;
    case LinkNoResponse:
        return ExitNoResponse;
    case LinkNoExpectedResponse:
        return ExitNoExpectedResponse;
    case LinkPortInUse:
        return ExitPortInUse;
    default:
        return ExitCommunicationError;
    }
}

// A new document's configuration with the PC COM settings of the command line.
ConfigurationModel NewDocumentFor(const Arguments& args) {
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    const std::string& port = args.Require("port");
    if (port.rfind("COM", 0) != 0 || PortNumberOf(port) < 1 || PortNumberOf(port) > 255) {
        throw UsageError("--port takes a port name COM1 to COM255, not '" + port + "'");
    }
    model.PcCom.Port = port;
    if (args.Has("baud")) {
        const std::string& baud = args.values.at("baud");
        if (baud.empty() || baud.find_first_not_of("0123456789") != std::string::npos) {
            throw UsageError("--baud takes a number of bits per second, not '" + baud + "'");
        }
        model.PcCom.BaudRate = baud;
    }
    return model;
}

using Starter = bool (*)(SharedModel, OperationFrontEnd&);

// Runs one operation the way the desktop does, on its worker thread, and waits for its end.
int RunOperation(Starter start, ConfigurationModel& model, std::mutex& lock, CommandContext& context,
                 OperationOutcome& outcome) {
    ConsoleFrontEnd frontEnd(context.err);
    if (!start({model, lock}, frontEnd)) return ExitNotStarted;
    outcome = frontEnd.WaitFinished();
    return ExitStatusOf(outcome);
}

int Save(const ConfigurationModel& model, const std::string& output, CommandContext& context) {
    const FileResult saved = output == "-" ? WriteSetupFileToStandardOutput(model)
                                           : SaveSetupFile(model, output);
    if (!saved) {
        context.err << ProgramName << ": " << saved.message << "\n";
        return ExitFailure;
    }
    return ExitSuccess;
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
    std::mutex lock;
    OperationOutcome outcome;
    const int status = RunOperation(StartRetrieval, model, lock, context, outcome);
    if (status == ExitSuccess || (status != ExitNotStarted && args.Has("keep-partial"))) {
        const int saved = Save(model, output, context);
        if (saved != ExitSuccess) return saved;
    }
    return status;
}

int RunSend(const Arguments& args, CommandContext& context) {
    ConfigurationModel model = NewDocumentFor(args);
    const FileResult opened = OpenSetupFile(model, args.positional[0]);
    if (!opened) {
        context.err << ProgramName << ": " << opened.message << "\n";
        return ExitFailure;
    }
    model.PcCom.SetSystemTime = args.Has("set-system-time") ? 1 : 0;
    std::mutex lock;
    OperationOutcome outcome;
    return RunOperation(StartUpload, model, lock, context, outcome);
}

int RunResetDefaults(const Arguments& args, CommandContext& context) {
    ConfigurationModel model = NewDocumentFor(args);
    std::mutex lock;
    OperationOutcome outcome;
    const int status = RunOperation(StartDefaultReset, model, lock, context, outcome);
    if (status == ExitSuccess && args.Has("output")) {
        const int saved = Save(model, args.values.at("output"), context);
        if (saved != ExitSuccess) return saved;
    }
    return status;
}

}  // namespace

CommandTable LinkCommands() {
    return {
        {"ports", "", "list the COM ports that can be opened, with their devices", {}, 0, 0, RunPorts},
        {"retrieve", "--port COMn [--baud RATE] -o OUT [--keep-partial]",
         "read the logger's configuration and save it as a setup file",
         {PortOption, BaudOption, OutputOption,
          {'\0', "keep-partial", "", "save what was read also when the retrieval failed"}},
         0, 0, RunRetrieve},
        {"send", "FILE --port COMn [--baud RATE] [--set-system-time]",
         "send a setup file to the logger and make the logger store it",
         {PortOption, BaudOption,
          {'\0', "set-system-time", "", "also set the logger's clock from this PC's clock"}},
         1, 1, RunSend},
        {"reset-defaults", "--port COMn [--baud RATE] [-o OUT]",
         "reset the logger to its default configuration (and save what it reports)",
         {PortOption, BaudOption, OutputOption}, 0, 0, RunResetDefaults},
    };
}

}  // namespace brevant::cli
