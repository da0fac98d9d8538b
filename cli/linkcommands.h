// The commands that talk to a logger: ports, retrieve, send and reset-defaults.
#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "link/operationrunner.h"
#include "link/operations.h"

namespace brevant::cli {

// Exit statuses of the link commands, one for each way an operation can fail.
enum LinkExitStatus : int {
    ExitNoResponse = 3,  // "No Response from Datalogger"
    ExitNoExpectedResponse = 4,
    ExitPortInUse = 5,                // "COM port used by another application"
    ExitCommunicationError = 6,       // "Communication Error. Check PC baud rate setting, please."
    ExitCommandsNotAcknowledged = 7,  // the upload ran, some commands got no OK
    ExitNotStarted = 8,               // the operation's worker could not be started
    ExitSettingsDiffer = 9,           // send --verify read back a setting that differs
    // send stopped while its lines went out: the logger is in service mode, not measuring
    ExitStoppedInServiceMode = 10,
    // stopped by a signal, as shells report a program it ended: 128 + the signal's number
    ExitHangUp = 129,       // SIGHUP: the terminal was closed
    ExitInterrupted = 130,  // SIGINT: Ctrl+C
    ExitTerminated = 143,   // SIGTERM: a plain kill
};

// "--traffic FILE" and what it does: the command runs with every byte sent to and received
// from the logger written to FILE, a new file private to the user. The file is opened first,
// so a path that cannot be written, that is no regular file, that names another file of the
// command or that is write-protected (without --force) ends the command with ExitFailure
// before the logger is touched. For every link command.
extern const CommandOption TrafficOption;
std::function<int(const Arguments&, CommandContext&)> LogsTraffic(
    std::function<int(const Arguments&, CommandContext&)> run);

CommandTable LinkCommands();

// The exit status that tells a script how an operation ended (ExitSuccess, a LinkExitStatus).
// A stop is reported as the signal that asked for it (ExitInterrupted when none did).
int ExitStatusOf(const OperationOutcome& outcome);

// What a send stopped with the logger in service mode (OperationOutcome::LeftInServiceMode)
// says beneath its stop: how far it got, that the logger does not measure, and the command
// that puts it right: the backup taken before the send, or else the file again.
std::string ServiceModeAdvice(const OperationOutcome& outcome, const std::string& file,
                              const std::string& port, const std::string& baud = "");
// A message box of an operation as standard error shows it: "CAPTION: TEXT", a list of
// commands (each ended by CR) one a line beneath the caption; ends with a line break.
std::string ConsoleBoxText(const std::string& caption, const std::string& text);

// Reads the setup file to send into model, listing its findings on context.err: ExitSuccess,
// or ExitFailure (with the reason) for a file that cannot be read, sets nothing, or has
// findings without --force.
int ReadFileToSend(const std::string& file, ConfigurationModel& model, CommandContext& context);

// Why a send of model must not go out as it stands, "" when it may: over raw TCP (tcp://) the
// device server, not the PC, sets the line's rate, so a Serial2 other than the line's rate
// would switch the logger to a rate the PC cannot follow. --force sends it all the same.
std::string RawTcpRateChangeRefusal(const ConfigurationModel& model);

// Opens a setup file as the desktop does, on top of a new document's configuration; false,
// with the reason on context.err, when it cannot be read.
bool OpenToCompare(const std::string& file, ConfigurationModel& model, CommandContext& context);

// While it lives, Ctrl+C (SIGINT), a plain kill (SIGTERM) and a closed terminal (SIGHUP) stop
// the operations of these runners the way the desktop's stop does, with their ports closed and
// the logger out of service mode, instead of ending the program half-way through a command.
// One at a time.
class InterruptStops {
public:
    explicit InterruptStops(std::vector<OperationRunner*> runners);
    ~InterruptStops();
    InterruptStops(const InterruptStops&) = delete;
    InterruptStops& operator=(const InterruptStops&) = delete;

    // Whether such a signal came since this began.
    bool Interrupted() const;

private:
    std::vector<OperationRunner*> runners_;
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
    struct sigaction previousHup_ {};
};

}  // namespace brevant::cli
