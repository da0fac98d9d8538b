/*
 * Parses a command's arguments against its option table. ParseArguments walks the arguments once,
 * finds each option by its long or short form, and hands it to Store, which files it under the
 * option's long name as a flag or a value. An unknown option, a repeated option or a value that is
 * missing or not wanted ends parsing with UsageError. Has and Require then read the result by long
 * name.
 */
#include "cli/options.h"

namespace brevant::cli {

namespace {

const CommandOption* FindShort(const std::vector<CommandOption>& options, char name) {
    for (const CommandOption& o : options) {
        // An option whose shortName is '\0' has no short form, so it never matches.
        if (o.shortName != '\0' && o.shortName == name) return &o;
    }
    return nullptr;
}

const CommandOption* FindLong(const std::vector<CommandOption>& options, const std::string& name) {
    for (const CommandOption& o : options) {
        if (o.longName == name) return &o;
    }
    return nullptr;
}

void Store(Arguments& parsed, const CommandOption& option, const std::string& shown,
           const std::string* value) {
    if (option.valueName.empty()) {
        if (value != nullptr) throw UsageError("option '" + shown + "' takes no value");
        // Keyed by long name, so "-x" followed by its long form also counts as given twice.
        if (!parsed.flags.insert(option.longName).second) {
            throw UsageError("option '" + shown + "' given twice");
        }
        return;
    }
    if (value == nullptr) throw UsageError("option '" + shown + "' needs a value");
    if (!parsed.values.emplace(option.longName, *value).second) {
        throw UsageError("option '" + shown + "' given twice");
    }
}

}  // namespace

bool Arguments::Has(const std::string& longName) const {
    // A flag or a valued option both count as present.
    return flags.count(longName) != 0 || values.count(longName) != 0;
}

const std::string& Arguments::Require(const std::string& longName) const {
    const auto found = values.find(longName);
    // Only valued options are looked up here; a flag never satisfies Require.
    if (found == values.end()) throw UsageError("option '--" + longName + "' is required");
    return found->second;
}

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<CommandOption>& options) {
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-", an empty argument and everything after "--" are positional.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            parsed.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // The next argument is taken as a value even when it starts with '-', so "-o -" works.
        const auto nextValue = [&]() -> const std::string* {
            return i + 1 < args.size() ? &args[++i] : nullptr;
        };
        if (arg.compare(0, 2, "--") == 0) {
            const std::size_t equals = arg.find('=');
            const std::string name =
                arg.substr(2, equals == std::string::npos ? equals : equals - 2);
            const CommandOption* option = FindLong(options, name);
            if (option == nullptr) throw UsageError("unknown option '--" + name + "'");
            if (equals != std::string::npos) {
                const std::string value = arg.substr(equals + 1);
                Store(parsed, *option, "--" + name, &value);
            } else {
                // A valueless long option never consumes the next argument; with no next argument
                // a valued one gets null and "needs a value".
                Store(parsed, *option, "--" + name,
                      option->valueName.empty() ? nullptr : nextValue());
            }
            continue;
        }
        const CommandOption* option = FindShort(options, arg[1]);
        const std::string shown = arg.substr(0, 2);
        if (option == nullptr) throw UsageError("unknown option '" + shown + "'");
        if (option->valueName.empty()) {
            // Short flags cannot be bundled: "-ab" for flag a is rejected.
            if (arg.size() > 2) throw UsageError("option '" + shown + "' takes no value");
            Store(parsed, *option, shown, nullptr);
        } else if (arg.size() > 2) {
            // An attached value, as in "-ofile".
            const std::string value = arg.substr(2);
            Store(parsed, *option, shown, &value);
        } else {
            Store(parsed, *option, shown, nextValue());
        }
    }
    return parsed;
}

}  // namespace brevant::cli
