// Sending a setup file to a logger, as the send command and each row of a fleet send do: the
// file read and judged, the send with its checks, and what came of it.
#pragma once

#include <string>

#include "cli/command.h"
#include "cli/json.h"
#include "cli/operationrun.h"
#include "link/checkedsend.h"
#include "model/configurationmodel.h"

namespace brevant::cli {

// Reads the setup file to send into model, listing its findings on context.err: ExitSuccess,
// or ExitFailure (with the reason) for a file that cannot be read, sets nothing, or has
// findings without --force.
int ReadFileToSend(const std::string& file, ConfigurationModel& model, CommandContext& context);

// Why a send of model must not go out as it stands, "" when it may: over raw TCP (tcp://) the
// device server, not the PC, sets the line's rate, so a Serial2 other than the line's rate
// would switch the logger to a rate the PC cannot follow. --force sends it all the same.
std::string RawTcpRateChangeRefusal(const ConfigurationModel& model);

// What a send stopped with the logger in service mode (OperationOutcome::LeftInServiceMode)
// says beneath its stop: how far it got, that the logger does not measure, and the command
// that puts it right: the backup taken before the send, or else the file again.
std::string ServiceModeAdvice(const OperationOutcome& outcome, const std::string& file,
                              const std::string& port, const std::string& baud = "");

struct SendRequest {
    std::string file;
    std::string port;  // as the user named it, for the command that puts a stopped send right
    std::string baud;  // as the user gave it, "" for the default
    SendChecks checks;
    bool setSystemTime = false;
};

// What came of a send.
struct SendResult {
    int status = ExitFailure;
    // The send started: the file was taken and the operation ran. Otherwise the reason is on
    // standard error and nothing below is set.
    bool ran = false;
    JsonValue json;       // the send's document (--json)
    std::string verdict;  // what the logger holds now, or why not; the first line says it
    // For a send stopped with the logger in service mode: what to do (ServiceModeAdvice).
    std::string advice;
    // The send was not stopped and says what it did: the backup it took ("" for none) or why
    // the backup failed, and then nothing was sent.
    bool told = false;
    std::string backupPath;
    std::string backupFailure;
};

// Reads request.file on top of model (a new document's with the PC COM settings to send
// over), refuses it as ReadFileToSend and RawTcpRateChangeRefusal do, then sends it with its
// checks on the seat; the operation's messages go to context.err. The status is the
// operation's, else ExitFailure for a failed backup and ExitSettingsDiffer for a setting that
// was read back other than sent.
SendResult SendFile(const SendRequest& request, ConfigurationModel& model,
                    const OperationSeat& seat, CommandContext& context);

}  // namespace brevant::cli
