/*
 * The command-line entry point. RunProgram hardens the process, and Main then picks a command by
 * its first argument from the table that AllCommands builds. RunCommand parses the remaining
 * arguments against that command's options plus --help. A UsageError from parsing, from the
 * positional count or from the command itself is caught in RunCommand and answered with the
 * command's usage and ExitFailure. Any other std::exception reaches RunProgram, which prints only
 * its message.
 */
#include "cli/program.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/filecommands.h"
#include "cli/fleet.h"
#include "cli/linkcommands.h"
#include "cli/options.h"
#include "cli/reportcommand.h"

namespace brevant::cli {

namespace {

const CommandOption HelpOption{'h', "help", "", "show this help"};

// Every command of the front end; each area adds its table here.
CommandTable AllCommands() {
    // The order of the areas is the order of the usage listing, and FindCommand returns the first
    // match for a name.
    CommandTable commands = FileCommands();
    const CommandTable report = ReportCommands();
    commands.insert(commands.end(), report.begin(), report.end());
    const CommandTable link = LinkCommands();
    commands.insert(commands.end(), link.begin(), link.end());
    const CommandTable fleet = FleetCommands();
    commands.insert(commands.end(), fleet.begin(), fleet.end());
    return commands;
}

void PrintUsage(std::ostream& os, const CommandTable& commands) {
    os << "Usage: " << ProgramName << " COMMAND [ARGUMENTS]\n"
       << "       " << ProgramName << " COMMAND --help\n\nCommands:\n";
    for (const Command& c : commands) {
        const std::string line = c.name + " " + c.synopsis;
        // The summary starts at column 26 (two spaces plus 24); a 10-character line gets 14
        // spaces, and a line of 24 or more characters gets just one.
        os << "  " << line << std::string(line.size() < 24 ? 24 - line.size() : 1, ' ') << c.summary
           << "\n";
    }
    os << "\nExit status: 0 done, 1 check or diff has findings, 2 error or bad usage,\n"
          "3 no response from the logger, 4 no expected response, 5 port used by another\n"
          "application, 6 communication error, 7 commands the logger did not acknowledge,\n"
          "8 the operation could not be started, 9 send read back a setting that\n"
          "differs from the one sent, 10 send was stopped while its lines went out (the\n"
          "logger is in service mode and not measuring; the command to restore it is\n"
          "printed), 129, 130, 143 stopped by a closed terminal, Ctrl+C or kill (the\n"
          "logger left service mode). fleet exits with the worst of its loggers'\n"
          "statuses (the order is in the man page, FLEET).\n";
}

void PrintCommandUsage(std::ostream& os, const Command& c) {
    os << "Usage: " << ProgramName << " " << c.name << " " << c.synopsis << "\n"
       << c.summary << "\n\nOptions:\n";
    std::vector<CommandOption> options = c.options;
    options.push_back(HelpOption);
    for (const CommandOption& o : options) {
        // Without a short name, four spaces take the place of "-x, " so that the long names line
        // up.
        std::string names = o.shortName != '\0' ? std::string("-") + o.shortName + ", " : "    ";
        names += "--" + o.longName + (o.valueName.empty() ? "" : " " + o.valueName);
        os << "  " << names << std::string(names.size() < 24 ? 24 - names.size() : 1, ' ') << o.help
           << "\n";
    }
}

const Command* FindCommand(const CommandTable& commands, const std::string& name) {
    for (const Command& c : commands) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
    std::vector<CommandOption> options = command.options;
    // HelpOption is added to a copy, so every command accepts --help without the command table
    // holding it.
    options.push_back(HelpOption);
    Arguments parsed;
    try {
        parsed = ParseArguments(args, options);
        // Help is answered before the positional count is checked, so "report --help" works
        // without a FILE.
        if (parsed.Has("help")) {
            PrintCommandUsage(std::cout, command);
            return ExitSuccess;
        }
        const std::size_t count = parsed.positional.size();
        if (count < command.minPositional) throw UsageError("missing argument");
        if (count > command.maxPositional) {
            // This is the first surplus argument: with maxPositional 1 and two given, the second
            // one is named.
            throw UsageError("unexpected argument '" + parsed.positional[command.maxPositional] +
                             "'");
        }
        // Has("force") can be true only for commands that list ForceOption, because ParseArguments
        // refuses unknown options.
        CommandContext context{std::cout, std::cerr, parsed.Has("force")};
        return command.run(parsed, context);
    } catch (const UsageError& e) {
        std::cerr << ProgramName << " " << command.name << ": " << e.what() << "\n";
        PrintCommandUsage(std::cerr, command);
        return ExitFailure;
    }
}

int Main(const std::vector<std::string>& args) {
    const CommandTable commands = AllCommands();
    if (args.empty()) {
        PrintUsage(std::cerr, commands);
        return ExitFailure;
    }
    // Help as a word is recognised only in the first position; "report help" passes "help" on as
    // an argument.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(std::cout, commands);
        return ExitSuccess;
    }
    const Command* command = FindCommand(commands, args[0]);
    if (command == nullptr) {
        std::cerr << ProgramName << ": unknown command '" << args[0] << "'\n";
        PrintUsage(std::cerr, commands);
        return ExitFailure;
    }
    // The command name is dropped so that ParseArguments sees only the command's own arguments.
    return RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace

int RunProgram(int argc, char** argv) {
    // Nearly every command holds the logger's PIN and passwords (from a setup file or the
    // logger): as a password manager does, the process makes no core dump and cannot be read
    // by other processes of the user (ptrace, /proc/PID/mem).
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    try {
        // argv[0] is skipped, so args[0] in Main is the command name.
        return Main(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << ProgramName << ": " << e.what() << "\n";
        return ExitFailure;
    }
}

}  // namespace brevant::cli
