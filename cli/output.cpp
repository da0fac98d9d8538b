/*
 * Puts a command's setup file at its output, or checks beforehand that it could go there.
 * SaveOutput and CheckOutput both go through WriteProtectedRefusal, so --force is the only way
 * past a write-protected file. Both print the failure reason after the program name on context.err
 * and return ExitFailure. Standard output ("-") is never refused.
 */
#include "cli/output.h"

#include <ostream>

#include "base/filereplace.h"
#include "model/setupfile.h"

namespace brevant::cli {

const CommandOption ForceOption{'f', "force", "",
                                "replace an output file even when it is write-protected"};

std::string WriteProtectedRefusal(const std::string& path, const CommandContext& context) {
    if (context.force || !IsWriteProtected(path)) return "";
    return "cannot save '" + path + "': the file is write-protected; --force replaces it";
}

int SaveOutput(const ConfigurationModel& model, const std::string& output,
               CommandContext& context) {
    FileResult saved;
    if (output == "-") {
        // Without this flush, text still buffered in context.out could appear after the setup
        // file's bytes.
        context.out.flush();  // the setup file goes straight to the descriptor
        saved = WriteSetupFileToStandardOutput(model);
    } else if (std::string refusal = WriteProtectedRefusal(output, context); !refusal.empty()) {
        saved = FileResult::Failure(std::move(refusal));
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
    FileResult writable = CheckSetupFileWritable(output);
    // The refusal replaces the result only when the file is otherwise writable, so a path that
    // cannot be written at all keeps its own reason.
    if (std::string refusal = WriteProtectedRefusal(output, context); writable && !refusal.empty())
        writable = FileResult::Failure(std::move(refusal));
    if (!writable) {
        context.err << ProgramName << ": " << writable.message << "\n";
        return ExitFailure;
    }
    return ExitSuccess;
}

}  // namespace brevant::cli
