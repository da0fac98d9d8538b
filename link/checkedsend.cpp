// The send with checks: the logger's configuration read first (kept as a backup, or used by
// Quick Send), the upload, and the configuration read back and compared with what was sent.
// The reads are whole retrievals with their own steps; the upload keeps its frame.
#include "link/checkedsend.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "link/operations.h"
#include "link/operationsteps.h"
#include "model/backups.h"

namespace brevant {

namespace {

inline constexpr const char SuccessVerdict[] = "The logger holds every setting that was sent.";
// The read-back after the upload, as the user reads its phase.
inline constexpr const char CheckingPhase[] = "Checking what the logger holds";

// One phase's share of the progress bar.
struct ProgressShare {
    int from = 0;
    int to = 100;
    bool last = false;  // the phase that ends the whole send
    int shown = 0;      // the bar's position so far
};

// The front end a phase runs with: its progress scaled into its share of the bar. A read keeps
// its boxes and its ending for the send to report (the send shows a link failure once, as the
// upload does); the send's own steps pass them on.
class PhaseFrontEnd : public OperationFrontEnd {
public:
    PhaseFrontEnd(OperationFrontEnd& outer, ProgressShare& share, bool keepsEnding)
        : outer_(outer), share_(share), keepsEnding_(keepsEnding) {}

    void ShowProgress(int position) override {
        // Every phase closes its port with 0; only the last one's empties the user's bar.
        if (position <= 0) {
            if (share_.last) outer_.ShowProgress(0);
            return;
        }
        // The upload's own progress steps back once (after the internal inputs); across three
        // phases the bar only moves forward.
        const int span = share_.to - share_.from;
        const int scaled = share_.from + span * std::min(position, 100) / 100;
        if (scaled < share_.shown) return;
        share_.shown = scaled;
        outer_.ShowProgress(scaled);
    }
    void ShowPhase(const std::string& phase, int done, int total) override {
        const bool renamed = !readingPhase.empty() && phase == detail::ReadingPhase;
        outer_.ShowPhase(renamed ? readingPhase : phase, done, total);
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        if (!keepsEnding_) outer_.ShowMessageBox(caption, text);
    }
    void ShowLinkFailure(const std::string& caption, const std::string& text,
                         const std::string& cause) override {
        if (!keepsEnding_) outer_.ShowLinkFailure(caption, text, cause);
    }
    void OperationFinished(const OperationOutcome& outcome) override {
        if (keepsEnding_) {
            ending = outcome;
        } else {
            outer_.OperationFinished(outcome);
        }
    }

