// The command transaction against the logger simulator (and, where a test must script the
// far end byte by byte, against a bare pseudo-terminal); the port probe.
#include "link/transact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "link/linkerror.h"
#include "link/serialport.h"
#include "tests/support/ptypeer.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::MapPorts;
using test::PtyPeer;

// Number under which LoggerPort opens the port that MapPorts binds to a device as "COM250".
constexpr int LoggerPortNumber = 250;

// The 100 ms total constant sets the length of each silent read counted in the silent-logger test.
void OpenWithLinkTimeouts(uint32_t baud) {
    LoggerPort.Open(LoggerPortNumber, baud);
    SerialTimeouts timeouts;
    timeouts.ReadInterval = 10;
    timeouts.ReadTotalConstant = 100;
    LoggerPort.SetTimeouts(timeouts);
}

// Truncates toward zero, so 99.9 ms counts as 99.
long Milliseconds(Clock::duration duration) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

// Reads ReceiveBuffer up to its first NUL.
std::string Received() {
    return std::string(ReceiveBuffer);
}

class TransactTest : public ::testing::Test {
protected:
    void SetUp() override {
        logger.Start();
        MapPorts("COM250=" + logger.DevicePath());
        OpenWithLinkTimeouts(static_cast<uint32_t>(logger.LineSpeed()));
    }
    void TearDown() override { LoggerPort.Close(); }

    // A fatal failure here returns only from this helper; the calling test still goes on.
    void EnterServiceMode() {
        ASSERT_EQ(Transact(ProgramLink(), "Service\r", "Service mode started", 10),
                  TransactResult::Ok);
        ASSERT_TRUE(logger.InServiceMode());
    }

    // Counts exact matches, so each retried attempt of a command counts once.
    int TimesReceived(const std::string& command) const {
        const auto log = logger.CommandLog();
        return static_cast<int>(
            std::count_if(log.begin(), log.end(),
                          [&](const sim::LoggedCommand& c) { return c.text == command; }));
    }

    sim::LoggerSimulator logger;
};

TEST_F(TransactTest, WakeUpServiceModeAndQueryLeaveTheReplyInReceiveBuffer) {
    // The last argument is the poll limit; an empty expected text lets the wake-up and Exit pass
    // whatever comes back.
    EXPECT_EQ(Transact(ProgramLink(), "\r", "", 100), TransactResult::Ok);
    EXPECT_EQ(Transact(ProgramLink(), "Exit\r", "", 20), TransactResult::Ok);
    EXPECT_EQ(Transact(ProgramLink(), "Service\r", "Service mode started", 10), TransactResult::Ok);
    EXPECT_TRUE(logger.InServiceMode());
    EXPECT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", 350), TransactResult::Ok);

    const std::string reply = Received();
    EXPECT_NE(reply.find("a 1,"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\r\nOK"), std::string::npos);
    // The simulator logs commands on its own thread, so the test waits for the last one before
    // reading the log.
    ASSERT_TRUE(logger.WaitForCommand("Config1?\r", 2s));
    const auto log = logger.CommandLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].text, "\r");
    EXPECT_EQ(log[1].text, "Exit\r");
    EXPECT_EQ(log[2].text, "Service\r");
    EXPECT_EQ(log[3].text, "Config1?\r");
    for (const auto& command : log) EXPECT_FALSE(command.garbled) << command.text;
}

TEST_F(TransactTest, EmptyExpectedTextSucceedsAfterTheSettleDelayWithoutReading) {
    const auto start = Clock::now();
    // Elapsed time of at least 50 ms is the settle delay, and under a second rules out a second
    // attempt.
    EXPECT_EQ(Transact(ProgramLink(), "Service\r", "", 10), TransactResult::Ok);
    const long elapsed = Milliseconds(Clock::now() - start);
    EXPECT_GE(elapsed, 50);
    EXPECT_LT(elapsed, 1000) << "more than one attempt";
    // The logger did answer, but nothing was read.
    EXPECT_EQ(ReceiveBuffer[0], '\0');
    ASSERT_TRUE(logger.WaitForCommand("Service\r", 2s));
    EXPECT_EQ(TimesReceived("Service\r"), 1);
}

TEST_F(TransactTest, ReplyThatComesOnlyInTheSecondAttemptIsFound) {
    // First a clean reply is captured to compare with the faulty run.
    EnterServiceMode();
    ASSERT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", 350), TransactResult::Ok);
    const std::string clean = Received();

    sim::FaultOptions faults;
    faults.answerOnAttempt = 2;
    logger.SetFaults(faults);
    logger.ClearCommandLog();
    // With a poll limit of 5 the first attempt gives up soon; the reply of the second must equal
    // the clean one, and the command was sent twice.
    EXPECT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", 5), TransactResult::Ok);
    EXPECT_EQ(Received(), clean);
    EXPECT_EQ(TimesReceived("Config1?\r"), 2);
}

