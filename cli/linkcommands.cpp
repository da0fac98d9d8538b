#include "cli/linkcommands.h"

#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/comport.h"
#include "base/filereplace.h"
#include "base/numbers.h"
#include "cli/jsonreports.h"
#include "cli/output.h"
#include "cli/portarguments.h"
#include "link/checkedsend.h"
#include "link/operationend.h"
#include "link/operationrunner.h"
#include "link/portinfo.h"
#include "link/portmap.h"
#include "link/serialport.h"
#include "link/trafficlog.h"
#include "link/transact.h"
#include "model/compare.h"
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

const CommandOption PortOption{'p', "port", "PORT",
                               "the PC port the logger is on: COMn (see 'ports'), or a "
                               "network address tcp://HOST:PORT or rfc2217://HOST:PORT"};
const CommandOption BaudOption{'b', "baud", "RATE", "the PC's baud rate (default 115200)"};
const CommandOption OutputOption{'o', "output", "FILE",
                                 "where to write the setup file ('-' for standard output)"};

}  // namespace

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

namespace {
// The signal that asked for the stop, 0 when none did.
std::atomic<int> InterruptSignal{0};
}  // namespace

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

namespace {

// A word as a POSIX shell reads it back: as it stands when it holds nothing the shell
// interprets, else in single quotes.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./:=@%+,-") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

std::string ServiceModeAdvice(const OperationOutcome& outcome, const std::string& file,
                              const std::string& port, const std::string& baud) {
    const SendCheckResult* checks = outcome.checks.get();
    std::string text;
    if (checks != nullptr) {
        text += std::to_string(checks->linesSent) +
                (checks->linesSent == 1 ? " configuration line was" : " configuration lines were") +
                " sent before the stop.\n";
    }
    text += std::string(StillInServiceModeMessage) + "\n";
    const std::string portWords =
        " --port " + ShellWord(port) + (baud.empty() ? "" : " --baud " + ShellWord(baud)) + " ";
    if (checks != nullptr && !checks->backupPath.empty()) {
        text +=
            "To restore the configuration it had before (stored, the logger measuring "
            "again), send the backup:\n  " +
            std::string(ProgramName) + " send" + portWords + ShellWord(checks->backupPath) + "\n";
    } else {
        text +=
            "No backup was taken (--backup DIR takes one). To finish the send, send the "
            "file again:\n  " +
            std::string(ProgramName) + " send" + portWords + ShellWord(file) + "\n";
    }
    return text;
}

namespace {

// A new document's configuration with the PC COM settings of the command line, checked
// before anything is opened.
ConfigurationModel NewDocumentFor(const Arguments& args) {
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    model.PcCom.Port = ComPortName(PortNumberOf(args.Require("port"), "--port: "));
    if (args.Has("baud")) {
        const std::string& baud = args.values.at("baud");
        model.PcCom.BaudRate = CheckedBaud(baud.empty() ? " " : baud, "--baud: ");
    }
    return model;
}

// The runners of the operations that run now, for the Ctrl+C handler: set before it is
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

}  // namespace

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

namespace {

using Starter = StartResult (OperationRunner::*)(const ConfigurationModel&, OperationFrontEnd&);

// Runs one operation the way the desktop does, on the runner's worker, waits for its end and
// lays its result over model as the desktop's document does.
using StartOn = std::function<StartResult(OperationRunner&, OperationFrontEnd&)>;

int RunOperation(const StartOn& start, ConfigurationModel& model, CommandContext& context,
                 OperationOutcome& outcome) {
    ConsoleFrontEnd frontEnd(context.err);
    OperationRunner runner;
    InterruptStops interrupt({&runner});
    const StartResult started = start(runner, frontEnd);
    if (!started) {
        if (!started.reason.empty()) context.err << ErrorCaption << ": " << started.reason << "\n";
        return ExitNotStarted;
    }
    outcome = frontEnd.WaitFinished();
    runner.Join();
    ApplyOperationResult(outcome, model);
    if (outcome.stopped) {
        context.err << outcome.StoppedText() << "\n";
    } else if (!outcome.linkErrorCause.empty()) {
        context.err << ProgramName << ": " << outcome.linkErrorCause << "\n";
    }
    return ExitStatusOf(outcome);
}

int RunOperation(Starter start, ConfigurationModel& model, CommandContext& context,
                 OperationOutcome& outcome) {
    const StartOn on = [start, &model](OperationRunner& runner, OperationFrontEnd& frontEnd) {
        return (runner.*start)(model, frontEnd);
    };
    return RunOperation(on, model, context, outcome);
}

// One line a port: its name, its device and, where the system tells, what the adapter is.
int RunPorts(const Arguments& args, CommandContext& context) {
    ConfigurationModel model;
    ProbeAvailablePorts(model);
    std::vector<int> found;
    for (int n = 1; n < PortTableSize; ++n) {
        if (model.AvailablePorts[n] == 1) found.push_back(n);
    }
    const std::vector<PortInfo> ports = DescribePorts(found);
    if (args.Has("json")) {
        WriteJsonDocument(context.out, PortsJson(ports));
    } else {
        for (const PortInfo& port : ports) {
            context.out << ComPortName(port.number) << "\t" << port.device;
            if (const std::string summary = port.Summary(); !summary.empty())
                context.out << "\t" << summary;
            context.out << "\n";
        }
    }
    if (found.empty()) context.err << "No COM port could be opened.\n";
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

}  // namespace

// The setup file to send, read as the desktop opens one on top of a new document. A file
// that sets nothing would only reset every setting of the logger to its default; one with
// findings holds lines the logger would not get as written (a PIN blanked, a letter lost), so
// it is sent only with --force. Either way the findings are listed first.
int ReadFileToSend(const std::string& file, ConfigurationModel& model, CommandContext& context) {
    SetupFileReport report;
    if (const FileResult opened = ReadSetupFile(model, file, report); !opened) {
        context.err << ProgramName << ": " << opened.message << "\n";
        return ExitFailure;
    }
    for (const SetupFileFinding& finding : report.findings)
        context.err << FindingText(file, finding) << "\n";
    if (report.SetsNothing()) {
        context.err << ProgramName << ": nothing was sent: '" << file
                    << "' sets no setting, so sending it would reset the logger's whole "
                       "configuration to the defaults\n";
        return ExitFailure;
    }
    if (!report.findings.empty() && !context.force) {
        context.err << ProgramName << ": nothing was sent: '" << file
                    << "' is not what this program writes; the lines above would not reach "
                       "the logger as written (--force sends it anyway)\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

std::string RawTcpRateChangeRefusal(const ConfigurationModel& model) {
    const std::optional<int> number = ParseComPortName(model.PcCom.Port);
    if (!number) return "";
    const std::optional<NetworkAddress> address = ParseNetworkAddress(PortDevicePath(*number));
    if (!address || address->kind != NetworkAddress::Kind::RawTcp) return "";
    const std::string& serial2 = model.System.Serial2;
    const std::string& line = model.PcCom.BaudRate;
    const std::optional<uint32_t> to = ParseDecimal<uint32_t>(serial2);
    const std::optional<uint32_t> at = ParseDecimal<uint32_t>(line);
    if (to && at ? *to == *at : serial2 == line) return "";
    return "the file sets Serial2, the logger's line to this PC, to " + serial2 +
           " bps, but the logger is reached over raw TCP (" + address->Text() + ") at " + line +
           " bps, where the PC cannot follow it to a new rate: the rest of the send would arrive "
           "garbled and the logger would be out of reach. Keep Serial2 at " +
           line + " in the file, reach the logger as rfc2217://" + address->HostAndPort() +
           " (the device server then follows the change), or send with --force and set the "
           "device server's line to " +
           serial2 + " bps as soon as the send has switched";
}

namespace {

int RunSend(const Arguments& args, CommandContext& context) {
    if (args.Has("verify") && args.Has("no-verify"))
        throw UsageError("--verify and --no-verify exclude each other");
    ConfigurationModel model = NewDocumentFor(args);
    if (const int read = ReadFileToSend(args.positional[0], model, context); read != ExitSuccess)
        return read;
    if (const std::string refusal = RawTcpRateChangeRefusal(model);
        !refusal.empty() && !context.force) {
        context.err << ProgramName << ": nothing was sent: " << refusal << "\n";
        return ExitFailure;
    }
    model.PcCom.SetSystemTime = args.Has("set-system-time") ? 1 : 0;
    SendChecks checks;
    checks.backup = args.Has("backup");
    if (checks.backup) checks.backupFolder = args.values.at("backup");
    // A send is read back and compared unless the user says otherwise, as device writers do.
    checks.verify = !args.Has("no-verify");
    checks.changedOnly = args.Has("changed-only");
    OperationOutcome outcome;
    // Also a send without checks runs as one, so that its verdict can say what it sent.
    const StartOn start = [&](OperationRunner& runner, OperationFrontEnd& frontEnd) {
        return runner.StartCheckedUpload(model, checks, frontEnd);
    };
    const int status = RunOperation(start, model, context, outcome);
    // A script gets the verdict of every send that ran, also one without checks or stopped.
    const bool json = args.Has("json");
    if (json && status != ExitNotStarted)
        WriteJsonDocument(context.out, SendJson(args.positional[0], model.PcCom.Port, outcome));
    if (outcome.LeftInServiceMode())
        context.err << ServiceModeAdvice(outcome, args.positional[0], args.values.at("port"),
                                         args.Has("baud") ? args.values.at("baud") : "");
    if (outcome.stopped || !outcome.checks) return status;
    const SendCheckResult& result = *outcome.checks;
    if (!result.backupFailure.empty()) {
        context.err << ProgramName << ": " << result.backupFailure << "\n";
        return status != ExitSuccess ? status : static_cast<int>(ExitFailure);
    }
    if (!json) {
        if (!result.backupPath.empty()) context.out << "Backup: " << result.backupPath << "\n";
        context.out << SendVerdict(outcome) << "\n";
    }
    // A failed link or unacknowledged commands explain the differences; their status comes first.
    if (status != ExitSuccess) return status;
    return result.differences.empty() ? status : static_cast<int>(ExitSettingsDiffer);
}

int RunResetDefaults(const Arguments& args, CommandContext& context) {
    ConfigurationModel model = NewDocumentFor(args);
    if (args.Has("output")) {
        const int writable = CheckOutput(args.values.at("output"), context);
        if (writable != ExitSuccess) return writable;
    }
    OperationOutcome outcome;
    int status = ExitSuccess;
    if (args.Has("backup")) {
        const std::string& folder = args.values.at("backup");
        if (folder.empty()) throw UsageError("--backup takes the folder to save the backup in");
        const StartOn start = [&](OperationRunner& runner, OperationFrontEnd& frontEnd) {
            return runner.StartDefaultResetWithBackup(model, folder, frontEnd);
        };
        status = RunOperation(start, model, context, outcome);
        if (outcome.resetBackup) {
            const ResetBackupResult& backup = *outcome.resetBackup;
            if (!backup.backupPath.empty()) context.out << "Backup: " << backup.backupPath << "\n";
            // A backup that could not be saved has had its box; a failed read its link error.
            if (!backup.backupFailure.empty() && status == ExitSuccess) status = ExitFailure;
        }
    } else {
        status = RunOperation(&OperationRunner::StartDefaultReset, model, context, outcome);
    }
    if (status == ExitSuccess && args.Has("output")) {
        const int saved = SaveOutput(model, args.values.at("output"), context);
        if (saved != ExitSuccess) return saved;
    }
    return status;
}

}  // namespace

// A setup file opened as the desktop opens one, on top of a new document's configuration. A
// file that sets no setting (prose, binary data, LF-only lines) is no configuration: comparing
// it would compare the defaults, so it is refused with what it is.
bool OpenToCompare(const std::string& file, ConfigurationModel& model, CommandContext& context) {
    NewDocumentConfiguration(model);
    SetupFileReport report;
    const FileResult opened = ReadSetupFile(model, file, report);
    if (!opened) {
        context.err << ProgramName << ": " << opened.message << "\n";
        return false;
    }
    if (!report.SetsNothing()) return true;
    for (const SetupFileFinding& finding : report.findings) {
        if (finding.line == 0) context.err << FindingText(file, finding) << "\n";
    }
    context.err << ProgramName << ": nothing to compare: '" << file
                << "' sets no setting, so it is no setup file\n";
    return false;
}

namespace {

int RunDiff(const Arguments& args, CommandContext& context) {
    const bool withLogger = args.Has("port");
    if (withLogger && args.positional.size() != 1) {
        throw UsageError("--port takes the place of the second file");
    }
    if (!withLogger && args.positional.size() != 2) {
        throw UsageError("two setup files to compare, or one and --port");
    }
    if (!withLogger && args.Has("baud")) throw UsageError("--baud goes with --port");
    // The logger's configuration is read into a model of its own, with the link settings of
    // the command line, checked before any file is read.
    ConfigurationModel right = withLogger ? NewDocumentFor(args) : ConfigurationModel();
    ConfigurationModel left;
    if (!OpenToCompare(args.positional[0], left, context)) return ExitFailure;
    if (withLogger) {
        OperationOutcome outcome;
        const int status = RunOperation(&OperationRunner::StartRetrieval, right, context, outcome);
        if (status != ExitSuccess) return status;
    } else if (!OpenToCompare(args.positional[1], right, context)) {
        return ExitFailure;
    }
    const std::vector<SettingDifference> differences = CompareConfigurations(left, right);
    if (args.Has("json")) {
        const std::string& other = withLogger ? right.PcCom.Port : args.positional[1];
        WriteJsonDocument(context.out,
                          DiffJson(args.positional[0], other, withLogger, differences));
    } else {
        context.out << DifferencesText(differences);
    }
    return differences.empty() ? ExitSuccess : ExitFindings;
}

}  // namespace

const CommandOption TrafficOption{'\0', "traffic", "FILE",
                                  "write every byte sent and received to FILE, timestamped"};

namespace {

// The traffic log as a file: each entry a line, written as it comes, so that the file holds
// everything up to a crash or an interrupt. It holds user names and numbers, so a new one is
// the user's alone.
class TrafficLogFile final : public TrafficSink {
public:
    explicit TrafficLogFile(int fd) : fd_(fd) {}
    ~TrafficLogFile() override { Close(); }
    TrafficLogFile(const TrafficLogFile&) = delete;
    TrafficLogFile& operator=(const TrafficLogFile&) = delete;

    void TrafficRecorded(const TrafficEntry& entry) override {
        if (fd_ < 0 || error_ != 0) return;
        if (!WriteAll(fd_, TrafficLine(entry) + "\n")) error_ = errno;
    }

    // The system's reason when an entry or the close failed, else "".
    std::string Close() {
        if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
        return error_ == 0 ? "" : std::system_category().message(error_);
    }

private:
    int fd_;
    int error_ = 0;
};

// Whether two paths name the same file: the same inode when both exist, else the same place.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    const bool firstExists = ::stat(a.c_str(), &first) == 0;
    const bool secondExists = ::stat(b.c_str(), &second) == 0;
    if (firstExists && secondExists)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    if (firstExists != secondExists) return false;
    // Neither is there yet: "X" and "./X" are one place once both are absolute.
    namespace fs = std::filesystem;
    std::error_code ignored;
    return fs::weakly_canonical(fs::absolute(a, ignored), ignored).lexically_normal() ==
           fs::weakly_canonical(fs::absolute(b, ignored), ignored).lexically_normal();
}

// Why the traffic log may not be written at path for this command, "" when it may: it would
// empty a file the command reads or writes, or replace a write-protected file.
std::string TrafficLogRefusal(const std::string& path, const Arguments& args,
                              const CommandContext& context) {
    // As for -o, "-" would be standard output, which the command's own output uses.
    if (path == "-") return "'-' is no file for the traffic log; name a file";
    std::vector<std::string> files = args.positional;
    if (args.values.count("output") != 0 && args.values.at("output") != "-")
        files.push_back(args.values.at("output"));
    for (const std::string& file : files) {
        if (SameFile(path, file)) return "it is '" + file + "', a file of this command";
    }
    if (IsWriteProtected(path) && !context.force)
        return "the file is write-protected; --force replaces it";
    return "";
}

}  // namespace

std::function<int(const Arguments&, CommandContext&)> LogsTraffic(
    std::function<int(const Arguments&, CommandContext&)> run) {
    return [run = std::move(run)](const Arguments& args, CommandContext& context) {
        if (!args.Has("traffic")) return run(args, context);
        const std::string& path = args.values.at("traffic");
        std::string error = TrafficLogRefusal(path, args, context);
        const int fd = error.empty() ? OpenLogForWriting(path, 0600, error) : -1;
        if (fd < 0) {
            context.err << ProgramName << ": cannot write the traffic log '" << path
                        << "': " << error << "\n";
            return static_cast<int>(ExitFailure);
        }
        TrafficLogFile file(fd);
        int status = ExitSuccess;
        {
            TrafficLog log(LoggerPort, file);
            status = run(args, context);
        }
        // The operation's own status stands: the logger did what it did.
        if (const std::string failed = file.Close(); !failed.empty()) {
            context.err << ProgramName << ": the traffic log '" << path
                        << "' is incomplete: " << failed << "\n";
        }
        return status;
    };
}

CommandTable LinkCommands() {
    return {
        {"ports",
         "[--json]",
         "list the COM ports that can be opened, with their devices and adapters",
         {JsonOption},
         0,
         0,
         RunPorts},
        {"retrieve",
         "--port PORT [--baud RATE] -o OUT [--keep-partial] [--force] [--traffic FILE]",
         "read the logger's configuration and save it as a setup file",
         {PortOption,
          BaudOption,
          OutputOption,
          {'\0', "keep-partial", "", "save what was read also when the retrieval failed"},
          ForceOption,
          TrafficOption},
         0,
         0,
         LogsTraffic(RunRetrieve)},
        {"send",
         "FILE --port PORT [--baud RATE] [--set-system-time] [--backup DIR] [--no-verify] "
         "[--changed-only] [--force] [--traffic FILE] [--json]",
         "send a setup file to the logger, make the logger store it and read it back",
         {PortOption,
          BaudOption,
          {'\0', "set-system-time", "", "also set the logger's clock from this PC's clock"},
          {'\0', "backup", "DIR",
           "save the logger's configuration in DIR first; if that fails, nothing is sent"},
          {'\0', "no-verify", "",
           "do not read the configuration back and compare (by default a setting that "
           "differs exits 9)"},
          {'\0', "verify", "", "read back and compare: the default, kept for scripts"},
          {'\0', "changed-only", "",
           "send only the lines that differ from the logger's (reads it first, also without "
           "--backup)"},
          {'f', "force", "",
           "send a file that has findings (see 'check'), and replace a write-protected "
           "traffic log"},
          TrafficOption,
          JsonOption},
         1,
         1,
         LogsTraffic(RunSend)},
        {"reset-defaults",
         "--port PORT [--baud RATE] [--backup DIR] [-o OUT] [--traffic FILE]",
         "reset the logger to its default configuration (and save what it reports)",
         {PortOption,
          BaudOption,
          {'\0', "backup", "DIR",
           "save the logger's configuration in DIR first; if that fails, nothing is reset"},
          OutputOption,
          ForceOption,
          TrafficOption},
         0,
         0,
         LogsTraffic(RunResetDefaults)},
        {"diff",
         "FILE OTHER | FILE --port PORT [--baud RATE] [--traffic FILE] [--json]",
         "list the settings that differ between two setup files, or a file and the logger",
         {{'p', "port", "PORT",
           "compare FILE (left) with what the logger holds now (right); before or after FILE"},
          BaudOption,
          TrafficOption,
          JsonOption},
         1,
         2,
         LogsTraffic(RunDiff)},
    };
}

}  // namespace brevant::cli
