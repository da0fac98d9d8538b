/*
 * Runs one action (retrieve, send or diff) on every logger of a CSV list, several loggers at once,
 * then sums up. RunFleet turns the action and its options into FleetSettings, reads the rows and
 * hands them to RunRows. There, the calling thread and up to jobs-1 more threads each own one
 * runner and take rows in list order from a shared atomic counter. Each row runs through RunRow
 * with string streams in place of standard output and error, so the single command's messages land
 * in a RowReport and only a one-line result per row reaches the real error stream, under a mutex.
 * The reports then become a table or a JSON document, and the exit status is the worst row status
 * as ranked by WorstExitStatus.
 */
#include "cli/fleet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/comport.h"
#include "base/numbers.h"
#include "cli/fleetlist.h"
#include "cli/json.h"
#include "cli/jsonreports.h"
#include "cli/linkcommands.h"
#include "cli/operationrun.h"
#include "cli/output.h"
#include "cli/portarguments.h"
#include "cli/sendfile.h"
#include "model/compare.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

enum class Action { Retrieve, Send, Diff };

// What became of one row.
struct RowReport {
    bool ran = false;  // false: interrupted before its turn
    // A row that never runs keeps this default, so a fleet cut short before a row's turn still
    // ranks as interrupted in WorstExitStatus.
    int status = ExitInterrupted;
    std::int64_t tenths = 0;  // seconds, in tenths
    std::string verdict;      // what the single command says of its end; its first line is shown
    std::string detail;       // the line on standard error as it finishes: the cause or verdict
    std::vector<std::string> messages;  // what the single command prints on standard error
    JsonValue extra;                    // send: its document; diff: the differences
    // Null leaves FleetJson's row without an extra member; only SendRow and DiffRow set it, and
    // only once their operation has run.
    const char* extraKey = nullptr;
};

struct FleetSettings {
    Action action = Action::Retrieve;
    // A row's own rate wins over this one, in ModelFor and in SendRow alike.
    std::string baud;  // --baud, "" for the default
    bool force = false;
    bool keepPartial = false;
    SendChecks checks;
    bool setSystemTime = false;
};

