// brevantsetup-cli: the setup-file and logger commands of BrevantSetup without a desktop.
#pragma once

namespace brevant::cli {

// The whole program: the command named by argv[1] run with the rest, its exit status returned.
int RunProgram(int argc, char** argv);

}  // namespace brevant::cli
