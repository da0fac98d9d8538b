// Feeds arbitrary command lines to the option parser with the option table of one of
// brevantsetup-cli's commands (--help added, as the front end adds it), checking what must hold
// for any arguments: a wrong command line is a UsageError with a message, never another
// exception; values and flags go only to options of their kind; positional arguments keep their
// order; and the parsed result, written out again as a plain command line, parses the same.
//
// Input: byte 0 picks the command; the rest are its arguments, separated by zero bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/filecommands.h"
#include "cli/linkcommands.h"
#include "cli/options.h"

namespace {

using namespace brevant::cli;

const CommandOption* FindOption(const std::vector<CommandOption>& options,
                                const std::string& longName) {
    for (const CommandOption& option : options) {
        if (option.longName == longName) return &option;
    }
    return nullptr;
}

std::vector<std::string> Written(const Arguments& parsed) {
    std::vector<std::string> args;
    for (const std::string& flag : parsed.flags) args.push_back("--" + flag);
    for (const auto& [name, value] : parsed.values) args.push_back("--" + name + "=" + value);
    args.emplace_back("--");
    args.insert(args.end(), parsed.positional.begin(), parsed.positional.end());
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<std::vector<CommandOption>> tables = [] {
        CommandTable commands = FileCommands();
        const CommandTable link = LinkCommands();
        commands.insert(commands.end(), link.begin(), link.end());
        std::vector<std::vector<CommandOption>> options;
        for (const Command& command : commands) {
            options.push_back(command.options);
            options.back().push_back({'h', "help", "", "show this help"});
        }
        return options;
    }();
    if (size == 0) return 0;
    const std::vector<CommandOption>& options = tables[data[0] % tables.size()];
    std::vector<std::string> args;
    if (size > 1) {
        const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        for (std::size_t at = 0;;) {
            const std::size_t zero = text.find('\0', at);
            args.push_back(text.substr(at, zero - at));
            if (zero == std::string::npos) break;
            at = zero + 1;
        }
    }

    Arguments parsed;
    try {
        parsed = ParseArguments(args, options);
    } catch (const UsageError& error) {
        if (std::string(error.what()).empty()) std::abort();
        return 0;
    }

    for (const std::string& flag : parsed.flags) {
        const CommandOption* option = FindOption(options, flag);
        if (option == nullptr || !option->valueName.empty()) std::abort();
    }
    for (const auto& entry : parsed.values) {
        const CommandOption* option = FindOption(options, entry.first);
        if (option == nullptr || option->valueName.empty()) std::abort();
    }
    std::size_t next = 0;  // the positional arguments are a subsequence of the arguments
    for (const std::string& arg : args) {
        if (next < parsed.positional.size() && arg == parsed.positional[next]) ++next;
    }
    if (next != parsed.positional.size()) std::abort();
    if (parsed.positional.size() + parsed.values.size() + parsed.flags.size() > args.size())
        std::abort();

    const Arguments again = ParseArguments(Written(parsed), options);
    if (again.positional != parsed.positional || again.values != parsed.values ||
        again.flags != parsed.flags)
        std::abort();
    return 0;
}
