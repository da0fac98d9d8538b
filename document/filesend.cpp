#include "document/filesend.h"

namespace brevant {

FileSend FileSendRule(const SetupFileReport& report, bool consented) {
    // A file that sets nothing is also a finding; no consent makes it a configuration.
    if (report.SetsNothing()) return FileSend::NeverSent;
    if (!report.findings.empty() && !consented) return FileSend::NeedsConsent;
    return FileSend::SendAsIs;
}

std::string FileSendReason(FileSend rule) {
    switch (rule) {
        case FileSend::SendAsIs: return "";
        case FileSend::NeedsConsent:
            return "is not what this program writes: some of its lines would not reach the "
                   "logger as written";
        case FileSend::NeverSent:
            return "sets no setting, so sending it would reset the logger's whole configuration "
                   "to the defaults";
    }
    return "";
}

}  // namespace brevant
