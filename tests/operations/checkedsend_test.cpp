// The send with checks against the logger simulator: the backup taken before, the read-back
// compared after, Quick Send's lines inside the upload's frame, and the verdict the user gets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/checkedsend.h"
#include "link/operationrunner.h"
#include "link/serialport.h"
#include "model/configlines.h"
#include "tests/operations/simulatorlog.h"
#include "tests/support/setuptext.h"
#include "tests/support/temporaryfolder.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;
using test::SetupText;
namespace L = configlines;
namespace fs = std::filesystem;

// The verdict text of a send whose every setting was confirmed.
constexpr const char Success[] = "The logger holds every setting that was sent.";

// The runner calls these methods from its own thread, so each one locks mutex_. The test reads the
// fields after WaitFinished and Join.
class RecordingFrontEnd : public OperationFrontEnd {
public:
    void ShowProgress(int position) override {
        std::lock_guard<std::mutex> hold(mutex_);
        progress.push_back(position);
    }
    void ShowPhase(const std::string& phase, int done, int total) override {
        std::lock_guard<std::mutex> hold(mutex_);
        phases.push_back(PhaseText(phase, done, total));
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes.push_back(caption + ": " + text);
    }
    void OperationFinished(const OperationOutcome& result) override {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome = result;
        // Snapshots BusyFlags at the moment of the finish report, so the tests can require that
        // the busy state was already cleared by then.
        busyAtFinish = BusyFlags.load();
        finished = true;
        done_.notify_all();
    }
    // The predicate covers a finish that arrives before the wait starts as well as spurious
    // wakeups. Returns false after 120 s without a finish.
    bool WaitFinished() {
        std::unique_lock<std::mutex> hold(mutex_);
        return done_.wait_for(hold, 120s, [&] { return finished; });
    }

    std::vector<int> progress;
    std::vector<std::string> phases;
    std::vector<std::string> boxes;
    OperationOutcome outcome;
    // All ones, so a finish that never came cannot pass a check for 0.
    uint32_t busyAtFinish = 0xFFFFFFFF;
    bool finished = false;

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

using test::LogTexts;
using test::LogTextsOfAtLeast;
using test::RetrievalCommands;

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The mask drops the file-type bits. A failed stat is reported, and the zeroed struct then yields
// 0.
mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

class CheckedSend : public ::testing::Test {
protected:
    void SetUp() override {
        logger.Start();
        // The environment variable maps the port name COM250 to the simulator's device path for
        // the code under test.
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);
        // The configuration the logger holds, as a retrieval would show it, to change from.
        sent = logger.Configuration();
        sent.PcCom.Port = "COM250";
        sent.PcCom.BaudRate = std::to_string(logger.LineSpeed());
        // Both clock switches are off, so no Date or Time line is sent unless a case turns them
        // on, as the SMS case does.
        sent.PcCom.SetSystemTime = 0;
        sent.System.SetTime = 0;
        ASSERT_EQ(BusyFlags.load(), 0u);
    }
    void TearDown() override {
        // The port is closed before the simulator stops, leaving no open handle on a device that
        // is going away.
        LoggerPort.Close();
        logger.Stop();
    }

    // Start, wait for the finish, then join, so the runner thread has ended before the test reads
    // the recorder's fields.
    void Send(const SendChecks& checks, RecordingFrontEnd& fe) {
        ASSERT_TRUE(runner.StartCheckedUpload(sent, checks, fe));
        ASSERT_TRUE(fe.WaitFinished());
        runner.Join();
        ASSERT_TRUE(fe.outcome.checks);
        EXPECT_EQ(fe.busyAtFinish, 0u);
        EXPECT_FALSE(LoggerPort.IsOpen());
    }

    // What the logger holds, but for Vref, which the logger measures and no send sets.
    std::string LoggerHolds() const {
        // Vref is copied from sent so that this one setting cannot cause a difference.
        ConfigurationModel held = logger.Configuration();
        held.System.Vref = sent.System.Vref;
        return SetupText(held);
    }