TEST_F(TransactTest, NoiseNeverReachesReceiveBufferAndTheReplyIsStillMatched) {
    EnterServiceMode();
    ASSERT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", 350), TransactResult::Ok);
    const std::string clean = Received();

    sim::FaultOptions faults;
    faults.noise = true;
    logger.SetFaults(faults);
    // The noisy reply must leave exactly the clean text in ReceiveBuffer.
    EXPECT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", 350), TransactResult::Ok);
    EXPECT_EQ(Received(), clean);
}

TEST_F(TransactTest, ExpectedTextSplitAcrossReadsOnASlowLineIsFound) {
    // At 300 bd a byte takes 33 ms, longer than the 10 ms read interval: every read returns
    // about one character, so the expected text arrives in pieces.
    sim::FaultOptions faults;
    faults.slowBaud = 300;
    logger.SetFaults(faults);
    EXPECT_EQ(Transact(ProgramLink(), "Service\r", "Service mode started", 100),
              TransactResult::Ok);
    // rfind at position 0 is a starts-with test: the buffer begins with the expected text.
    EXPECT_EQ(Received().rfind("Service mode started", 0), 0u) << Received();
}

TEST_F(TransactTest, SilentLoggerGetsThreeAttemptsWithLongerSettleDelaysAndNoResponse) {
    EnterServiceMode();
    sim::FaultOptions faults;
    faults.silent = true;
    logger.SetFaults(faults);
    logger.ClearCommandLog();

    // Poll limit 2 makes three silent reads, 300 ms per attempt, so the gaps must reach 50 + 300 -
    // 25 = 325 ms and 150 + 300 - 25 = 425 ms.
    const int pollLimit = 2;
    EXPECT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", pollLimit),
              TransactResult::NoResponse);
    // No response leaves ReceiveBuffer empty.
    EXPECT_EQ(Received(), "");

    const auto log = logger.CommandLog();
    ASSERT_EQ(log.size(), 3u);
    for (const auto& command : log) EXPECT_EQ(command.text, "Config1?\r");
    // Each attempt: its settle delay, then poll limit + 1 silent reads of 100 ms each. The
    // simulator stamps a command when its thread gets to read it, which a loaded machine
    // delays by a few milliseconds; the slack stays well below the 100 ms that tell the
    // settle delays apart.
    const long silentReads = (pollLimit + 1) * 100;
    constexpr long StampSlack = 25;
    EXPECT_GE(Milliseconds(log[1].time - log[0].time), 50 + silentReads - StampSlack);
    EXPECT_GE(Milliseconds(log[2].time - log[1].time), 150 + silentReads - StampSlack);
}

TEST(LinkTimingTest, FewerPollsCutOnlyTheLongQueriesAndNeverBelowTheShortOnes) {
    // In the cases, limits up to 70 stay as they are and larger ones fall to 20 %, for example 550
    // to 110, with 350 landing exactly on 70; Real() keeps every limit.
    LinkTiming fewer;
    fewer.pollPercent = 20;
    const struct {
        int limit, real, cut;
    } cases[] = {{2, 2, 2}, {10, 10, 10}, {70, 70, 70}, {350, 350, 70}, {550, 550, 110},
                 {1000, 1000, 200}};
    for (const auto& c : cases) {
        EXPECT_EQ(LinkTiming::Real().Polls(c.limit), c.real) << c.limit;
        EXPECT_EQ(fewer.Polls(c.limit), c.cut) << c.limit;
    }
}

TEST_F(TransactTest, OversizedReplyFillsReceiveBufferWithoutOverrunningIt) {
    EnterServiceMode();
    sim::FaultOptions faults;
    faults.oversizedReply = true;
    logger.SetFaults(faults);

    // The closing OK lies beyond what the buffer keeps, so no attempt can match it.
    EXPECT_EQ(Transact(ProgramLink(), "Config1?\r", "\r\nOK", 100), TransactResult::NoResponse);
    // The buffer holds ReceiveBufferSize - 1 characters with the NUL in its last byte, and they
    // are the reply's start.
    EXPECT_EQ(std::strlen(ReceiveBuffer), ReceiveBufferSize - 1);
    EXPECT_EQ(ReceiveBuffer[ReceiveBufferSize - 1], '\0');
    EXPECT_EQ(Received().rfind("a 1,", 0), 0u) << "the kept text is the start of the reply";
    EXPECT_NE(Received().find("------ 0001 ---"), std::string::npos);
}

