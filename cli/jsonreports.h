// What check, diff, ports and send write with --json: one document each, holding what their
// text output says, the same strings (secrets as "****"). The man page gives each schema.
#pragma once

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/json.h"
#include "link/operations.h"
#include "link/portinfo.h"
#include "model/compare.h"
#include "model/setupfile.h"

namespace brevant::cli {

// "--json": the result as one JSON document on standard output instead of the text.
extern const CommandOption JsonOption;

// check: {"file", "findings": [{"line", "reason"}], "setsNothing"}; line 0 for the file as a
// whole.
JsonValue FindingsJson(const std::string& file, const SetupFileReport& report);

// [{"setting", "left", "right", "form"}]: the values as the text shows them, "" where the text
// says "(empty)"; form is the form's title, null for a setting no form shows.
JsonValue DifferencesJson(const std::vector<SettingDifference>& differences);

// diff: {"left", "right", "rightIsLogger", "differences"}; right is the port's name when the
// file was compared with the logger.
JsonValue DiffJson(const std::string& left, const std::string& right, bool rightIsLogger,
                   const std::vector<SettingDifference>& differences);

// ports: [{"port", "device", "summary", "present", "byId", "manufacturer", "product",
// "serialNumber", "vendorId", "productId"}].
JsonValue PortsJson(const std::vector<PortInfo>& ports);

// send: {"file", "port", "verdict", "verdictText", "linesSent", "linesUnchanged",
// "backupPath", "verified", "stopped", "unacknowledged", "differences"}. The counts are null
// for a send without checks, which does not count its lines.
JsonValue SendJson(const std::string& file, const std::string& port,
                   const OperationOutcome& outcome);

}  // namespace brevant::cli