    sim::LoggerSimulator logger;
    ConfigurationModel sent;
    OperationRunner runner{LinkTiming::Compressed()};
    test::TemporaryFolder folder{"checkedsend-"};
};

TEST_F(CheckedSend, BackupKeepsThePreviousConfigurationPrivatelyAndTheLoggerTakesTheNewOne) {
    const std::string previous = SetupText(logger.Configuration());
    sent.System.Name = "After the backup";
    sent.Analog[9].Range = "625";
    sent.Modem.Password = "n3w-secret";
    sent.System.Vref = 1234.5f;  // never sent: the logger measures its own, verify leaves it
    SendChecks checks;
    checks.backup = true;
    checks.backupFolder = (folder.path() / "backups" / "station").string();
    checks.verify = true;

    RecordingFrontEnd fe;
    Send(checks, fe);
    const SendCheckResult& result = *fe.outcome.checks;
    // The streamed boxes[0] is evaluated only when the expectation fails, and the box list is then
    // not empty.
    EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0];
    EXPECT_EQ(result.backupFailure, "");
    ASSERT_FALSE(result.backupPath.empty());
    // The backup lands directly inside the requested folder, which is created along with its
    // parent "backups".
    EXPECT_EQ(fs::path(result.backupPath).parent_path(), checks.backupFolder);
    EXPECT_EQ(ReadFile(result.backupPath), previous);
    EXPECT_EQ(ModeOf(result.backupPath), 0600u);
    EXPECT_EQ(ModeOf(checks.backupFolder), 0700u);
    EXPECT_EQ(ModeOf(folder.path() / "backups"), 0700u);

    EXPECT_EQ(LoggerHolds(), SetupText(sent));
    EXPECT_TRUE(result.verified);
    EXPECT_TRUE(result.differences.empty());
    // A full send leaves no line out, so nothing counts as unchanged.
    EXPECT_EQ(result.linesUnchanged, 0);
    EXPECT_EQ(SendVerdict(fe.outcome), Success);

    // The three phases share one bar that never goes back, and the end empties it.
    const std::vector<int>& p = fe.progress;
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), 0);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end() - 1)) << ::testing::PrintToString(p);
    EXPECT_GE(*(p.end() - 2), 95);
    EXPECT_LE(*(p.end() - 2), 100);
}

TEST_F(CheckedSend, NothingIsSentWhenTheLoggerCannotBeReadOrTheBackupCannotBeSaved) {
    // Tests run as root, who may write anywhere: a folder under a regular file cannot exist.
    std::ofstream(folder.path() / "plain") << "a file";
    struct Case {
        const char* name;
        bool silent;
        std::string failureHas;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"backup folder under a file", false, "Not a directory", {}},
        {"silent logger",
         true,
         "could not be read first (No Response from Datalogger)",
         {"Error Message: No Response from Datalogger"}},
    };
    // Every command the logger heard must be a retrieval command, which proves that no setting
    // line went out.
    const std::set<std::string> reads(RetrievalCommands.begin(), RetrievalCommands.end());
    sent.System.Name = "Never sent";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultOptions faults;
        faults.silent = c.silent;
        logger.SetFaults(faults);
        logger.ClearCommandLog();
        SendChecks checks;
        checks.backup = true;
        // A folder under the regular file "plain" cannot be made. In the silent case the read
        // fails first, so the failure text names the read instead.
        checks.backupFolder = (folder.path() / "plain" / "backups").string();
        checks.verify = true;

        RecordingFrontEnd fe;
        Send(checks, fe);
        const SendCheckResult& result = *fe.outcome.checks;
        EXPECT_NE(result.backupFailure.find(c.failureHas), std::string::npos)
            << result.backupFailure;
        // An rfind at position 0 equal to 0 tests that the text starts with this prefix.
        EXPECT_EQ(result.backupFailure.rfind("Nothing was sent", 0), 0u) << result.backupFailure;
        EXPECT_EQ(SendVerdict(fe.outcome), result.backupFailure);
        EXPECT_EQ(fe.boxes, c.boxes);
        EXPECT_EQ(result.backupPath, "");
        EXPECT_EQ(result.linesSent, 0);
        for (const std::string& command : LogTexts(logger))
            EXPECT_EQ(reads.count(command), 1u) << "sent: " << command;
    }
    // The logger never received the new name in either case.
    EXPECT_NE(logger.Configuration().System.Name, "Never sent");
}

