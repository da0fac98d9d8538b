/*
 * Builds the JsonValue documents that the --json forms of check, diff, ports and send write. Each
 * member is set in a fixed order from the report, comparison, port list or operation outcome that
 * the command already holds. DifferencesJson is shared by DiffJson and SendJson.
 */
#include "cli/jsonreports.h"

#include "base/comport.h"
#include "link/checkedsend.h"
#include "model/settingsreference.h"

namespace brevant::cli {

// It has no short letter and takes no value, so it is a plain switch.
const CommandOption JsonOption{'\0', "json", "",
                               "write the result as one JSON document (schema in the man page)"};

JsonValue FindingsJson(const std::string& file, const SetupFileReport& report) {
    JsonValue findings = JsonValue::Array();
    for (const SetupFileFinding& finding : report.findings) {
        findings.Add(JsonValue::Object().Set("line", finding.line).Set("reason", finding.reason));
    }
    return JsonValue::Object()
        .Set("file", file)
        .Set("findings", std::move(findings))
        .Set("setsNothing", report.SetsNothing());
}

JsonValue DifferencesJson(const std::vector<SettingDifference>& differences) {
    JsonValue list = JsonValue::Array();
    for (const SettingDifference& d : differences) {
        // A place whose form is 0 is written as null, any other as the form's title.
        list.Add(JsonValue::Object()
                     .Set("setting", d.setting)
                     .Set("left", d.left)
                     .Set("right", d.right)
                     .Set("form", d.place.form == 0 ? JsonValue() : FormTitle(d.place.form)));
    }
    return list;
}

JsonValue DiffJson(const std::string& left, const std::string& right, bool rightIsLogger,
                   const std::vector<SettingDifference>& differences) {
    return JsonValue::Object()
        .Set("left", left)
        .Set("right", right)
        .Set("rightIsLogger", rightIsLogger)
        .Set("differences", DifferencesJson(differences));
}

JsonValue PortsJson(const std::vector<PortInfo>& ports) {
    JsonValue list = JsonValue::Array();
    for (const PortInfo& port : ports) {
        list.Add(JsonValue::Object()
                     .Set("port", ComPortName(port.number))
                     .Set("device", port.device)
                     .Set("summary", port.Summary())
                     .Set("present", port.present)
                     .Set("byId", port.byIdName)
                     .Set("manufacturer", port.manufacturer)
                     .Set("product", port.product)
                     .Set("serialNumber", port.serialNumber)
                     .Set("vendorId", port.vendorId)
                     .Set("productId", port.productId));
    }
    return list;
}

JsonValue SendJson(const std::string& file, const std::string& port,
                   const OperationOutcome& outcome) {
    // "verdict" takes the verdict's first line and "verdictText" the whole text: "A\nB" gives "A"
    // and "A\nB".
    const std::string verdict = SendVerdict(outcome);
    // The list holds each command with its CR, as the upload sent it, already masked.
    JsonValue unacknowledged = JsonValue::Array();
    std::string command;
    // Splits the list at CR or LF and skips empty pieces, so "X\r\nY\r" gives ["X", "Y"].
    for (const char c : outcome.noResponseList) {
        if (c != '\r' && c != '\n') {
            command += c;
        } else if (!command.empty()) {
            unacknowledged.Add(command);
            command.clear();
        }
    }
    // A last command with no line end after it is still kept.
    if (!command.empty()) unacknowledged.Add(command);

    // With no check results, the line counts and backup path are null, verified is false and
    // differences is an empty array.
    const SendCheckResult* checks = outcome.checks.get();
    JsonValue document = JsonValue::Object();
    document.Set("file", file)
        .Set("port", port)
        .Set("verdict", verdict.substr(0, verdict.find('\n')))
        .Set("verdictText", verdict)
        .Set("linesSent", checks != nullptr ? JsonValue(checks->linesSent) : JsonValue())
        .Set("linesUnchanged", checks != nullptr ? JsonValue(checks->linesUnchanged) : JsonValue())
        .Set("backupPath", checks != nullptr && !checks->backupPath.empty()
                               ? JsonValue(checks->backupPath)
                               : JsonValue())
        .Set("verified", checks != nullptr && checks->verified)
        .Set("stopped", outcome.stopped)
        .Set("inServiceMode", outcome.LeftInServiceMode())
        .Set("unacknowledged", std::move(unacknowledged))
        .Set("differences", DifferencesJson(checks != nullptr ? checks->differences
                                                              : std::vector<SettingDifference>()));
    return document;
}

}  // namespace brevant::cli
