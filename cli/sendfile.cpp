/*
 * Sends a setup file to a logger in stages. ReadFileToSend reads and judges the file, and
 * RawTcpRateChangeRefusal blocks a Serial2 change that the PC could not follow over raw TCP.
 * SendFile then runs the checked upload and turns its OperationOutcome into a SendResult. A
 * refusal before the operation leaves `ran` false and the status at ExitFailure. ServiceModeAdvice
 * uses ShellWord to build a command that a POSIX shell reads back exactly, to put right a send
 * that stopped partway.
 */
#include "cli/sendfile.h"

#include <cstdint>
#include <optional>

#include "base/comport.h"
#include "base/numbers.h"
#include "cli/jsonreports.h"
#include "document/filesend.h"
#include "link/portmap.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

// A word as a POSIX shell reads it back: as it stands when it holds nothing the shell
// interprets, else in single quotes.
std::string ShellWord(const std::string& word) {
    // An empty word is never plain, so it is quoted as '' and stays one argument.
    const bool plain = !word.empty() && word.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789_./:=@%+,-") == std::string::npos;
    if (plain) return word;
    std::string quoted = "'";
    // A single quote closes the quoting, adds an escaped quote and reopens, so it's becomes
    // 'it'\''s'.
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

// The file is read as the desktop opens one on top of a new document, and its findings are
// listed first either way.
int ReadFileToSend(const std::string& file, ConfigurationModel& model, CommandContext& context) {
    SetupFileReport report;
    if (const FileResult opened = ReadSetupFile(model, file, report); !opened) {
        context.err << ProgramName << ": " << opened.message << "\n";
        return ExitFailure;
    }
    for (const SetupFileFinding& finding : report.findings)
        context.err << FindingText(file, finding) << "\n";
    // A file that sets nothing is NeverSent even with --force; a file with findings is
    // NeedsConsent unless --force was given.
    const FileSend rule = FileSendRule(report, context.force);
    if (rule == FileSend::SendAsIs) return ExitSuccess;
    context.err << ProgramName << ": nothing was sent: '" << file << "' " << FileSendReason(rule)
                << (rule == FileSend::NeedsConsent ? " (--force sends it anyway)" : "") << "\n";
    return ExitFailure;
}

std::string RawTcpRateChangeRefusal(const ConfigurationModel& model) {
    // Only a COMn name can map to a device path, so any other port name gets no refusal.
    const std::optional<int> number = ParseComPortName(model.PcCom.Port);
    if (!number) return "";
    const std::optional<NetworkAddress> address = ParseNetworkAddress(PortDevicePath(*number));
    // Only raw TCP is refused; over rfc2217 the device server follows the rate change.
    if (!address || address->kind != NetworkAddress::Kind::RawTcp) return "";
    const std::string& serial2 = model.System.Serial2;
    const std::string& line = model.PcCom.BaudRate;
    const std::optional<uint32_t> to = ParseDecimal<uint32_t>(serial2);
    const std::optional<uint32_t> at = ParseDecimal<uint32_t>(line);
    // The rates are compared as numbers when both parse, and otherwise as text, so two identical
    // strings never cause a refusal.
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

std::string ServiceModeAdvice(const OperationOutcome& outcome, const std::string& file,
                              const std::string& port, const std::string& baud) {
    const SendCheckResult* checks = outcome.checks.get();
    std::string text;
    if (checks != nullptr) {
        // One line gives "1 configuration line was"; three give "3 configuration lines were".
        text += std::to_string(checks->linesSent) +
                (checks->linesSent == 1 ? " configuration line was" : " configuration lines were") +
                " sent before the stop.\n";
    }
    text += std::string(StillInServiceModeMessage) + "\n";
    // The --baud option is left out when no rate was given, so the pasted command uses the default
    // again; the surrounding spaces join it to "send" and to the file.
    const std::string portWords =
        " --port " + ShellWord(port) + (baud.empty() ? "" : " --baud " + ShellWord(baud)) + " ";
    // The backup is preferred because it restores the configuration from before the send and
    // leaves the logger measuring; without one, the file is sent again.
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

SendResult SendFile(const SendRequest& request, ConfigurationModel& model,
                    const OperationSeat& seat, CommandContext& context) {
    SendResult result;
    // ReadFileToSend has already printed the reason, and the result stays at ran false and
    // ExitFailure.
    if (ReadFileToSend(request.file, model, context) != ExitSuccess) return result;
    if (const std::string refusal = RawTcpRateChangeRefusal(model);
        !refusal.empty() && !context.force) {
        context.err << ProgramName << ": nothing was sent: " << refusal << "\n";
        return result;
    }
    // The request's choice is set after the file is read, so it overrides whatever the file put
    // into SetSystemTime.
    model.PcCom.SetSystemTime = request.setSystemTime ? 1 : 0;
    // The JSON names the port the model sends over; request.port, as the user typed it, goes only
    // into the advice.
    const std::string port = model.PcCom.Port;
    OperationOutcome outcome;
    // Also a send without checks runs as one, so that its verdict can say what it sent.
    result.status = RunOperation(
        seat,
        [&](OperationRunner& runner, OperationFrontEnd& frontEnd) {
            return runner.StartCheckedUpload(model, request.checks, frontEnd);
        },
        model, context.err, outcome);
    // The operation did not start, so ran stays false and nothing else is set.
    if (result.status == ExitNotStarted) return result;
    // A script gets the verdict of every send that ran, also one without checks or stopped.
    result.ran = true;
    result.json = SendJson(request.file, port, outcome);
    result.verdict = SendVerdict(outcome);
    if (outcome.LeftInServiceMode())
        result.advice = ServiceModeAdvice(outcome, request.file, request.port, request.baud);
    // A stopped send, or one without checks, keeps the operation's status, and told stays false.
    if (outcome.stopped || !outcome.checks) return result;
    const SendCheckResult& checks = *outcome.checks;
    result.told = true;
    result.backupPath = checks.backupPath;
    result.backupFailure = checks.backupFailure;
    // A failed link or unacknowledged commands explain the differences; their status comes first.
    if (result.status != ExitSuccess) return result;
    // A failed backup outranks differences, since nothing was sent after it; only a clean send
    // with differences read back gets ExitSettingsDiffer.
    if (!checks.backupFailure.empty()) {
        result.status = ExitFailure;
    } else if (!checks.differences.empty()) {
        result.status = ExitSettingsDiffer;
    }
    return result;
}

}  // namespace brevant::cli