TEST_F(CheckedSend, VerifyNamesTheOneSettingTheLoggerAcknowledgedButKept) {
    const std::string kept = sent.Outputs[11].Alias;
    sent.Outputs[11].Alias = "Gauge";
    sent.System.MeasInterval = 90;
    sim::FaultOptions faults;
    // The simulator acknowledges the "o 12" line but keeps its old alias. MeasInterval reaching 90
    // shows that the other lines were applied.
    faults.ignoreKey = "o 12";
    logger.SetFaults(faults);
    // A full send reads everything back; Quick Send then sends the alias alone again and reads
    // back only its sections.
    for (const bool changedOnly : {false, true}) {
        SCOPED_TRACE(changedOnly ? "Quick Send" : "full send");
        SendChecks checks;
        checks.verify = true;
        checks.changedOnly = changedOnly;

        RecordingFrontEnd fe;
        Send(checks, fe);
        const SendCheckResult& result = *fe.outcome.checks;
        EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0];
        EXPECT_EQ(fe.outcome.noResponseList, "");
        EXPECT_TRUE(result.verified);
        // On the second pass the logger still holds the old alias, so Quick Send finds one changed
        // line; the full send has 165.
        EXPECT_EQ(result.linesSent, changedOnly ? 1 : 165);
        ASSERT_EQ(result.differences.size(), 1u) << DifferencesText(result.differences);
        EXPECT_EQ(result.differences[0].setting, "OUT12 Alias");
        EXPECT_EQ(result.differences[0].left, "Gauge");
        EXPECT_EQ(result.differences[0].right, kept);
        // A difference is written as "setting: sent -> held".
        EXPECT_EQ(SendVerdict(fe.outcome),
                  "These settings differ from what was sent:\nOUT12 Alias: Gauge -> " + kept);
        EXPECT_EQ(logger.Configuration().System.MeasInterval, 90);
    }
}

