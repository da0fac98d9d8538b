// brevantsetup-cli: the setup-file and logger commands of BrevantSetup without a desktop.
#include "cli/program.h"

int main(int argc, char** argv) {
    return brevant::cli::RunProgram(argc, argv);
}
