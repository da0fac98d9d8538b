// Whether an opened setup file may be sent as it stands, decided on reports the real reader
// gives for the kinds of file a user opens.
#include "document/filesend.h"

#include <gtest/gtest.h>

#include <string>

#include "model/configurationmodel.h"
#include "model/setupfile.h"
#include "tests/support/setuptext.h"

namespace brevant {
namespace {

// Builds a fresh new-document configuration and reads the bytes over it with the real reader, so
// the report holds only what these bytes produced; the model itself is thrown away.
SetupFileReport ReportOn(const std::string& bytes) {
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    SetupFileReport report;
    ReadSetupFileText(model, bytes, report);
    return report;
}

// The setup text of a new configuration with only its name set, written as the program writes it;
// the other cases are built from this clean baseline.
std::string WrittenByTheProgram() {
    ConfigurationModel model;
    NewDocumentConfiguration(model);
    model.System.Name = "North";
    return test::SetupText(model);
}

TEST(FileSendRule, DecidesByFindingsAndWhetherTheFileSetsAnything) {
    const std::string written = WrittenByTheProgram();
    // The appended value ends in a letter O rather than a zero, so the line is one the reader
    // reports on.
    const std::string mistyped = written + "MeasInterval 6O\r\n";
    const std::string lostCr = written + "Name South";  // the last line has no CR LF
    // Each case gives the expected rule twice: for a file the user has not agreed to send, and for
    // one they have.
    const struct {
        const char* what;
        std::string bytes;
        FileSend unasked;
        FileSend consented;
    } cases[] = {
        {"as the program writes it", written, FileSend::SendAsIs, FileSend::SendAsIs},
        {"one line of it", "Name North\r\n", FileSend::SendAsIs, FileSend::SendAsIs},
        {"a mistyped number", mistyped, FileSend::NeedsConsent, FileSend::SendAsIs},
        {"a line without its CR", lostCr, FileSend::NeedsConsent, FileSend::SendAsIs},
        {"empty", "", FileSend::NeverSent, FileSend::NeverSent},
        {"only SaveConfig", "SaveConfig\r\n", FileSend::NeverSent, FileSend::NeverSent},
        {"prose", "Dear team,\r\nplease find attached.\r\n", FileSend::NeverSent,
         FileSend::NeverSent},
        {"LF-only lines", "Name A\nModemPIN 1234\n", FileSend::NeverSent, FileSend::NeverSent},
    };
    // One report feeds both calls, so consent is the only thing that changes. Consent turns
    // NeedsConsent into SendAsIs but never lifts NeverSent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SetupFileReport report = ReportOn(c.bytes);
        EXPECT_EQ(FileSendRule(report, false), c.unasked);
        EXPECT_EQ(FileSendRule(report, true), c.consented);
    }
}

// Only the two outcomes that stop or hold back a send carry a reason; SendAsIs gives an empty one.
TEST(FileSendRule, SaysWhyOnlyWhenTheFileIsNotSentAsItIs) {
    EXPECT_EQ(FileSendReason(FileSend::SendAsIs), "");
    EXPECT_NE(FileSendReason(FileSend::NeedsConsent).find("would not reach the logger as written"),
              std::string::npos);
    EXPECT_NE(FileSendReason(FileSend::NeverSent).find("sets no setting"), std::string::npos);
}

}  // namespace
}  // namespace brevant
