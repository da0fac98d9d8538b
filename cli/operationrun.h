// How the command line runs an operation with a logger: on a runner with a line of its own, a
// single command's as each row's of a fleet, its message boxes as lines on standard error and
// Ctrl+C, kill and a closed terminal stopping it the way the desktop's stop does.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <ostream>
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

// The exit status that tells a script how an operation ended (ExitSuccess, a LinkExitStatus).
// A stop is reported as the signal that asked for it (ExitInterrupted when none did).
int ExitStatusOf(const OperationOutcome& outcome);

// A message box of an operation as standard error shows it: "CAPTION: TEXT", a list of
// commands (each ended by CR) one a line beneath the caption; ends with a line break.
std::string ConsoleBoxText(const std::string& caption, const std::string& text);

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

// Where a command's operations run: a runner on a line of its own, the signals that stop it,
// and what the user sees meanwhile.
struct OperationSeat {
    OperationRunner& runner;
    // A fleet's, which stop every row at once; null: the signals stop this runner while each of
    // its operations runs, and end the program as usual in between.
    const InterruptStops* interrupt = nullptr;
    // A progress bar on standard error, when that is a terminal: a single command's.
    bool drawsProgress = false;
};

// The protocol's timing on every line the program opens: the logger's own. The command line's
// tests run a build of the program that compresses it before the first line opens.
void SetLineTiming(const LinkTiming& timing);
LinkTiming LineTiming();

// A single command's line to its logger and the runner on it: a fleet of one.
struct OwnLine {
    OperationLine line;
    OperationRunner runner{line, LineTiming()};
};

using StartOn = std::function<StartResult(OperationRunner&, OperationFrontEnd&)>;

// Starts an operation on the seat's runner, waits for its end and lays its result over model
// as the desktop's document does. Its message boxes, a stop and a link failure's cause go to
// err as lines. Returns ExitStatusOf the outcome, or ExitNotStarted.
int RunOperation(const OperationSeat& seat, const StartOn& start, ConfigurationModel& model,
                 std::ostream& err, OperationOutcome& outcome);

}  // namespace brevant::cli
