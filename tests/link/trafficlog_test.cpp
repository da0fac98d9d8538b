// The traffic log on the logger's port: the operations against the logger simulator, and the
// byte-exact cases (pieces of a reply, control and 8-bit bytes) against a bare pseudo-terminal.
#include "link/trafficlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "link/operationrunner.h"
#include "link/serialport.h"
#include "tests/support/ptypeer.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;

// Keeps every entry; the test thread reads them while the worker adds more.
class RecordingSink : public TrafficSink {
public:
    // Called on whichever thread the log reports from, the worker during an operation; the lock
    // keeps entries_ consistent with the test thread's reads, and notify_all wakes WaitForEntries
    // to recheck its count.
    void TrafficRecorded(const TrafficEntry& entry) override {
        std::lock_guard<std::mutex> hold(mutex_);
        entries_.push_back(entry);
        arrived_.notify_all();
    }
    // Returns a copy made under the lock, so callers can walk it while the worker keeps appending.
    std::vector<TrafficEntry> Entries() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return entries_;
    }
    // All entries of one direction, their texts joined.
    std::string Joined(TrafficDirection direction) const {
        // Works on the copy from Entries, so no lock is held while joining; a reply split over
        // reads as "OK<CR>" and "<LF>" joins to "OK<CR><LF>", so a search can match across
        // entries.
        std::string joined;
        for (const TrafficEntry& e : Entries()) {
            if (e.direction == direction) joined += e.text;
        }
        return joined;
    }
    // Blocks until at least count entries exist or 20 s pass, returning false on timeout so the
    // caller can ASSERT instead of hanging; the predicate also counts entries that arrived before
    // the wait began.
    bool WaitForEntries(std::size_t count) {
        std::unique_lock<std::mutex> hold(mutex_);
        return arrived_.wait_for(hold, 20s, [&] { return entries_.size() >= count; });
    }

private:
    // mutable so the const Entries() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<TrafficEntry> entries_;
};

// Discards progress, keeps each message box text and records the outcome; OperationFinished wakes
// WaitFinished.
class FinishedFrontEnd : public OperationFrontEnd {
public:
    void ShowProgress(int) override {}
    // Only the text is kept: any box at all counts as a failure in Run.
    void ShowMessageBox(const std::string&, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes.push_back(text);
    }
    void OperationFinished(const OperationOutcome& result) override {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome = result;
        finished_ = true;
        done_.notify_all();
    }
    // The predicate on finished_ means a finish that came before the wait is not missed; false
    // after 120 s.
    bool WaitFinished() {
        std::unique_lock<std::mutex> hold(mutex_);
        return done_.wait_for(hold, 120s, [&] { return finished_; });
    }

    // Read by the tests without the lock, only after WaitFinished returned and the runner was
    // joined.
    OperationOutcome outcome;
    std::vector<std::string> boxes;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
};

class TrafficWithLogger : public ::testing::Test {
protected:
    // The model's port name reaches the simulator through the COM250 mapping, and its baud rate is
    // the simulator's own line speed.
    void SetUp() override {
        logger.Start();
        test::MapPorts("COM250=" + logger.DevicePath());
        ApplyDefaults(model);
        model.PcCom.Port = "COM250";
        model.PcCom.BaudRate = std::to_string(logger.LineSpeed());
    }
    void TearDown() override {
        // The port is closed before the simulator stops.
        LoggerPort.Close();
        logger.Stop();
    }

    // Starts the operation through the given member function, waits for it to finish and joins the
    // worker; the boxes message is only built when the assertion fails, so boxes[0] exists then.
    void Run(StartResult (OperationRunner::*start)(const ConfigurationModel&, OperationFrontEnd&),
             FinishedFrontEnd& frontEnd) {
        ASSERT_TRUE((runner.*start)(model, frontEnd));
        ASSERT_TRUE(frontEnd.WaitFinished());
        runner.Join();
        ASSERT_TRUE(frontEnd.boxes.empty()) << frontEnd.boxes[0];
    }

    sim::LoggerSimulator logger;
    ConfigurationModel model;
    // Waits at a tenth, but a read waits 40 ms for a reply and the polls are the real ones: what
    // is checked is the log, not the timing, and a loaded machine (a sanitizer build beside
    // other tests) may answer late. It takes no longer while the logger answers in time.
    OperationRunner runner{LinkTiming{10, 10, 40, 100}};
};

