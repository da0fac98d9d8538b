#include "cli/reportcommand.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "base/filereplace.h"
#include "cli/output.h"
#include "cli/sheetpdf.h"
#include "document/talmarsetupdoc.h"
#include "model/configsheet.h"
#include "model/setupfile.h"

namespace brevant::cli {

namespace {

enum class SheetFormat { Html, Pdf };

bool EndsWith(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    return std::equal(ending.rbegin(), ending.rend(), text.rbegin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

// The format from the output's name: what a user opening the file expects to find in it.
SheetFormat FormatOf(const std::string& output) {
    if (output == "-" || EndsWith(output, ".html") || EndsWith(output, ".htm"))
        return SheetFormat::Html;
    if (EndsWith(output, ".pdf")) return SheetFormat::Pdf;
    throw UsageError("cannot tell which format to write '" + output +
                     "' in: name it .html or .pdf, or - for HTML on standard output");
}

bool SameExistingFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

int Fail(CommandContext& context, const std::string& why) {
    context.err << ProgramName << ": " << why << "\n";
    return ExitFailure;
}

int RunReport(const Arguments& args, CommandContext& context) {
    const std::string& file = args.positional.front();
    const std::string& output = args.Require("output");
    const SheetFormat format = FormatOf(output);
    if (format == SheetFormat::Pdf && !CanWriteSheetPdf()) {
        std::string why;
        SheetPdf("", "", why);
        return Fail(context, "cannot write '" + output + "': " + why + "; name it .html");
    }
    if (output != "-" && SameExistingFile(file, output))
        return Fail(context, "'" + output + "' is the setup file itself; name another output");

    // The file is read as 'check' reads it. What it could not give is said on stderr and on
    // the sheet itself, which still shows what was read: a technician at a site needs the
    // sheet, and the paper must not claim more than the file held.
    CTalmarSetupDoc document;
    document.SetProbesPorts(false);
    document.OnNewDocument();
    SetupFileReport report;
    if (FileResult opened = document.OnOpenDocument(file, report); !opened)
        return Fail(context, opened.message);
    for (const SetupFileFinding& finding : report.findings)
        context.err << FindingText(file, finding) << "\n";
    // A sheet of nothing but defaults would be filed as if it were the station's.
    if (report.SetsNothing())
        return Fail(context, "'" + file + "' sets no setting; no sheet written");

    ConfigurationSheet sheet = MakeConfigurationSheet(
        document.Model(), file, SheetTimeText(std::chrono::system_clock::now()));
    if (!report.findings.empty()) sheet.notes.push_back(UnreadLinesNote(report.findings.size()));
    const std::string html = ConfigurationSheetHtml(sheet);
    if (output == "-") {
        context.out << html << std::flush;
        return context.out ? ExitSuccess : Fail(context, "cannot write to standard output");
    }

    std::string bytes = html;
    if (format == SheetFormat::Pdf) {
        std::string why;
        bytes = SheetPdf(html, "Configuration sheet " + sheet.station, why);
        if (bytes.empty()) return Fail(context, "cannot write '" + output + "': " + why);
    }
    if (std::string refusal = WriteProtectedRefusal(output, context); !refusal.empty())
        return Fail(context, refusal);
    FileReplacement replacement;
    if (std::string failed = replacement.Begin(output); !failed.empty())
        return Fail(context, failed);
    replacement.Write(bytes);
    if (std::string failed = replacement.Commit(); !failed.empty()) return Fail(context, failed);
    return ExitSuccess;
}

}  // namespace

CommandTable ReportCommands() {
    return {
        Command{"report",
                "FILE -o OUT.html|OUT.pdf|- [--force]",
                "write a setup file's configuration sheet for printing: every setting in use, "
                "secrets masked",
                {{'o', "output", "OUT",
                  "write the sheet to OUT: HTML for .html, an A4 PDF for .pdf, HTML on standard "
                  "output for -"},
                 ForceOption},
                1,
                1,
                RunReport},
    };
}

}  // namespace brevant::cli
