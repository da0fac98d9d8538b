// The one command-line parser that every command uses.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"

namespace brevant::cli {

// Options may stand before, between or after the positional arguments. A value follows its
// option ("-o FILE", "-oFILE", "--output FILE", "--output=FILE"); "--" ends the options and a
// lone "-" is an ordinary argument. Throws UsageError for an unknown option, a missing value,
// a value given to a flag or an option given twice.
Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<CommandOption>& options);

}  // namespace brevant::cli