TEST_F(TrafficWithLogger, RetrievalLogsCommandsAndRepliesWithTheSecretsMasked) {
    RecordingSink sink;
    {
        // Log and front end live in an inner scope, so the log is detached after the operation
        // finished and before the entries are read.
        TrafficLog log(LoggerPort, sink);
        FinishedFrontEnd frontEnd;
        Run(&OperationRunner::StartRetrieval, frontEnd);
    }
    const std::vector<TrafficEntry> entries = sink.Entries();
    ASSERT_FALSE(entries.empty());
    // Every entry's time must look like "14:03:59.012": hours, minutes, seconds and three digits
    // of milliseconds.
    const std::regex time("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}");
    for (const TrafficEntry& e : entries) EXPECT_TRUE(std::regex_match(e.time, time)) << e.time;

    // One entry per command written, in the order sent.
    std::vector<std::string> sent;
    for (const TrafficEntry& e : entries) {
        if (e.direction == TrafficDirection::Sent) sent.push_back(e.text);
    }
    // The carriage return is logged as "<CR>"; the commands between the leading wake-up, Exit,
    // Service and the closing Exit depend on the retrieval.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "<CR>");
    EXPECT_EQ(sent[1], "Exit<CR>");
    EXPECT_EQ(sent[2], "Service<CR>");
    EXPECT_EQ(sent.back(), "Exit<CR>");
    TrafficEntry service;
    for (const TrafficEntry& e : entries) {
        if (e.text == "Service<CR>") service = e;
    }
    // A sent entry's line is its time, " > " and the text.
    EXPECT_EQ(TrafficLine(service), service.time + " > Service<CR>");

    // Received entries are joined because one reply line may be spread over several reads.
    const std::string received = sink.Joined(TrafficDirection::Received);
    EXPECT_NE(received.find("Service mode started<CR><LF>OK<CR><LF>"), std::string::npos);
    const ConfigurationModel held = logger.Configuration();
    EXPECT_NE(received.find("Name " + held.System.Name + "<CR><LF>"), std::string::npos);
    // Each secret key keeps its name and space but its value shows as four asterisks.
    for (const char* key : {"ModemPIN ", "Password ", "PasswordConfig ", "PasswordApn "})
        EXPECT_NE(received.find(std::string(key) + "****<CR><LF>"), std::string::npos) << key;
    for (const std::string& secret : {held.Modem.ModemPIN, held.Modem.Password,
                                      held.Modem.PasswordConfig, held.Modem.PasswordApn}) {
        // A secret must not be empty, or the search string would be a lone space.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(received.find(" " + secret), std::string::npos) << secret;
    }
}

TEST_F(TrafficWithLogger, UploadLogsTheSecretsItSendsMasked) {
    model.Modem.ModemPIN = "4711";
    model.Modem.Password = "mail-secret";
    model.Modem.PasswordConfig = "config-secret";
    model.Modem.PasswordApn = "apn-secret";
    RecordingSink sink;
    {
        TrafficLog log(LoggerPort, sink);
        FinishedFrontEnd frontEnd;
        Run(&OperationRunner::StartUpload, frontEnd);
    }
    std::vector<std::string> sent;
    for (const TrafficEntry& e : sink.Entries()) {
        if (e.direction == TrafficDirection::Sent) sent.push_back(e.text);
    }
    // Each masked key must be sent exactly once.
    for (const char* line : {"ModemPIN ****<CR>", "Password ****<CR>", "PasswordConfig ****<CR>",
                             "PasswordApn ****<CR>"})
        EXPECT_EQ(std::count(sent.begin(), sent.end(), line), 1) << line;
    EXPECT_EQ(sent.back(), "Exit<CR>");
    // Neither direction may contain any of the four values.
    const std::string all =
        sink.Joined(TrafficDirection::Sent) + sink.Joined(TrafficDirection::Received);
    for (const char* secret : {"4711", "mail-secret", "config-secret", "apn-secret"})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret;
    // Only the log is masked: the logger got the values.
    EXPECT_EQ(logger.Configuration().Modem.ModemPIN, "4711");
    EXPECT_EQ(logger.Configuration().Modem.PasswordApn, "apn-secret");
}

TEST_F(TrafficWithLogger, DetachingWhileAnOperationRunsEndsTheEntriesAndNotTheOperation) {
    // With the slow line the retrieval still runs after six entries, so the log is destroyed while
    // the worker uses the port.
    sim::FaultOptions slow;
    slow.slowBaud = 9600;  // a retrieval of a second or more
    logger.SetFaults(slow);
    RecordingSink sink;
    auto log = std::make_unique<TrafficLog>(LoggerPort, sink);
    FinishedFrontEnd frontEnd;
    ASSERT_TRUE(runner.StartRetrieval(model, frontEnd));
    ASSERT_TRUE(sink.WaitForEntries(6));
    // Destroying the TrafficLog detaches it from LoggerPort; the count taken right after must not
    // grow, while the operation still ends with the logger's name.
    log.reset();
    const std::size_t atDetach = sink.Entries().size();
    ASSERT_TRUE(frontEnd.WaitFinished());
    runner.Join();

    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(frontEnd.outcome.linkError, LinkOk);
    ASSERT_TRUE(frontEnd.outcome.model);
    EXPECT_EQ(frontEnd.outcome.model->System.Name, logger.Configuration().System.Name);
    EXPECT_EQ(sink.Entries().size(), atDetach);
}

