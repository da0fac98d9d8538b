#include "cli/linkcommands.h"

#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/comport.h"
#include "base/filereplace.h"
#include "cli/jsonreports.h"
#include "cli/output.h"
#include "cli/portarguments.h"
#include "cli/sendfile.h"
#include "link/checkedsend.h"
#include "link/linkerror.h"
#include "link/operationrunner.h"
#include "link/portinfo.h"
#include "link/trafficlog.h"
#include "link/transact.h"
#include "model/compare.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

const CommandOption PortOption{'p', "port", "PORT",
                               "the PC port the logger is on: COMn (see 'ports'), or a "
                               "network address tcp://HOST:PORT or rfc2217://HOST:PORT"};
const CommandOption BaudOption{'b', "baud", "RATE", "the PC's baud rate (default 115200)"};
const CommandOption OutputOption{'o', "output", "FILE",
                                 "where to write the setup file ('-' for standard output)"};

// A new document's configuration with the PC COM settings of the command line, checked
// before anything is opened.
ConfigurationModel NewDocumentFor(const Arguments& args) {
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    model.PcCom.Port = ComPortName(PortNumberOf(args.Require("port"), "--port: "));
    if (const std::string baud = BaudArgument(args); !baud.empty()) model.PcCom.BaudRate = baud;
    return model;
}

// One line a port: its name, its device and, where the system tells, what the adapter is.
int RunPorts(const Arguments& args, CommandContext& context) {
    ConfigurationModel model;
    OperationLine line;  // the probe opens each port on a line of its own, as operations do
    ProbeAvailablePorts(*line.port, model);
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

int RunRetrieve(const Arguments& args, CommandContext& context, const OperationSeat& seat) {
    ConfigurationModel model = NewDocumentFor(args);
    std::string verdict;
    return RetrieveToFile(args.Require("output"), args.Has("keep-partial"), model, seat, context,
                          verdict);
}

int RunSend(const Arguments& args, CommandContext& context, const OperationSeat& seat) {
    if (args.Has("verify") && args.Has("no-verify"))
        throw UsageError("--verify and --no-verify exclude each other");
    ConfigurationModel model = NewDocumentFor(args);
    SendRequest request;
    request.file = args.positional[0];
    request.port = args.values.at("port");
    request.baud = args.Has("baud") ? args.values.at("baud") : "";
    request.setSystemTime = args.Has("set-system-time");
    request.checks.backup = args.Has("backup");
    if (request.checks.backup) request.checks.backupFolder = args.values.at("backup");
    // A send is read back and compared unless the user says otherwise, as device writers do.
    request.checks.verify = !args.Has("no-verify");
    request.checks.changedOnly = args.Has("changed-only");
    const SendResult sent = SendFile(request, model, seat, context);
    if (!sent.ran) return sent.status;
    const bool json = args.Has("json");
    if (json) WriteJsonDocument(context.out, sent.json);
    context.err << sent.advice;
    if (!sent.told) return sent.status;
    if (!sent.backupFailure.empty()) {
        context.err << ProgramName << ": " << sent.backupFailure << "\n";
    } else if (!json) {
        if (!sent.backupPath.empty()) context.out << "Backup: " << sent.backupPath << "\n";
        context.out << sent.verdict << "\n";
    }
    return sent.status;
}

int RunResetDefaults(const Arguments& args, CommandContext& context, const OperationSeat& seat) {
    ConfigurationModel model = NewDocumentFor(args);
    if (args.Has("output")) {
        const int writable = CheckOutput(args.values.at("output"), context);
        if (writable != ExitSuccess) return writable;
    }
    const bool backup = args.Has("backup");
    const std::string folder = backup ? args.values.at("backup") : "";
    if (backup && folder.empty())
        throw UsageError("--backup takes the folder to save the backup in");
    const StartOn start = [&](OperationRunner& runner, OperationFrontEnd& frontEnd) {
        return backup ? runner.StartDefaultResetWithBackup(model, folder, frontEnd)
                      : runner.StartDefaultReset(model, frontEnd);
    };
    OperationOutcome outcome;
    int status = RunOperation(seat, start, model, context.err, outcome);
    if (outcome.resetBackup) {
        const ResetBackupResult& taken = *outcome.resetBackup;
        if (!taken.backupPath.empty()) context.out << "Backup: " << taken.backupPath << "\n";
        // A backup that could not be saved has had its box; a failed read its link error.
        if (!taken.backupFailure.empty() && status == ExitSuccess) status = ExitFailure;
    }
    if (status == ExitSuccess && args.Has("output")) {
        const int saved = SaveOutput(model, args.values.at("output"), context);
        if (saved != ExitSuccess) return saved;
    }
    return status;
}

// Reads the logger's configuration over model's PC COM settings into model.
int RetrieveInto(ConfigurationModel& model, const OperationSeat& seat, CommandContext& context,
                 OperationOutcome& outcome) {
    const StartOn start = [&model](OperationRunner& runner, OperationFrontEnd& frontEnd) {
        return runner.StartRetrieval(model, frontEnd);
    };
    return RunOperation(seat, start, model, context.err, outcome);
}

}  // namespace