TEST_F(TransactTest, HangUpDuringAReplyRaisesCSerialException) {
    EnterServiceMode();
    sim::FaultOptions faults;
    faults.hangUpDuring = "Config1?\r";
    logger.SetFaults(faults);
    // Transact must throw; the error is EIO, which LinkErrorFromException turns into
    // LinkCommunicationError.
    try {
        Transact(ProgramLink(), "Config1?\r", "\r\nOK", 350);
        FAIL() << "the hang-up went unnoticed";
    } catch (const CSerialException& exception) {
        EXPECT_EQ(exception.m_dwError, static_cast<uint32_t>(EIO));
        EXPECT_EQ(LinkErrorFromException(exception), LinkCommunicationError);
    }
}

// The far end scripted by the test: it answers the first write with text that does not match.
TEST(TransactScriptedLineTest, TextOfAnEarlierAttemptDoesNotStayInReceiveBuffer) {
    PtyPeer peer;
    MapPorts("COM250=" + peer.DevicePath());
    OpenWithLinkTimeouts(9600);
    // Reads each three-byte command and answers "busy" first, then "ready" and "OK"; any other
    // command ends the thread and leaves Transact unanswered.
    std::thread logger([&peer] {
        for (const char* answer : {"busy\r\n", "ready\r\nOK\r\n"}) {
            if (peer.Read(3, 5s) != "Q?\r") return;
            peer.Write(answer);
        }
    });
    // Twenty polls of 100 ms for each attempt: "busy" must reach the first attempt, also on a
    // machine busy enough to hold the far end's thread back for a few hundred milliseconds.
    const TransactResult result = Transact(ProgramLink(), "Q?\r", "OK", 20);
    logger.join();
    // No fixture closes LoggerPort here, so the test closes it itself.
    LoggerPort.Close();
    EXPECT_EQ(result, TransactResult::Ok);
    // Only the second attempt's text may remain: "busy" from the first must be gone.
    EXPECT_EQ(Received(), "ready\r\nOK\r\n");
}

class ProbePortTest : public ::testing::Test {
protected:
    // Also clears the trace variable so later tests run without it.
    void TearDown() override {
        LoggerPort.Close();
        ::unsetenv("BREVANTSETUP_TRACE");
    }
};

TEST_F(ProbePortTest, ProbeSucceedsOnAFreePortAndFailsQuietlyOnMissingAndHeldOnes) {
    PtyPeer free;
    PtyPeer held;
    // COM3 opens freely, COM7 is held by otherProgram, COM9 names a missing device and port 200
    // has no mapping.
    MapPorts("COM3=" + free.DevicePath() + " COM7=" + held.DevicePath() + " COM9=/nonexistent/tty");
    CSerialPort otherProgram;
    otherProgram.Open(7);

    // Success gives 1 and leaves LoggerPort closed; each failure gives -1 without throwing.
    EXPECT_EQ(ProbePort(3), 1);
    EXPECT_FALSE(LoggerPort.IsOpen()) << "the probe closes the port again";
    int result = 0;
    EXPECT_NO_THROW(result = ProbePort(7));
    EXPECT_EQ(result, -1);
    EXPECT_NO_THROW(result = ProbePort(9));
    EXPECT_EQ(result, -1);
    EXPECT_NO_THROW(result = ProbePort(200));
    EXPECT_EQ(result, -1);

    ::setenv("BREVANTSETUP_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    ProbePort(9);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "): Handle Exception, Message:No such file or directory\n"),
              std::string::npos);
}

TEST_F(ProbePortTest, AvailablePortsMarksExactlyThePortsThatOpen) {
    PtyPeer first;
    PtyPeer second;
    PtyPeer held;
    MapPorts("COM3=" + first.DevicePath() + " COM255=" + second.DevicePath() +
             " COM7=" + held.DevicePath() + " COM9=/nonexistent/tty");
    CSerialPort otherProgram;
    otherProgram.Open(7);

    ConfigurationModel model;
    // Prefilling with 1 makes any entry the probe skips show up for the ports that cannot open,
    // and 42 marks index 0 as untouched.
    model.AvailablePorts.fill(1);
    model.AvailablePorts[0] = 42;
    ProbeAvailablePorts(model);

    EXPECT_EQ(model.AvailablePorts[0], 42) << "entry 0 is not a port";
    // The index is the port number, so COM255 checks the last probed entry.
    for (int port = 1; port < PortTableSize; ++port)
        EXPECT_EQ(model.AvailablePorts[port], (port == 3 || port == 255) ? 1 : 0) << port;
}

}  // namespace
}  // namespace brevant