// With no newline, find gives npos and the whole text is kept; an empty text stays empty.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// The tenths are never negative here, so 37 gives "3.7" and 5 gives "0.5".
std::string Seconds(std::int64_t tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// getline drops each newline, and a trailing newline makes no empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The last message a check wrote, without the program's name: the row's verdict.
std::string LastMessage(const std::string& err) {
    const std::vector<std::string> lines = Lines(err);
    if (lines.empty()) return "";
    const std::string prefix = std::string(ProgramName) + ": ";
    const std::string& last = lines.back();
    // For example, "brevantsetup-cli: cannot open x" gives "cannot open x"; a last line without
    // the prefix is kept whole.
    return last.rfind(prefix, 0) == 0 ? last.substr(prefix.size()) : last;
}

const char* ResultWord(int status) {
    switch (status) {
        case ExitSuccess: return "ok";
        case ExitFindings: return "differs";
        case ExitFailure: return "failed";
        case ExitNoResponse: return "no response";
        case ExitNoExpectedResponse: return "no expected response";
        case ExitPortInUse: return "port in use";
        case ExitCommunicationError: return "communication error";
        case ExitCommandsNotAcknowledged: return "not acknowledged";
        case ExitNotStarted: return "not started";
        case ExitSettingsDiffer: return "settings differ";
        case ExitStoppedInServiceMode: return "stopped in service mode";
        // The three ways a run is stopped share one word; any status not listed reads as "failed".
        case ExitHangUp:
        case ExitInterrupted:
        case ExitTerminated: return "stopped";
        default: return "failed";
    }
}

std::string Result(const RowReport& report) {
    return report.ran ? ResultWord(report.status) : "not run";
}

// The configuration a row's operation starts from: a new document's, with the row's port and
// its rate (or the command's).
ConfigurationModel ModelFor(const FleetRow& row, const FleetSettings& settings) {
    ConfigurationModel model;
    // The rate is overwritten only when the row or the command gave one; otherwise the new
    // document's own rate stays.
    NewDocumentConfiguration(model);
    model.PcCom.Port = ComPortName(row.portNumber);
    const std::string& baud = row.baud.empty() ? settings.baud : row.baud;
    if (!baud.empty()) model.PcCom.BaudRate = baud;
    return model;
}

int RetrieveRow(const FleetRow& row, const FleetSettings& settings, const OperationSeat& seat,
                CommandContext& context, RowReport& report) {
    ConfigurationModel model = ModelFor(row, settings);
    return RetrieveToFile(row.file, settings.keepPartial, model, seat, context, report.verdict);
}

int SendRow(const FleetRow& row, const FleetSettings& settings, const OperationSeat& seat,
            CommandContext& context, RowReport& report) {
    ConfigurationModel model = ModelFor(row, settings);
    SendRequest request;
    request.file = row.file;
    request.port = row.port;
    request.baud = row.baud.empty() ? settings.baud : row.baud;
    request.checks = settings.checks;
    request.setSystemTime = settings.setSystemTime;
    const SendResult sent = SendFile(request, model, seat, context);
    // A send that never got to run keeps only its status; RunRow then takes the verdict from the
    // last message written.
    if (!sent.ran) return sent.status;
    report.extraKey = "send";
    report.extra = sent.json;
    report.verdict = sent.verdict;
    if (!sent.advice.empty()) {
        context.err << sent.advice;
        // The advice goes to the error stream as it is, but is joined to the verdict without its
        // last character.
        report.verdict += "\n" + sent.advice.substr(0, sent.advice.size() - 1);
    }
    if (!sent.backupPath.empty()) context.err << "Backup: " << sent.backupPath << "\n";
    return sent.status;
}

int DiffRow(const FleetRow& row, const FleetSettings& settings, const OperationSeat& seat,
            CommandContext& context, RowReport& report) {
    ConfigurationModel logger = ModelFor(row, settings);
    std::vector<SettingDifference> differences;
    const int status =
        CompareWithLogger(row.file, logger, seat, context, differences, report.verdict);
    // A failed comparison returns before extraKey is set, so its JSON row has no differences
    // member.
    if (status != ExitSuccess) return status;
    report.extraKey = "differences";
    report.extra = DifferencesJson(differences);
    if (differences.empty()) {
        report.verdict = "No setting differs.";
        return ExitSuccess;
    }
    const std::size_t n = differences.size();
    // Two differences give "2 settings differ:" followed by their text; the loop below trims
    // trailing newlines so the verdict ends on a difference.
    report.verdict = std::to_string(n) + (n == 1 ? " setting differs:\n" : " settings differ:\n") +
                     DifferencesText(differences);
    while (!report.verdict.empty() && report.verdict.back() == '\n') report.verdict.pop_back();
    return ExitFindings;
}

RowReport RunRow(const FleetRow& row, const FleetSettings& settings, const OperationSeat& seat) {
    const auto began = std::chrono::steady_clock::now();
    std::ostringstream out;
    std::ostringstream err;
    // The row's output and error go into these streams and are never printed as they are written;
    // only the force flag comes from the fleet command.
    CommandContext context{out, err, settings.force};
    RowReport report;
    report.ran = true;
    switch (settings.action) {
        case Action::Retrieve:
            report.status = RetrieveRow(row, settings, seat, context, report);
            break;
        case Action::Send: report.status = SendRow(row, settings, seat, context, report); break;
        case Action::Diff: report.status = DiffRow(row, settings, seat, context, report); break;
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - began);
    // Rounds to the nearest tenth: 1249 ms gives 12 tenths and 1250 ms gives 13.
    report.tenths = (took.count() + 50) / 100;
    report.messages = Lines(err.str());
    // A file that could not be used says why in its last message.
    if (report.verdict.empty()) report.verdict = LastMessage(err.str());
    report.detail = FirstLine(report.verdict);
    // Where the program knows what the user can do about a failure, that is the line to read.
    const std::string prefix = std::string(ProgramName) + ": ";
    // Nothing in the condition depends on the message, so among error statuses whose values lie
    // from ExitNoResponse to ExitCommunicationError, the last prefixed message written becomes the
    // detail.
    for (const std::string& message : report.messages) {
        if (report.status != ExitSuccess && message.rfind(prefix, 0) == 0 &&
            report.status >= ExitNoResponse && report.status <= ExitCommunicationError)
            report.detail = message.substr(prefix.size());
    }
    return report;
}

// Rows in the order of the list, each taken by the next free runner; a runner runs one row at a
// time, so --jobs is how many loggers talk at once.
std::vector<RowReport> RunRows(const std::vector<FleetRow>& rows, const FleetSettings& settings,
                               std::size_t jobs, std::ostream& err) {
    // Each runner on a line of its own, as a single command's is.
    std::vector<std::unique_ptr<OwnLine>> lines;
    // Every runner is handed to InterruptStops, so one interrupt can reach each line that is
    // talking.
    std::vector<OperationRunner*> targets;
    for (std::size_t j = 0; j < jobs; ++j) {
        lines.push_back(std::make_unique<OwnLine>());
        targets.push_back(&lines.back()->runner);
    }
    std::vector<RowReport> reports(rows.size());
    // fetch_add gives each row index to exactly one worker, so rows start in list order but may
    // finish in any order.
    std::atomic<std::size_t> next{0};
    std::mutex errLock;
    InterruptStops interrupt(targets);

    const auto work = [&](OperationRunner& runner) {
        for (std::size_t k; (k = next.fetch_add(1)) < rows.size();) {
            // Once interrupted, a worker keeps drawing indexes and marks each remaining row as not
            // run, so every report slot is filled.
            if (interrupt.Interrupted()) {
                RowReport notRun;
                notRun.verdict = "Not run: interrupted before its turn.";
                reports[k] = std::move(notRun);
                continue;
            }
            RowReport report = RunRow(rows[k], settings, OperationSeat{runner, &interrupt});
            {
                // The lock keeps each row's result line and its indented advice together when
                // several loggers finish at once.
                std::lock_guard<std::mutex> hold(errLock);
                err << rows[k].station << " (" << rows[k].port << "): " << Result(report) << ", "
                    << Seconds(report.tenths) << " s"
                    << (report.detail.empty() ? "" : ": " + report.detail) << "\n";
                // A logger left not measuring gets the whole story: how to put it right.
                if (report.status == ExitStoppedInServiceMode) {
                    // The first line of the verdict is already on the result line as the detail;
                    // the rest follow indented.
                    const std::vector<std::string> lines = Lines(report.verdict);
                    for (std::size_t i = 1; i < lines.size(); ++i) err << "  " << lines[i] << "\n";
                }
                err << std::flush;
            }
            // No lock is needed here: each index is written by one worker only, and the joins
            // below finish before the reports are returned.
            reports[k] = std::move(report);
        }
    };

    std::vector<std::thread> workers;
    // Only jobs-1 threads are started, because the calling thread works too, on the first runner.
    for (std::size_t j = 1; j < jobs; ++j) {
        try {
            workers.emplace_back(work, std::ref(*targets[j]));
        } catch (const std::system_error&) {
            // A thread that cannot be created leaves its runner idle; the workers already running
            // draw the remaining rows from the counter.
            break;  // fewer loggers at once; the rows all run all the same
        }
    }
    work(*targets[0]);
    for (std::thread& worker : workers) worker.join();
    return reports;
}

void WriteTable(std::ostream& out, const std::vector<FleetRow>& rows,
                const std::vector<RowReport>& reports) {
    std::vector<std::vector<std::string>> table = {
        {"STATION", "PORT", "RESULT", "SECONDS", "VERDICT"}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RowReport& r = reports[k];
        // A row that never ran shows "-" where its seconds would be.
        table.push_back({rows[k].station, rows[k].port, Result(r), r.ran ? Seconds(r.tenths) : "-",
                         FirstLine(r.verdict)});
    }
    // Five columns, each as wide as its widest cell, header included.
    std::vector<std::size_t> widths(5, 0);
    for (const auto& line : table) {
        for (std::size_t c = 0; c < line.size(); ++c)
            widths[c] = std::max(widths[c], line[c].size());
    }
    for (const auto& line : table) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            text += line[c];
            // Each cell but the last is padded to its column's width plus two spaces; the trim
            // below removes the padding left before an empty verdict.
            if (c + 1 < line.size()) text += std::string(widths[c] - line[c].size() + 2, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << "\n";
    }
}

JsonValue FleetJson(const std::string& action, const std::vector<FleetRow>& rows,
                    const std::vector<RowReport>& reports, int status) {
    JsonValue loggers = JsonValue::Array();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const RowReport& r = reports[k];
        JsonValue messages = JsonValue::Array();
        for (const std::string& message : r.messages) messages.Add(message);
        JsonValue row = JsonValue::Object();
        row.Set("station", rows[k].station)
            .Set("port", rows[k].port)
            .Set("file", rows[k].file)
            .Set("result", Result(r))
            .Set("exitStatus", r.status)
            .Set("seconds", r.ran ? JsonValue::Tenths(r.tenths) : JsonValue())
            .Set("verdict", FirstLine(r.verdict))
            .Set("verdictText", r.verdict)
            .Set("messages", std::move(messages));
        if (r.extraKey != nullptr) row.Set(r.extraKey, r.extra);
        loggers.Add(std::move(row));
    }
    return JsonValue::Object()
        .Set("command", action)
        .Set("loggers", std::move(loggers))
        .Set("exitStatus", status);
}

