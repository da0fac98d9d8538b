// The commands that talk to a logger: ports, retrieve, send and reset-defaults.
#pragma once

#include <functional>

#include "cli/command.h"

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
    ExitInterrupted = 130,            // stopped by Ctrl+C, as shells report an interrupted program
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

}  // namespace brevant::cli
