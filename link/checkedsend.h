// Sending with the checks a technician trusts: the logger's configuration read and kept as a
// backup before, read back and compared after, and optionally only the changed lines sent.
// The upload's own frame and lines stay as they are; the checks are whole retrievals around it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/compare.h"
#include "model/configurationmodel.h"

namespace brevant {

struct SendChecks {
    bool backup = false;       // read the logger's configuration first and save it in backupFolder
    std::string backupFolder;  // DefaultBackupFolder() when empty
    bool verify = false;       // read it back after the upload and compare with what was sent
    // Quick Send: read the logger's configuration first (as for a backup, saved only when
    // backup is set) and send, inside the upload's full frame, only the configuration lines
    // whose text differs from the logger's.
    bool changedOnly = false;
};

// What the checks found; carried by the send's OperationOutcome.
struct SendCheckResult {
    std::string backupPath;     // the backup written, "" when none was taken
    std::string backupFailure;  // why the backup failed (then nothing was sent), "" otherwise
    bool verified = false;      // the read-back ran to its end and was compared
    bool notReadBack = false;   // verify was off: nothing says what the logger holds now
    std::vector<SettingDifference> differences;  // sent (left) against read back (right)
    int linesSent = 0;       // configuration lines sent between the frame's fixed lines
    int linesUnchanged = 0;  // lines Quick Send left out as the logger held them already
};

// The verdict to show after a send with checks: "The logger holds every setting that was sent."
// only when every line was acknowledged and, with verify, read back equal; a send without
// verify that went well says what it did instead ("Sent 167 lines; not read back."), since
// nothing was checked; otherwise what failed: the link error, the unacknowledged commands, the
// settings that differ.
struct OperationOutcome;
std::string SendVerdict(const OperationOutcome& outcome);

// What a send that was not read back did: "Sent 167 lines; not read back.", with the lines
// Quick Send left out when it left any.
std::string NotReadBackVerdict(const SendCheckResult& result);

}  // namespace brevant