int RunFleet(const Arguments& args, CommandContext& context) {
    const std::string& action = args.positional[0];
    FleetSettings settings;
    if (action == "retrieve") {
        settings.action = Action::Retrieve;
    } else if (action == "send") {
        settings.action = Action::Send;
    } else if (action == "diff") {
        settings.action = Action::Diff;
    } else {
        throw UsageError("the action is retrieve, send or diff, not '" + action + "'");
    }
    // These options make sense only for send, and --keep-partial only for retrieve; any other
    // pairing is a usage error, not silently ignored.
    for (const char* option : {"backup", "no-verify", "changed-only", "set-system-time"}) {
        if (args.Has(option) && settings.action != Action::Send)
            throw UsageError(std::string("--") + option + " goes with fleet send");
    }
    if (args.Has("keep-partial") && settings.action != Action::Retrieve)
        throw UsageError("--keep-partial goes with fleet retrieve");
    settings.baud = BaudArgument(args);
    settings.force = context.force;
    settings.keepPartial = args.Has("keep-partial");
    settings.setSystemTime = args.Has("set-system-time");
    // Every logger of a fleet is backed up before it is sent to, and read back after.
    settings.checks.backup = true;
    if (args.Has("backup")) {
        settings.checks.backupFolder = args.values.at("backup");
        if (settings.checks.backupFolder.empty())
            throw UsageError("--backup takes the folder to save the backups in");
    }
    settings.checks.verify = !args.Has("no-verify");
    settings.checks.changedOnly = args.Has("changed-only");

    const std::vector<FleetRow> rows =
        ReadFleetList(args.Require("list"), settings.action == Action::Retrieve);
    // Without --jobs, every logger of the list talks at once.
    std::size_t jobs = rows.size();
    if (args.Has("jobs")) {
        const std::string& text = args.values.at("jobs");
        // Checking for digits first rejects signs and spaces; a number too large to parse also
        // fails. For example, --jobs 20 with 8 rows gives 8 jobs, and 0 is refused.
        const bool digits =
            !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        const std::optional<uint32_t> n = digits ? ParseDecimal<uint32_t>(text) : std::nullopt;
        if (!n || *n == 0)
            throw UsageError("--jobs takes a number of loggers from 1, not '" + text + "'");
        jobs = std::min<std::size_t>(jobs, *n);
    }

    const std::vector<RowReport> reports = RunRows(rows, settings, jobs, context.err);
    std::vector<int> statuses;
    for (const RowReport& r : reports) statuses.push_back(r.status);
    // One worst status stands for the whole fleet: in the table, in the JSON document and as the
    // exit status.
    const int status = WorstExitStatus(statuses);
    if (args.Has("json")) {
        WriteJsonDocument(context.out, FleetJson(action, rows, reports, status));
    } else {
        WriteTable(context.out, rows, reports);
    }
    return status;
}

}  // namespace