TEST_F(CheckedSend, QuickSendSendsOnlyTheChangedLineInsideTheWholeFrameAndReadsItsSectionsBack) {
    struct Case {
        const char* name;
        std::function<void(ConfigurationModel&)> change;
        std::function<std::string(const ConfigurationModel&)> line;
        std::vector<std::string> clock;  // the clock lines when asked
        // What the read-back asks: the section of the line, and those of the frame's EWS and
        // Serial2 lines.
        std::vector<std::string> readBack;
    };
    const Case cases[] = {
        {"an output's alias",
         [](ConfigurationModel& m) { m.Outputs[11].Alias = "Gauge"; },
         [](const ConfigurationModel& m) { return L::Output(m, 12) + "\r"; },
         {},
         {"Config4?\r", "EarlyWarning?\r", "System?\r"}},
        {"an SMS number, with the clock set from the form",
         [](ConfigurationModel& m) {
             m.Modem.SmsNumbers[6] = "+4917000007";
             m.System.SetTime = 1;
             m.System.Date = {"24", "12", "2026"};
             m.System.Time = {"18", "30", "05"};
         },
         [](const ConfigurationModel& m) { return L::SmsNumber(m.Modem, 7) + "\r"; },
         {"Date 24.12.2026\r\n", "Time 18:30:05\r\n"},
         {"EarlyWarning?\r", "System?\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes pile up on sent across cases. Because the first send already stored the alias,
        // the second case still has only one changed line.
        c.change(sent);
        logger.ClearCommandLog();
        SendChecks checks;
        checks.changedOnly = true;
        checks.verify = true;

        RecordingFrontEnd fe;
        Send(checks, fe);
        const SendCheckResult& result = *fe.outcome.checks;
        EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0];
        EXPECT_EQ(result.linesSent, 1);
        // 164 is the 165 lines of a full send minus the one that was sent.
        EXPECT_EQ(result.linesUnchanged, 164);
        EXPECT_EQ(result.backupPath, "");

        // The SMS numbers follow the second EWS 0, every other line comes before it.
        const std::string line = c.line(sent);
        const bool smsNumber = line.rfind("SmsNumber", 0) == 0;
        // The expected log is the whole retrieval, a return, Exit, Service, then the frame opened
        // by "EWS 0\r" with a second "EWS 0\r\n", each SaveConfig, and the final Exit, followed by
        // the read-back.
        std::vector<std::string> want = RetrievalCommands;
        want.insert(want.end(), {"\r", "Exit\r", "Service\r", "EWS 0\r"});
        if (!smsNumber) want.push_back(line);
        want.push_back("EWS 0\r\n");
        if (smsNumber) want.push_back(line);
        want.insert(want.end(), c.clock.begin(), c.clock.end());
        // Serial2 and the real EWS value are sent inside every frame, which is why their sections
        // are read back too.
        want.insert(want.end(), {L::Line("Serial2", sent) + "\r", "\r", "SaveConfig\r",
                                 L::Ews(sent.System.EWS) + "\r\n", "\r", "SaveConfig\r", "Exit\r"});
        want.insert(want.end(), {"\r", "Exit\r", "Service\r"});
        want.insert(want.end(), c.readBack.begin(), c.readBack.end());
        want.push_back("Exit\r");
        EXPECT_EQ(LogTextsOfAtLeast(logger, want.size()), want);

        EXPECT_EQ(LoggerHolds(), SetupText(sent));
        EXPECT_TRUE(result.verified);
        EXPECT_EQ(SendVerdict(fe.outcome), Success);

        // The count is of the lines that go out: both EWS 0, the changed line, the clock.
        std::vector<std::string> phases = {"Waking the logger"};
        for (int k = 1; k <= 10; ++k)
            phases.push_back("Reading the logger's configuration " + std::to_string(k) + " of 10");
        phases.push_back("Waking the logger");
        // Three lines always go out (both EWS 0 and the changed line), plus two clock lines in the
        // SMS case: 5 in all.
        const int lines = 3 + static_cast<int>(c.clock.size());
        for (int k = 1; k <= lines; ++k)
            phases.push_back("Sending " + std::to_string(k) + " of " + std::to_string(lines));
        phases.push_back("Storing the configuration in the logger");
        phases.push_back("Waking the logger");
        const int queries = static_cast<int>(c.readBack.size());
        for (int k = 1; k <= queries; ++k) {
            phases.push_back("Checking what the logger holds " + std::to_string(k) + " of " +
                             std::to_string(queries));
        }
        EXPECT_EQ(fe.phases, phases);
    }
}

TEST_F(CheckedSend, VerifyReadsBackAtTheRateTheUploadLeftTheLineAt) {
    sent.System.Serial2 = "57600";
    SendChecks checks;
    checks.verify = true;

    RecordingFrontEnd fe;
    Send(checks, fe);
    EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0];
    EXPECT_TRUE(fe.outcome.checks->verified);
    EXPECT_EQ(SendVerdict(fe.outcome), Success);
    EXPECT_EQ(logger.LineSpeed(), 57600);
    const std::vector<sim::LoggedCommand> log = logger.CommandLog();
    ASSERT_GE(log.size(), RetrievalCommands.size());
    // Walks the last RetrievalCommands.size() log entries, which are the read-back, and checks
    // that they all came at the new rate and arrived intact.
    for (auto c = log.end() - static_cast<long>(RetrievalCommands.size()); c != log.end(); ++c) {
        EXPECT_EQ(c->lineSpeed, 57600) << c->text;
        EXPECT_FALSE(c->garbled) << c->text;
    }
    // Handed to the owner as an upload's: the PC's rate is the logger's Serial1 again.
    ConfigurationModel owner = sent;
    ApplyOperationResult(fe.outcome, owner);
    // After the upload, the owner's PC rate becomes the logger's Serial1.
    EXPECT_EQ(owner.PcCom.BaudRate, sent.System.Serial1);
}