    OperationOutcome ending;
    // What a read is called in this phase, "" for the retrieval's own words.
    std::string readingPhase;

private:
    OperationFrontEnd& outer_;
    ProgressShare& share_;
    const bool keepsEnding_;
};

// The model a read starts from: the defaults, so that a setting the logger does not report
// never passes for one it holds, and the PC COM settings to reach it with.
ConfigurationModel ReadSeed(const ConfigurationModel& sent, const std::string& baudRate) {
    ConfigurationModel seed;
    ApplyDefaults(seed);
    seed.PcCom = sent.PcCom;
    seed.PcCom.BaudRate = baudRate;
    return seed;
}

// The read-back as far as the upload could have set it: Vref is the one line of the
// configuration text that the upload never sends (the logger measures its own reference).
// The serial number, the firmware, the logger's modem number, the clock, the PC COM settings
// and the sensor library are not in the text at all.
// The retrieval query that reports a setting; every query when a setting is not known here,
// so that nothing sent goes unread.
unsigned SectionOf(const SettingDifference& difference) {
    const std::string& name = difference.setting;
    const auto startsWith = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (startsWith("AIN")) return SectionAnalog;
    if (startsWith("DIN") || startsWith("IIN")) return SectionDigitalInternal;
    if (startsWith("SIN")) return SectionSerial;
    if (startsWith("OUT")) return SectionOutputs;
    if (name.size() > 1 && name[0] == 'P' && name[1] >= '0' && name[1] <= '9')
        return SectionPolynomials;
    // The rules and the SMS numbers, all of them on the early-warning form.
    if (startsWith("Rule ") || difference.place.form == 6) return SectionEarlyWarning;
    if (difference.place.form == 8) return SectionModem;
    if (difference.place.form == 7) return SectionSystem;
    return ~0u;
}

// What Quick Send's read-back must cover: the sections of the lines it sends, and those of the
// frame's own settings (the closing EWS line and the Serial2 switch).
unsigned SectionsToReadBack(const ConfigurationModel& sent, const ConfigurationModel& logger) {
    unsigned sections = SectionEarlyWarning | SectionSystem;
    for (const SettingDifference& difference : CompareConfigurations(sent, logger))
        sections |= SectionOf(difference);
    return sections;
}

ConfigurationModel AsFarAsSent(ConfigurationModel readBack, const ConfigurationModel& sent) {
    readBack.System.Vref = sent.System.Vref;
    return readBack;
}

// The unacknowledged commands, each ended by its own CR (or CR LF), one per line.
std::string CommandLines(const std::string& commands) {
    std::string text;
    for (char c : commands) {
        if (c == '\r') {
            text += '\n';
        } else if (c != '\n') {
            text += c;
        }
    }
    return text;
}

}  // namespace

std::string SendVerdict(const OperationOutcome& outcome) {
    if (outcome.stopped) return outcome.StoppedText();
    const SendCheckResult* checks = outcome.checks.get();
    if (checks != nullptr && !checks->backupFailure.empty()) return checks->backupFailure;
    std::vector<std::string> parts;
    if (const std::string error = LinkErrorText(outcome.linkError, true); !error.empty())
        parts.push_back(error);
    if (!outcome.noResponseList.empty())
        parts.push_back("Commands with no response:\n" + CommandLines(outcome.noResponseList));
    if (checks != nullptr && !checks->differences.empty()) {
        parts.push_back("These settings differ from what was sent:\n" +
                        DifferencesText(checks->differences));
    }
    if (parts.empty()) {
        return checks != nullptr && checks->notReadBack ? NotReadBackVerdict(*checks)
                                                        : SuccessVerdict;
    }
    std::string text;
    for (std::string& part : parts) {
        while (!part.empty() && part.back() == '\n') part.pop_back();
        text += (text.empty() ? "" : "\n\n") + part;
    }
    return text;
}

std::string NotReadBackVerdict(const SendCheckResult& result) {
    std::string text =
        "Sent " + std::to_string(result.linesSent) + (result.linesSent == 1 ? " line" : " lines");
    if (result.linesUnchanged > 0)
        text += " (" + std::to_string(result.linesUnchanged) + " unchanged left out)";
    return text + "; not read back.";
}

void UploadWithChecks(const LinkContext& link, ConfigurationModel model, const SendChecks& checks,
                      OperationFrontEnd& frontEnd) {
    SendCheckResult result;
    result.notReadBack = !checks.verify;
    const bool readFirst = checks.backup || checks.changedOnly;

    // The phases share the bar by about how long each takes: a read takes about as long as
    // Quick Send's upload, a full upload about eight times that.
    const int readWeight = 1;
    const int uploadWeight = checks.changedOnly ? 1 : 8;
    const int total =
        (readFirst ? readWeight : 0) + uploadWeight + (checks.verify ? readWeight : 0);
    ProgressShare share;
    int done = 0;
    const auto enter = [&](int weight, bool last) {
        share.from = done * 100 / total;
        done += weight;
        share.to = done * 100 / total;
        share.last = last;
    };

    PhaseFrontEnd own(frontEnd, share, false);
    PhaseFrontEnd read(frontEnd, share, true);
    detail::OperationSteps op(OperationKind::Upload, link, model, own);
    const auto stopRequested = [&link] { return link.stop != nullptr && link.stop->Requested(); };
    // Runs a retrieval into its own model with the PC at baudRate; false when it did not read
    // the whole configuration, with the outcome set to say why. The retrieval's ending clears
    // BusyRetrieve, which is not set: BusyUpload stays the send's until its own ending.
    const auto readLogger = [&](const std::string& baudRate, ConfigurationModel& into,
                                unsigned sections = ~0u) {
        if (stopRequested()) {
            op.outcome().stopped = true;
            return false;
        }
        if (sections == ~0u) {
            RetrieveConfiguration(link, ReadSeed(model, baudRate), read);
        } else {
            RetrieveSections(link, ReadSeed(model, baudRate), sections, read);
        }
        if (read.ending.stopped) {
            op.outcome().stopped = true;
            return false;
        }
        op.linkError() = read.ending.linkError;
        op.outcome().linkErrorCause = read.ending.linkErrorCause;
        if (read.ending.linkError != LinkOk || !read.ending.model) return false;
        into = *read.ending.model;
        return true;
    };

    bool uploaded = false;
    const auto send = [&] {
        ConfigurationModel logger;
        if (readFirst) {
            enter(readWeight, false);
            if (!readLogger(model.PcCom.BaudRate, logger)) {
                if (!op.outcome().stopped) {
                    result.backupFailure =
                        "Nothing was sent: the logger's configuration could not be read first (" +
                        LinkErrorText(op.linkError(), true) + ").";
                }
                return;
            }
            if (checks.backup) {
                const std::string folder =
                    checks.backupFolder.empty() ? DefaultBackupFolder() : checks.backupFolder;
                const BackupResult saved =
                    SaveBackup(logger, folder, std::chrono::system_clock::now());
                if (!saved) {
                    result.backupFailure = "Nothing was sent: the backup failed: " + saved.reason;
                    return;
                }
                result.backupPath = saved.path;
            }
        }

        enter(uploadWeight, !checks.verify);
        if (stopRequested()) {
            op.outcome().stopped = true;
            return;
        }
        uploaded = true;
        detail::UploadLineCounts counts;
        op.Run([&] {
            detail::UploadSteps(op, model, checks.changedOnly ? &logger : nullptr, counts);
        });
        result.linesSent = counts.sent;
        result.linesUnchanged = counts.unchanged;
        if (op.outcome().stopped || op.linkError() != LinkOk || !checks.verify) return;

        // The upload leaves the line at the logger's Serial2 rate, whatever the model says
        // afterwards: the read-back talks at that rate.
        enter(readWeight, true);
        read.readingPhase = CheckingPhase;
        // Quick Send reads back only the sections that hold what it sent; what it left out is
        // what the logger held a moment ago.
        const unsigned sections = checks.changedOnly ? SectionsToReadBack(model, logger) : ~0u;
        ConfigurationModel readBack;
        if (!readLogger(model.System.Serial2, readBack, sections)) return;
        result.verified = true;
        for (SettingDifference& difference :
             CompareConfigurations(model, AsFarAsSent(readBack, model))) {
            if ((SectionOf(difference) & ~sections) == 0)
                result.differences.push_back(std::move(difference));
        }
    };
    send();

    // As the upload ends on every path: the model's PC rate is the logger's Serial1 again.
    if (uploaded) model.PcCom.BaudRate = model.System.Serial1;
    op.outcome().checks = std::make_shared<const SendCheckResult>(std::move(result));
    op.Finish(BusyUpload, NoResponseCaption, op.outcome().noResponseList);
}

void ResetWithBackup(const LinkContext& link, ConfigurationModel model,
                     const std::string& backupFolder, OperationFrontEnd& frontEnd) {
    ResetBackupResult result;
    // The read and the reset take about as long as each other.
    ProgressShare share;
    share.to = 50;
    PhaseFrontEnd own(frontEnd, share, false);
    PhaseFrontEnd read(frontEnd, share, true);
    detail::OperationSteps op(OperationKind::DefaultReset, link, model, own);
    const auto stopRequested = [&link] { return link.stop != nullptr && link.stop->Requested(); };
    // A box of its own only for a backup that could not be saved: a failed read has the link
    // failure's box already.
    std::string saveFailure;

    const auto reset = [&] {
        if (stopRequested()) {
            op.outcome().stopped = true;
            return;
        }
        RetrieveConfiguration(link, ReadSeed(model, model.PcCom.BaudRate), read);
        if (read.ending.stopped) {
            op.outcome().stopped = true;
            return;
        }
        if (read.ending.linkError != LinkOk || !read.ending.model) {
            op.linkError() = read.ending.linkError;
            op.outcome().linkErrorCause = read.ending.linkErrorCause;
            result.backupFailure =
                "Nothing was reset: the logger's configuration could not be read first (" +
                LinkErrorText(read.ending.linkError) + ").";
            return;
        }
        const std::string folder = backupFolder.empty() ? DefaultBackupFolder() : backupFolder;
        const BackupResult saved =
            SaveBackup(*read.ending.model, folder, std::chrono::system_clock::now());
        if (!saved) {
            result.backupFailure = "Nothing was reset: the backup failed: " + saved.reason;
            saveFailure = result.backupFailure;
            return;
        }
        result.backupPath = saved.path;

        share.from = 50;
        share.to = 100;
        share.last = true;
        if (stopRequested()) {
            op.outcome().stopped = true;
            return;
        }
        op.Progress(3);
        op.Run([&] { detail::DefaultResetSteps(op, model); });
    };
    reset();
    // The read's phase keeps its closing 0 from the bar: a reset that never came empties it.
    if (!share.last) frontEnd.ShowProgress(0);
    op.outcome().resetBackup = std::make_shared<const ResetBackupResult>(std::move(result));
    op.Finish(BusyDefaultReset, ErrorCaption, saveFailure);
}

}  // namespace brevant