// Ranks each status by its place in the order below, lower being worse. For example,
// {ExitFindings, ExitNoResponse, ExitSuccess} gives ExitNoResponse (rank 8 against 12). An empty
// list or an all-success list gives ExitSuccess.
int WorstExitStatus(const std::vector<int>& statuses) {
    // Worst first: a run cut short, then what kept a logger from being worked on at all (a file
    // or folder, a worker), then the line (dead, taken, silent, garbled), then a logger that
    // answered but does not hold what it should, then a comparison that found differences.
    static const std::vector<int> order = {ExitStoppedInServiceMode,
                                           ExitHangUp,
                                           ExitTerminated,
                                           ExitInterrupted,
                                           ExitFailure,
                                           ExitNotStarted,
                                           ExitCommunicationError,
                                           ExitPortInUse,
                                           ExitNoResponse,
                                           ExitNoExpectedResponse,
                                           ExitCommandsNotAcknowledged,
                                           ExitSettingsDiffer,
                                           ExitFindings};
    int worst = ExitSuccess;
    std::size_t worstRank = order.size();
    for (const int status : statuses) {
        if (status == ExitSuccess) continue;
        const auto found = std::find(order.begin(), order.end(), status);
        // A status outside the order ranks just below an interrupt.
        const std::size_t rank =
            found == order.end() ? 1 : static_cast<std::size_t>(found - order.begin());
        if (rank < worstRank || (rank == worstRank && worst == ExitSuccess)) {
            worst = status;
            worstRank = rank;
        }
    }
    return worst;
}