// Waits until the logger has received text count times.
bool WaitForNth(const sim::LoggerSimulator& logger, const std::string& text, int count) {
    // Polls the log every millisecond for up to 60 s and counts exact matches of text.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<std::string> log = LogTexts(logger);
        if (std::count(log.begin(), log.end(), text) >= count) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST_F(CheckedSend, AStopEndsEachPhaseAtOnce) {
    // The reads leave service mode as a stopped retrieval does; the upload's unsaved lines
    // keep the logger in it. The text says how far the send got.
    const struct {
        const char* phase;
        std::string command;
        int occurrence;
        std::string text;
        bool inService;
    } cases[] = {
        {"the first read", "Config2?\r", 1, StoppedNothingSentMessage, false},
        {"the upload", "EWS 0\r", 1, StoppedUploadMessage, true},
        {"the read-back", "System?\r", 2, StoppedStoredMessage, false},
    };
    sent.System.Name = "Stopped";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        logger.ClearCommandLog();
        SendChecks checks;
        checks.changedOnly = true;
        checks.verify = true;
        RecordingFrontEnd fe;
        ASSERT_TRUE(runner.StartCheckedUpload(sent, checks, fe));
        if (!WaitForNth(logger, c.command, c.occurrence)) {
            // Once seen under ASan on a loaded machine: say how far the send got.
            runner.RequestStop();
            runner.Join();
            std::string heard;
            for (const std::string& text : LogTexts(logger))
                heard += sim::PrintableCommand(text) + " ";
            FAIL() << c.command << " never came. The logger heard: " << heard
                   << "; the send ended: finished " << fe.finished << ", link error "
                   << fe.outcome.linkError << ", stopped " << fe.outcome.stopped << ", boxes "
                   << fe.boxes.size() << (fe.boxes.empty() ? "" : ": " + fe.boxes[0]);
        }
        const auto asked = std::chrono::steady_clock::now();
        runner.RequestStop();
        runner.Join();
        // Measured from the stop request to the end of Join.
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_TRUE(fe.finished);
        EXPECT_TRUE(fe.outcome.stopped);
        EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0];
        EXPECT_EQ(BusyFlags.load(), 0u);
        EXPECT_FALSE(LoggerPort.IsOpen());
        EXPECT_EQ(SendVerdict(fe.outcome), c.text);
        // The bound only catches a stop that is not honoured: the phases run for seconds.
        EXPECT_LT(took, 2s);
        std::this_thread::sleep_for(100ms);  // an "Exit" on its way is heard by now
        EXPECT_EQ(logger.InServiceMode(), c.inService);
        // The last thing heard is Exit exactly when the logger has left service mode.
        EXPECT_EQ(LogTexts(logger).back() == "Exit\r", !c.inService);
        // A stop during the first read must come before any upload line, so no "EWS 0\r" was sent.
        if (c.occurrence == 1 && c.command == "Config2?\r") {
            const std::vector<std::string> log = LogTexts(logger);
            EXPECT_EQ(std::count(log.begin(), log.end(), "EWS 0\r"), 0);
        }
    }
}

// ---- Set Default Config with its backup -----------------------------------------------------

class ResetWithBackupTest : public CheckedSend {
protected:
    void Reset(const std::string& backupFolder, RecordingFrontEnd& fe) {
        ASSERT_TRUE(runner.StartDefaultResetWithBackup(sent, backupFolder, fe));
        ASSERT_TRUE(fe.WaitFinished());
        runner.Join();
        EXPECT_EQ(fe.outcome.kind, OperationKind::DefaultReset);
        ASSERT_TRUE(fe.outcome.resetBackup);
        EXPECT_EQ(fe.busyAtFinish, 0u);
        EXPECT_FALSE(LoggerPort.IsOpen());
    }
};

