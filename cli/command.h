// What every command of brevantsetup-cli shares: its entry in the command table, the options
// it takes, the parsed arguments it runs with and the exit statuses.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevant::cli {

constexpr const char* ProgramName = "brevantsetup-cli";

enum ExitStatus : int {
    ExitSuccess = 0,
    ExitFindings = 1,  // the command ran and found something to report (check, diff)
    ExitFailure = 2,   // bad usage, or a file or device that could not be used
};

// A wrong command line; the front end prints the message and the command's usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandOption {
    char shortName;         // '\0' when the option has only a long name
    std::string longName;   // the key its value is found under
    std::string valueName;  // empty for a flag that takes no value
    std::string help;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;  // by long name
    std::set<std::string> flags;                // by long name

    bool Has(const std::string& longName) const;
    // The value of an option the command cannot run without; throws UsageError when missing.
    const std::string& Require(const std::string& longName) const;
};

struct CommandContext {
    std::ostream& out;
    std::ostream& err;
    // The command's --force was given: a write-protected output is replaced, and send sends a
    // file with findings.
    bool force = false;
};

struct Command {
    std::string name;
    std::string synopsis;  // what follows the command name in its usage line
    std::string summary;
    std::vector<CommandOption> options;
    std::size_t minPositional = 0;
    std::size_t maxPositional = 0;  // SIZE_MAX: no limit
    std::function<int(const Arguments&, CommandContext&)> run;
};

using CommandTable = std::vector<Command>;

}  // namespace brevant::cli
