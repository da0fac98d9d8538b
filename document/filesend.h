// Whether a setup file that was opened may be sent to a logger as it stands: one rule for the
// desktop, which asks the user, and the command line, which wants --force.
#pragma once

#include <string>

#include "model/setupfile.h"

namespace brevant {

enum class FileSend {
    // Read as written, or the user has agreed to send it with its findings.
    SendAsIs,
    // Some lines are not read as written (a PIN blanked, "6O" read as 6): the logger would get
    // values other than the file's, so only the user may decide to send it.
    NeedsConsent,
    // It sets no setting: every setting would go out as its default, wiping the logger's
    // configuration. Never sent, whatever the user says.
    NeverSent,
};

// The rule for a file opened with report; consented: the user has already said to send a file
// with findings (the desktop's Yes, the command line's --force).
FileSend FileSendRule(const SetupFileReport& report, bool consented);

// Why a file is not sent as it is, as a predicate for a sentence that begins with the file's
// name ("x.txt sets no setting, so ..."); "" for SendAsIs.
std::string FileSendReason(FileSend rule);

}  // namespace brevant