TEST_F(ResetWithBackupTest, SavesTheLoggersConfigurationThenResetsIt) {
    const std::string previous = SetupText(logger.Configuration());
    const ConfigurationModel defaults = sim::DefaultConfiguration();
    // This precondition ensures that the reset is visible through the name.
    ASSERT_NE(logger.Configuration().System.Name, defaults.System.Name);
    const fs::path backups = folder.path() / "backups";

    RecordingFrontEnd fe;
    Reset(backups.string(), fe);
    const ResetBackupResult& backup = *fe.outcome.resetBackup;
    EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0];
    EXPECT_EQ(backup.backupFailure, "");
    ASSERT_FALSE(backup.backupPath.empty());
    EXPECT_EQ(fs::path(backup.backupPath).parent_path(), backups);
    EXPECT_EQ(ReadFile(backup.backupPath), previous);
    EXPECT_EQ(ModeOf(backup.backupPath), 0600u);

    // Read whole first, then reset, and out of service mode at the end.
    std::vector<std::string> want = RetrievalCommands;
    // The whole configuration is read before SetDefaultConfig, and Exit ends service mode.
    want.insert(want.end(), {"\r", "Exit\r", "Service\r", "SetDefaultConfig\r", "Exit\r"});
    EXPECT_EQ(LogTextsOfAtLeast(logger, want.size()), want);
    EXPECT_EQ(logger.Configuration().System.Name, defaults.System.Name);
    EXPECT_FALSE(logger.InServiceMode());

    // The owner shows what the logger reported of its defaults.
    ConfigurationModel owner = sent;
    ApplyOperationResult(fe.outcome, owner);
    // The owner takes the defaults the logger reported, replacing its own name.
    EXPECT_EQ(owner.System.Name, defaults.System.Name);

    const std::vector<int>& p = fe.progress;
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), 0);
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end() - 1)) << ::testing::PrintToString(p);
}

TEST_F(ResetWithBackupTest, NothingIsResetWhenTheLoggerCannotBeReadOrTheBackupCannotBeSaved) {
    std::ofstream(folder.path() / "plain") << "a file";
    const std::string device = logger.DevicePath();
    const std::string baud = sent.PcCom.BaudRate;
    const struct {
        const char* name;
        bool silent;
        std::string failureStarts;
        std::vector<std::string> boxes;
        std::string cause;
    } cases[] = {
        {"backup folder under a file",
         false,
         "Nothing was reset: the backup failed: ",
         {"Error Message: Nothing was reset: the backup failed: "},
         ""},
        {"silent logger",
         true,
         "Nothing was reset: the logger's configuration could not be read first (No Response "
         "from Datalogger).",
         {"Error Message: No Response from Datalogger"},
         "No answer on COM250 (" + device + ") at " + baud +
             " baud. Check the cable, the logger's power and the PC baud rate."},
    };
    const std::string held = SetupText(logger.Configuration());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultOptions faults;
        faults.silent = c.silent;
        logger.SetFaults(faults);
        logger.ClearCommandLog();

        RecordingFrontEnd fe;
        Reset((folder.path() / "plain" / "backups").string(), fe);
        const ResetBackupResult& backup = *fe.outcome.resetBackup;
        EXPECT_EQ(backup.backupPath, "");
        EXPECT_EQ(backup.backupFailure.rfind(c.failureStarts, 0), 0u) << backup.backupFailure;
        // Equal sizes are asserted first; both cases expect exactly one box, so indexing [0] is
        // valid.
        ASSERT_EQ(fe.boxes.size(), c.boxes.size());
        EXPECT_EQ(fe.boxes[0].rfind(c.boxes[0], 0), 0u) << fe.boxes[0];
        EXPECT_EQ(fe.outcome.linkErrorCause, c.cause);
        EXPECT_FALSE(fe.outcome.replyReceived);
        const std::vector<std::string> log = LogTexts(logger);
        EXPECT_EQ(std::count(log.begin(), log.end(), "SetDefaultConfig\r"), 0);

        ConfigurationModel owner = sent;
        owner.System.Name = "unsaved edit";
        ApplyOperationResult(fe.outcome, owner);
        // A failed reset leaves the owner's unsaved edit in place.
        EXPECT_EQ(owner.System.Name, "unsaved edit");
    }
    // Neither failed case changed what the logger holds.
    EXPECT_EQ(SetupText(logger.Configuration()), held);
}

