#include "cli/output.h"

#include <ostream>

#include "model/setupfile.h"

namespace brevant::cli {

int SaveOutput(const ConfigurationModel& model, const std::string& output,
               CommandContext& context) {
    FileResult saved;
    if (output == "-") {
        context.out.flush();  // the setup file goes straight to the descriptor
        saved = WriteSetupFileToStandardOutput(model);
    } else {
        saved = SaveSetupFile(model, output);
    }
    if (!saved) {
        context.err << ProgramName << ": " << saved.message << "\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

int CheckOutput(const std::string& output, CommandContext& context) {
    if (output == "-") return ExitSuccess;
    if (const FileResult writable = CheckSetupFileWritable(output); !writable) {
        context.err << ProgramName << ": " << writable.message << "\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

}  // namespace brevant::cli
