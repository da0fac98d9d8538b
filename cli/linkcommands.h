// The commands that talk to a logger: ports, retrieve, send, reset-defaults and diff; and the
// steps of retrieve and diff that a fleet's rows take as well.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/operationrun.h"
#include "model/compare.h"
#include "model/configurationmodel.h"

namespace brevant::cli {

// "--traffic FILE" and what it does: the command runs with every byte sent to and received
// from the logger written to FILE, a new file private to the user. The file is opened first,
// so a path that cannot be written, that is no regular file, that names another file of the
// command or that is write-protected (without --force) ends the command with ExitFailure
// before the logger is touched. For every link command.
extern const CommandOption TrafficOption;

CommandTable LinkCommands();

// What a link failure or a stop says, for a retrieval; "" when the messages say it (an
// operation that could not start).
std::string LinkVerdict(const OperationOutcome& outcome);

// Reads the logger's configuration over model's PC COM settings and saves it as file, which is
// checked before the logger is touched; with keepPartial, what arrived before a failure is
// saved too. verdict: where it was saved, or why not. ExitFailure for a file that cannot be
// written, else the operation's status.
int RetrieveToFile(const std::string& file, bool keepPartial, ConfigurationModel& model,
                   const OperationSeat& seat, CommandContext& context, std::string& verdict);

// Opens a setup file as the desktop does, on top of a new document's configuration; false,
// with the reason on context.err, when it cannot be read or sets no setting.
bool OpenToCompare(const std::string& file, ConfigurationModel& model, CommandContext& context);

// Compares file (left, opened first) with what the logger holds (read into logger over its PC
// COM settings): ExitSuccess with the differences, ExitFailure for a file that cannot be
// compared, else the retrieval's status with its verdict (LinkVerdict).
int CompareWithLogger(const std::string& file, ConfigurationModel& logger,
                      const OperationSeat& seat, CommandContext& context,
                      std::vector<SettingDifference>& differences, std::string& verdict);

}  // namespace brevant::cli