TEST(SendVerdictTest, SaysSuccessOnlyWhenEverythingSentIsHeld) {
    // Builds a verified Upload outcome whose only variations are the link error, the list of
    // unacknowledged commands, the differences and the backup failure.
    const auto outcome = [](int linkError, const std::string& noResponse,
                            std::vector<SettingDifference> differences,
                            const std::string& backupFailure = "") {
        OperationOutcome o;
        o.kind = OperationKind::Upload;
        o.linkError = linkError;
        o.noResponseList = noResponse;
        auto checks = std::make_shared<SendCheckResult>();
        checks->verified = true;
        checks->differences = std::move(differences);
        checks->backupFailure = backupFailure;
        o.checks = checks;
        return o;
    };
    const SettingDifference name{"Name", "New", "Old", {7, 1526}};
    OperationOutcome stopped = outcome(LinkOk, "", {});
    stopped.stopped = true;
    // A stop after the lines were sent selects the upload's stop text.
    stopped.uploadStage = UploadStage::LinesSent;
    // An upload without checks still reports Success when the link went through.
    OperationOutcome plainUpload;
    plainUpload.kind = OperationKind::Upload;
    // Sent without verify: nothing says what the logger holds.
    const auto unverified = [&](int sent, int unchanged, const std::string& noResponse) {
        OperationOutcome o = outcome(LinkOk, noResponse, {});
        // Copies the verified checks into a new object, then marks them as not read back and sets
        // the counts.
        auto checks = std::make_shared<SendCheckResult>(*o.checks);
        checks->verified = false;
        checks->notReadBack = true;
        checks->linesSent = sent;
        checks->linesUnchanged = unchanged;
        o.checks = checks;
        return o;
    };

    const struct {
        const char* name;
        OperationOutcome outcome;
        std::string verdict;
    } cases[] = {
        {"all held", outcome(LinkOk, "", {}), Success},
        {"a plain upload that went through", plainUpload, Success},
        {"link error", outcome(LinkCommunicationError, "", {}),
         "Communication Error. Check PC baud rate setting, please."},
        {"unacknowledged", outcome(LinkOk, "ModemPIN ****\rEWS 1\r\n", {}),
         "Commands with no response:\nModemPIN ****\nEWS 1"},
        {"a difference", outcome(LinkOk, "", {name}),
         "These settings differ from what was sent:\nName: New -> Old"},
        {"all three", outcome(LinkNoResponse, "SaveConfig\r", {name}),
         "No Response from Datalogger\n\nCommands with no response:\nSaveConfig\n\n"
         "These settings differ from what was sent:\nName: New -> Old"},
        {"backup failed", outcome(LinkOk, "", {}, "Nothing was sent: the backup failed: full"),
         "Nothing was sent: the backup failed: full"},
        {"stopped", stopped, StoppedUploadMessage},
        {"not read back", unverified(167, 0, ""), "Sent 167 lines; not read back."},
        {"Quick Send not read back", unverified(1, 166, ""),
         "Sent 1 line (166 unchanged left out); not read back."},
        {"not read back, unacknowledged", unverified(167, 0, "EWS 1\r"),
         "Commands with no response:\nEWS 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SendVerdict(c.outcome), c.verdict);
    }
}

}  // namespace
}  // namespace brevant
