// brevantsetup-cli with the protocol's waits at a tenth and reads that give up after 10 ms,
// as the core's own tests run their operations; everything else is the program as shipped.
#include "cli/operationrun.h"
#include "cli/program.h"

int main(int argc, char** argv) {
    brevant::cli::SetLineTiming(brevant::LinkTiming::Compressed());
    return brevant::cli::RunProgram(argc, argv);
}
