#include "cli/filecommands.h"

#include "cli/jsonreports.h"
#include "cli/output.h"

#include <cstdint>
#include <iostream>

#include "document/filesend.h"
#include "document/talmarsetupdoc.h"
#include "model/configurationmodel.h"
#include "model/sensorlibrary.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

const CommandOption OutputOption{'o', "output", "FILE",
                                 "write the setup file to FILE (\"-\": standard output)"};

// The document the desktop runs New, Open and Save on, without the port probe.
struct CommandLineDocument : CTalmarSetupDoc {
    CommandLineDocument() {
        SetProbesPorts(false);
        OnNewDocument();
    }
};

// Which sensor catalogue a new document read, where the forms' SENSOR lists come from.
void SayCatalogue(const CTalmarSetupDoc& document, CommandContext& context) {
    const std::string& catalogue = document.SensorCatalogue();
    if (!catalogue.empty()) {
        const int count = NamedSensorCount(document.Model());
        context.err << ProgramName << ": sensor catalogue " << catalogue << " (" << count
                    << (count == 1 ? " sensor)\n" : " sensors)\n");
        return;
    }
    context.err << ProgramName << ": no sensor catalogue found; looked for";
    const char* separator = " ";
    for (const std::string& candidate : SensorCatalogueCandidates()) {
        context.err << separator << candidate;
        separator = ", ";
    }
    context.err << "\n";
}

int RunNew(const Arguments& args, CommandContext& context) {
    const std::string& output = args.Require("output");
    CommandLineDocument document;
    if (args.Has("verbose")) SayCatalogue(document, context);
    return SaveOutput(document.Model(), output, context);
}

int RunLoad(const Arguments& args, CommandContext& context) {
    const std::string& output = args.Require("output");
    CommandLineDocument document;
    // Each file is laid over what the ones before it left, as File Open does in the desktop.
    // A file with findings would come out as a clean-looking file of defaults or of values
    // other than its own (a PIN blanked, "6O" as 6), which check then passes and send sends:
    // like send, load takes such a file only with --force, and lists the findings either way.
    bool refused = false;
    for (const std::string& file : args.positional) {
        SetupFileReport report;
        if (FileResult opened = document.OnOpenDocument(file, report); !opened) {
            context.err << ProgramName << ": " << opened.message << "\n";
            return ExitFailure;
        }
        for (const SetupFileFinding& finding : report.findings)
            context.err << FindingText(file, finding) << "\n";
        // The rule a send follows, but a file that sets nothing only leaves the document as
        // it was: --force loads it too.
        const FileSend rule = FileSendRule(report, context.force);
        if (rule == FileSend::NeedsConsent || (rule == FileSend::NeverSent && !context.force)) {
            context.err << ProgramName << ": '" << file
                        << "' is not what this program writes; the lines above are not read as "
                           "written (--force loads it anyway)\n";
            refused = true;
        }
    }
    if (refused) {
        context.err << ProgramName << ": nothing was written\n";
        return ExitFailure;
    }
    return SaveOutput(document.Model(), output, context);
}

int RunCheck(const Arguments& args, CommandContext& context) {
    const std::string& file = args.positional.front();
    CommandLineDocument document;
    SetupFileReport report;
    if (FileResult opened = document.OnOpenDocument(file, report); !opened) {
        context.err << ProgramName << ": " << opened.message << "\n";
        return ExitFailure;
    }
    if (args.Has("json")) {
        WriteJsonDocument(context.out, FindingsJson(file, report));
    } else {
        for (const SetupFileFinding& finding : report.findings)
            context.out << FindingText(file, finding) << "\n";
    }
    return report.findings.empty() ? ExitSuccess : ExitFindings;
}

}  // namespace

CommandTable FileCommands() {
    return {
        Command{"new",
                "[-v] -o FILE [--force]",
                "write a new document's configuration as a setup file",
                {OutputOption,
                 ForceOption,
                 {'v', "verbose", "", "say which sensor catalogue was read"}},
                0,
                0,
                RunNew},
        Command{"load",
                "FILE... -o OUT [--force]",
                "open setup files in turn on top of a new document and save the result; a "
                "file with findings (see 'check') only with --force",
                {OutputOption, ForceOption},
                1,
                SIZE_MAX,
                RunLoad},
        Command{"check",
                "FILE [--json]",
                "list every line of a setup file that is not read as written",
                {JsonOption},
                1,
                1,
                RunCheck},
    };
}

}  // namespace brevant::cli