// The command takes exactly one positional argument, the action, which RunFleet checks.
CommandTable FleetCommands() {
    return {
        {"fleet",
         "retrieve|send|diff --list FILE [--jobs N] [--baud RATE] [--backup DIR] [--no-verify] "
         "[--changed-only] [--set-system-time] [--keep-partial] [--force] [--json]",
         "retrieve, send or diff on every logger of a list at once, with a summary",
         {{'l', "list", "FILE",
           "the loggers: CSV rows station,port,file[,baud] (see the man page)"},
          {'j', "jobs", "N", "talk to at most N loggers at once (default: all)"},
          {'b', "baud", "RATE", "the PC's baud rate where a row gives none (default 115200)"},
          {'\0', "backup", "DIR",
           "send: save each logger's configuration in DIR first (default: the backup folder)"},
          {'\0', "no-verify", "", "send: do not read back and compare"},
          {'\0', "changed-only", "", "send: send only the lines that differ from the logger's"},
          {'\0', "set-system-time", "", "send: also set each logger's clock from this PC's"},
          {'\0', "keep-partial", "", "retrieve: save what was read also when a retrieval failed"},
          {'f', "force", "", "send files that have findings, and replace write-protected outputs"},
          JsonOption},
         1,
         1,
         RunFleet},
    };
}

}  // namespace brevant::cli