std::string LinkVerdict(const OperationOutcome& outcome) {
    if (outcome.stopped) return outcome.StoppedText();
    return LinkErrorText(outcome.linkError);
}

int RetrieveToFile(const std::string& file, bool keepPartial, ConfigurationModel& model,
                   const OperationSeat& seat, CommandContext& context, std::string& verdict) {
    if (CheckOutput(file, context) != ExitSuccess) return ExitFailure;
    OperationOutcome outcome;
    const int status = RetrieveInto(model, seat, context, outcome);
    if (status == ExitSuccess) {
        const int saved = SaveOutput(model, file, context);
        if (saved == ExitSuccess) verdict = "Saved to " + file;
        return saved;
    }
    verdict = LinkVerdict(outcome);
    // What arrived before the failure, if anything did: with nothing read, the file stays as
    // it was.
    if (keepPartial && !outcome.stopped && outcome.replyReceived && outcome.model) {
        const int saved = SaveOutput(*outcome.model, file, context);
        if (saved != ExitSuccess) return saved;
        verdict += "\nWhat arrived was saved to " + file;
    }
    return status;
}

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

int CompareWithLogger(const std::string& file, ConfigurationModel& logger,
                      const OperationSeat& seat, CommandContext& context,
                      std::vector<SettingDifference>& differences, std::string& verdict) {
    ConfigurationModel left;
    if (!OpenToCompare(file, left, context)) return ExitFailure;
    OperationOutcome outcome;
    const int status = RetrieveInto(logger, seat, context, outcome);
    if (status != ExitSuccess) {
        verdict = LinkVerdict(outcome);
        return status;
    }
    differences = CompareConfigurations(left, logger);
    return ExitSuccess;
}

namespace {

int RunDiff(const Arguments& args, CommandContext& context, const OperationSeat& seat) {
    const bool withLogger = args.Has("port");
    if (withLogger && args.positional.size() != 1) {
        throw UsageError("--port takes the place of the second file");
    }
    if (!withLogger && args.positional.size() != 2) {
        throw UsageError("two setup files to compare, or one and --port");
    }
    if (!withLogger && args.Has("baud")) throw UsageError("--baud goes with --port");
    std::vector<SettingDifference> differences;
    std::string other;
    if (withLogger) {
        // The logger's configuration is read into a model of its own, with the link settings
        // of the command line, checked before any file is read.
        ConfigurationModel logger = NewDocumentFor(args);
        other = logger.PcCom.Port;
        std::string verdict;
        const int status =
            CompareWithLogger(args.positional[0], logger, seat, context, differences, verdict);
        if (status != ExitSuccess) return status;
    } else {
        ConfigurationModel left;
        ConfigurationModel right;
        other = args.positional[1];
        if (!OpenToCompare(args.positional[0], left, context) ||
            !OpenToCompare(other, right, context))
            return ExitFailure;
        differences = CompareConfigurations(left, right);
    }
    if (args.Has("json")) {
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

// The command on a line of its own, as each logger of a fleet has one; with --traffic every
// byte on it is written to the file. The file is opened first, so a path that cannot be
// written ends the command before the logger is touched.
std::function<int(const Arguments&, CommandContext&)> OnItsOwnLine(
    std::function<int(const Arguments&, CommandContext&, const OperationSeat&)> run) {
    return [run = std::move(run)](const Arguments& args, CommandContext& context) {
        OwnLine own;
        const OperationSeat seat{own.runner, nullptr, true};
        if (!args.Has("traffic")) return run(args, context, seat);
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
            TrafficLog log(*own.line.port, file);
            status = run(args, context, seat);
        }
        // The operation's own status stands: the logger did what it did.
        if (const std::string failed = file.Close(); !failed.empty()) {
            context.err << ProgramName << ": the traffic log '" << path
                        << "' is incomplete: " << failed << "\n";
        }
        return status;
    };
}

}  // namespace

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
         OnItsOwnLine(RunRetrieve)},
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
         OnItsOwnLine(RunSend)},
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
         OnItsOwnLine(RunResetDefaults)},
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
         OnItsOwnLine(RunDiff)},
    };
}

}  // namespace brevant::cli
