// The commands that talk to a logger: ports, retrieve, send and reset-defaults.
#pragma once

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
    ExitInterrupted = 130,            // stopped by Ctrl+C, as shells report an interrupted program
};

CommandTable LinkCommands();

}  // namespace brevant::cli