// A bare pseudo-terminal: the test writes exactly the pieces each read gets.
class TrafficOnTerminal : public ::testing::Test {
protected:
    // A 10 ms interval and 100 ms total constant let each read return soon after the written
    // piece, so each read takes exactly one piece.
    void SetUp() override {
        port.Open(peer.DevicePath(), 9600);
        SerialTimeouts timeouts;
        timeouts.ReadInterval = 10;
        timeouts.ReadTotalConstant = 100;
        port.SetTimeouts(timeouts);
    }

    // Each piece written by the far end, then taken by one read: the entries' texts.
    std::vector<std::string> ReceivedPieces(const std::vector<std::string>& pieces) {
        // A new TrafficLog and sink for each call, so entries of one case never mix with
        // another's.
        RecordingSink sink;
        TrafficLog log(port, sink);
        for (const std::string& piece : pieces) {
            peer.Write(piece);
            char buffer[128];
            // The read must take the whole piece and nothing more, so each entry matches one
            // piece; 128 bytes exceed every piece.
            EXPECT_EQ(port.Read(buffer, sizeof buffer), piece.size());
        }
        std::vector<std::string> texts;
        for (const TrafficEntry& e : sink.Entries()) {
            EXPECT_EQ(e.direction, TrafficDirection::Received);
            texts.push_back(e.text);
        }
        return texts;
    }

    test::PtyPeer peer;
    CSerialPort port;
};

TEST_F(TrafficOnTerminal, ReceivedPiecesAreShownAndMaskedAcrossReads) {
    using Texts = std::vector<std::string>;
    // Masking carries across reads: in "value split" the second read's "34" is still value and
    // becomes "****"; in "key split" "Passw" shows plain until "ord " completes the key, then
    // "mail" and "-pw" are each masked and the LF starts a line whose PasswordApn value is masked
    // too. A key counts only at a line start and followed by a space, a BEL inside a key still
    // matches, and nothing follows an empty value.
    const struct {
        const char* name;
        Texts pieces;
        Texts entries;
    } cases[] = {
        {"value split",
         {"ModemPIN 12", "34\r\nModemNumber 5\r\n"},
         {"ModemPIN ****", "****<CR><LF>ModemNumber 5<CR><LF>"}},
        {"key split",
         {"OK\r\nPassw", "ord mail", "-pw\r", "\nPasswordApn x\r\n"},
         {"OK<CR><LF>Passw", "ord ****", "****<CR>", "<LF>PasswordApn ****<CR><LF>"}},
        {"key with a longer key's start",
         {"PasswordConfig abc\r\nPasswordX 1\r\n"},
         {"PasswordConfig ****<CR><LF>PasswordX 1<CR><LF>"}},
        {"empty value", {"ModemPIN \r\n"}, {"ModemPIN <CR><LF>"}},
        {"noise inside the key", {"Modem\x07PIN 99\r\n"}, {"Modem<07>PIN ****<CR><LF>"}},
        {"key not at the line start", {"Name ModemPIN 1\r\n"}, {"Name ModemPIN 1<CR><LF>"}},
        {"control and 8-bit bytes",
         {std::string("\x01\x1b\t A<~\x7f\x80\xff\0z", 12)},
         {"<01><1B><09> A<~<7F><80><FF><00>z"}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReceivedPieces(c.pieces), c.entries);
    }
}

TEST_F(TrafficOnTerminal, BytesReceivedBeforeAHangUpAreLogged) {
    SerialTimeouts patient;
    patient.ReadInterval = 5000;  // the read is still waiting for more when the line goes
    port.SetTimeouts(patient);
    RecordingSink sink;
    TrafficLog log(port, sink);
    // Written before the hang-up thread starts, so the read already holds these bytes.
    peer.Write("a 1, M=");
    std::thread hangUp([&] {
        // The sleep lets the read take the bytes and start waiting for more before the line goes.
        std::this_thread::sleep_for(100ms);
        peer.HangUp();
    });
    char buffer[128];
    EXPECT_THROW(port.Read(buffer, sizeof buffer), CSerialException);
    hangUp.join();
    const std::vector<TrafficEntry> entries = sink.Entries();
    // The read throws, yet the seven bytes it had taken still make exactly one entry.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "a 1, M=");
}

}  // namespace
}  // namespace brevant
