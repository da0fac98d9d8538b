// Loggers behind serial device servers: the port and the operations over ser2net (raw TCP and
// Telnet with COM-port control) and socat (raw TCP) on loopback, with the simulator or a bare
// pseudo-terminal on the device's side; and what the user is told when the network fails.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/linkerror.h"
#include "link/operationend.h"
#include "link/operationrunner.h"
#include "link/portmap.h"
#include "link/serialport.h"
#include "tests/support/deviceserver.h"
#include "tests/support/ptypeer.h"
#include "tests/support/setuptext.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;
using Kind = test::DeviceServer::Kind;

constexpr char NetworkPortName[] = "COM40";
constexpr int NetworkPortNumber = 40;

struct ServerCase {
    const char* name;
    Kind kind;
};
const ServerCase Servers[] = {
    {"socat_raw", Kind::SocatRaw},
    {"ser2net_raw", Kind::Ser2netRaw},
    {"ser2net_rfc2217", Kind::Ser2netRfc2217},
};
std::string ServerName(const ::testing::TestParamInfo<ServerCase>& info) {
    return info.param.name;
}

// Shows nothing and hands the operation's end over.
class Ending : public OperationFrontEnd {
public:
    void ShowProgress(int) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    void OperationFinished(const OperationOutcome& outcome) override { end_.Finish(outcome); }
    OperationOutcome Wait() {
        const std::optional<OperationOutcome> outcome = end_.WaitFor(60s);
        EXPECT_TRUE(outcome) << "the operation did not end";
        return outcome.value_or(OperationOutcome{});
    }

private:
    OperationEnd end_;
};

class LiveLines : public LiveFrontEnd {
public:
    void ReadingStarted(const std::vector<std::string>&) override {}
    void LineReceived(const std::string& line) override {
        std::lock_guard<std::mutex> hold(mutex_);
        lines_.push_back(line);
        changed_.notify_all();
    }
    void RowReceived(const LiveRow&) override {}
    void TextDropped(std::size_t) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    void ReadingFinished(int linkError, const std::string& cause) override {
        std::lock_guard<std::mutex> hold(mutex_);
        linkError_ = linkError;
        cause_ = cause;
        finished_ = true;
        changed_.notify_all();
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(mutex_);
        return lines_;
    }
    std::vector<std::string> WaitForLines(std::size_t count) {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait_for(hold, 20s, [&] { return lines_.size() >= count || finished_; });
        return lines_;
    }
    int WaitFinished() {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait_for(hold, 20s, [&] { return finished_; });
        return finished_ ? linkError_ : -1;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    int linkError_ = -1;
    std::string cause_;
    bool finished_ = false;
};

// The simulator on a pseudo-terminal, served on loopback and mapped as COM40.
class OverNetwork : public ::testing::TestWithParam<ServerCase> {
protected:
    void SetUp() override {
        const std::string missing = test::DeviceServer::Unavailable(GetParam().kind);
        if (!missing.empty()) GTEST_SKIP() << missing;
        logger.Start();
        server = std::make_unique<test::DeviceServer>(GetParam().kind, logger.DevicePath(),
                                                      logger.LineSpeed());
        test::MapPorts(std::string(NetworkPortName) + "=" + server->Address());
        ApplyDefaults(model);
        model.PcCom.Port = NetworkPortName;
        model.PcCom.BaudRate = std::to_string(logger.LineSpeed());
    }
    void TearDown() override {
        runner.RequestStop();
        runner.Join();
        LoggerPort.Close();
        server.reset();
        logger.Stop();
    }

    OperationOutcome Run(StartResult (OperationRunner::*start)(const ConfigurationModel&,
                                                               OperationFrontEnd&)) {
        Ending end;
        EXPECT_TRUE((runner.*start)(model, end));
        const OperationOutcome outcome = end.Wait();
        runner.Join();
        ApplyOperationResult(outcome, model);
        return outcome;
    }

    sim::LoggerSimulator logger;
    std::unique_ptr<test::DeviceServer> server;
    ConfigurationModel model;
    // The relay between the port and the logger has a latency of its own, which a busy machine
    // stretches past the compressed reads' 10 ms: the reads keep the logger's timing, and only
    // the fixed waits are compressed.
    OperationRunner runner{
        LinkTiming{10, LinkTiming::Real().readIntervalMs, LinkTiming::Real().readTotalMs}};
};

TEST_P(OverNetwork, RetrievalReadsTheWholeConfiguration) {
    const OperationOutcome outcome = Run(&OperationRunner::StartRetrieval);
    EXPECT_EQ(outcome.linkError, LinkOk) << outcome.linkErrorCause;
    EXPECT_EQ(test::SetupText(model), test::SetupText(logger.Configuration()));
    EXPECT_EQ(model.System.SN, logger.Configuration().System.SN);
    EXPECT_FALSE(LoggerPort.IsOpen());
}

TEST_P(OverNetwork, CheckedSendIsReadBackEqual) {
    ASSERT_EQ(Run(&OperationRunner::StartRetrieval).linkError, LinkOk);
    model.System.Name = "Over the network";
    model.Outputs[11].Alias = "Wind";

    Ending end;
    SendChecks checks;
    checks.verify = true;
    ASSERT_TRUE(runner.StartCheckedUpload(model, checks, end));
    const OperationOutcome outcome = end.Wait();
    runner.Join();

    EXPECT_EQ(outcome.linkError, LinkOk) << outcome.linkErrorCause;
    EXPECT_TRUE(outcome.noResponseList.empty()) << outcome.noResponseList;
    ASSERT_NE(outcome.checks, nullptr);
    EXPECT_TRUE(outcome.checks->verified);
    EXPECT_TRUE(outcome.checks->differences.empty());
    EXPECT_EQ(logger.Configuration().System.Name, "Over the network");
    EXPECT_EQ(logger.Configuration().Outputs[11].Alias, "Wind");
}

TEST_P(OverNetwork, LiveViewShowsTheLoggersLines) {
    LiveLines live;
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    // Lines printed before the connection is made may be lost, as on a real line: the logger
    // says it started until the first of those arrives, then prints a data line.
    for (int i = 0; i < 100 && live.Lines().empty(); ++i) {
        logger.Print("Logger started\r\n");
        std::this_thread::sleep_for(100ms);
    }
    logger.Print("05.03.2024 12:00:00 1.5 20.1\r\n");
    std::vector<std::string> lines;
    for (int i = 0; i < 100; ++i) {
        lines = live.WaitForLines(lines.size() + 1);
        if (!lines.empty() && lines.back() != "Logger started") break;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "05.03.2024 12:00:00 1.5 20.1");
    lines.pop_back();
    for (const std::string& line : lines) EXPECT_EQ(line, "Logger started");
    runner.StopLiveReading();
    EXPECT_EQ(live.WaitFinished(), LinkOk);
    runner.Join();
    EXPECT_TRUE(logger.CommandLog().empty()) << "the live view sends nothing to the logger";
}

TEST_P(OverNetwork, ADroppedConnectionIsACommunicationErrorThatSaysSo) {
    sim::FaultOptions faults;
    faults.silentFrom = "Config3?\r";
    logger.SetFaults(faults);
    Ending end;
    ASSERT_TRUE(runner.StartRetrieval(model, end));
    ASSERT_TRUE(logger.WaitForCommand("Config3?\r", 20s));
    server->Stop();
    const OperationOutcome outcome = end.Wait();
    runner.Join();

    EXPECT_EQ(outcome.linkError, LinkCommunicationError);
    EXPECT_EQ(outcome.linkErrorCause, std::string(NetworkPortName) + " (" +
                                          PortDevicePath(NetworkPortNumber) +
                                          "): the connection was dropped (closed by the far end)");
}

INSTANTIATE_TEST_SUITE_P(Servers, OverNetwork, ::testing::ValuesIn(Servers), ServerName);

// A bare pseudo-terminal behind ser2net's Telnet mode: what the port does to the far line.
class ComPortControl : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::DeviceServer::Unavailable(Kind::Ser2netRfc2217);
        if (!missing.empty()) GTEST_SKIP() << missing;
        server =
            std::make_unique<test::DeviceServer>(Kind::Ser2netRfc2217, peer.DevicePath(), 9600);
        test::MapPorts(std::string(NetworkPortName) + "=" + server->Address());
    }
    void TearDown() override { LoggerPort.Close(); }

    test::PtyPeer peer;
    std::unique_ptr<test::DeviceServer> server;
};

TEST_F(ComPortControl, SetsTheFarLinesSpeedAsALocalPortWould) {
    for (uint32_t baud : {19200u, 115200u, 4800u}) {
        LoggerPort.Open(NetworkPortNumber, baud);
        EXPECT_EQ(peer.LineSpeed(), static_cast<int>(baud));
        CSerialPort::SerialSettings settings;
        LoggerPort.GetState(settings);
        EXPECT_EQ(settings.BaudRate, baud);
        LoggerPort.Close();
    }
}

TEST_F(ComPortControl, CarriesTheByte0xFFBothWays) {
    LoggerPort.Open(NetworkPortNumber, 9600);
    SerialTimeouts timeouts;
    timeouts.ReadTotalConstant = 3000;
    LoggerPort.SetTimeouts(timeouts);

    // 0xFF is Telnet's command byte: alone, doubled, at the end, and as a command would look.
    const std::string sent("\xFF\x01\xFF\xFF\r\nA\xFF\xFB\x2C\xFF", 11);
    LoggerPort.WriteEx(sent.data(), sent.size());
    EXPECT_EQ(peer.Read(sent.size(), 3s), sent);

    const std::string reply("\xFF\xFAOK\xFF\xF0\r\n\xFF", 9);
    peer.Write(reply);
    std::string received(reply.size(), '\0');
    EXPECT_EQ(LoggerPort.Read(received.data(), received.size()), reply.size());
    EXPECT_EQ(received, reply);
}

// What a failed connection tells the user, as an operation reports it.
LinkFailure FailureOpening(const std::string& address) {
    test::MapPorts(std::string(NetworkPortName) + "=" + address);
    CSerialPort port;
    try {
        port.Open(NetworkPortNumber, 9600);
    } catch (const CSerialException& exception) {
        return DescribeLinkFailure(exception.m_dwError, NetworkPortName, address);
    }
    ADD_FAILURE() << address << " opened";
    return {};
}

TEST(NetworkPortFailures, NameTheAddressAndWhatWentWrong) {
    const int closed = test::FreeLoopbackPort();
    const std::string refusedAt = "127.0.0.1:" + std::to_string(closed);
    const LinkFailure refused = FailureOpening("tcp://" + refusedAt);
    EXPECT_EQ(refused.linkError, LinkPortNotFound);
    EXPECT_EQ(refused.cause, "Cannot connect to " + refusedAt + ": connection refused");

    const LinkFailure unknown = FailureOpening("tcp://no-such-host.invalid:4001");
    EXPECT_EQ(unknown.linkError, LinkPortNotFound);
    EXPECT_EQ(unknown.cause, "Cannot connect to no-such-host.invalid:4001: host name not known");

    // No answer over raw TCP is no matter of the PC's rate; over Telnet it is, as on a local port.
    EXPECT_EQ(NoResponseCause(NetworkPortName, "tcp://10.0.0.5:4001", "9600"),
              "No answer on COM40 (tcp://10.0.0.5:4001). Check the device server's line settings "
              "(the logger's rate), the cable and the logger's power.");
    EXPECT_EQ(NoResponseCause(NetworkPortName, "rfc2217://10.0.0.5:2217", "9600"),
              "No answer on COM40 (rfc2217://10.0.0.5:2217) at 9600 baud. Check the cable, the "
              "logger's power and the PC baud rate.");

    const LinkFailure malformed = FailureOpening("tcp://10.0.0.5");
    EXPECT_EQ(malformed.linkError, LinkPortNotFound);
    EXPECT_EQ(malformed.cause, std::string(NetworkPortName) +
                                   " (tcp://10.0.0.5): not a network address "
                                   "(tcp://HOST:PORT or rfc2217://HOST:PORT)");
}

// A loopback port that takes connections (into the kernel's queue of backlog + 1) and never
// accepts one or says a word.
class SilentListener {
public:
    explicit SilentListener(int backlog) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        if (::bind(fd_, Address(), sizeof address_) != 0 || ::listen(fd_, backlog) != 0 ||
            ::getsockname(fd_, Address(), &length) != 0)
            ADD_FAILURE() << "no loopback listener";
    }
    ~SilentListener() {
        for (int fd : queued_) ::close(fd);
        ::close(fd_);
    }
    std::string HostAndPort() const {
        return "127.0.0.1:" + std::to_string(ntohs(address_.sin_port));
    }
    // Connects count times without anyone accepting: a full queue drops later requests.
    void FillQueue(int count) {
        for (int i = 0; i < count; ++i) {
            queued_.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            ::connect(queued_.back(), Address(), sizeof address_);
        }
        std::this_thread::sleep_for(200ms);  // the handshakes complete
    }

private:
    sockaddr* Address() { return reinterpret_cast<sockaddr*>(&address_); }

    int fd_ = -1;
    sockaddr_in address_{};
    std::vector<int> queued_;
};

// A listener whose queue of connections nobody accepts is full: the kernel drops further
// connection requests, as a black-holed address does, and the attempt runs out of time.
TEST(NetworkPortFailures, AConnectionNotMadeWithinFiveSecondsSaysSo) {
    SilentListener listener(0);
    listener.FillQueue(4);
    const std::string hostAndPort = listener.HostAndPort();

    const auto start = std::chrono::steady_clock::now();
    const LinkFailure late = FailureOpening("tcp://" + hostAndPort);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(late.linkError, LinkPortNotFound);
    EXPECT_EQ(late.cause, "Cannot connect to " + hostAndPort + ": no answer within 5 s");
    EXPECT_GE(waited, 4900ms) << "the attempt gives up only after its time";
}

// A server that takes the connection and then says nothing: no COM-port control is offered,
// which an rfc2217:// port finds out within the connect time, while a raw one is content.
TEST(NetworkPortFailures, ATelnetPortNeedsAServerThatOffersComPortControl) {
    const SilentListener listener(4);
    const std::string hostAndPort = listener.HostAndPort();

    const LinkFailure silent = FailureOpening("rfc2217://" + hostAndPort);
    EXPECT_EQ(silent.linkError, LinkCommunicationError);
    EXPECT_EQ(silent.cause, std::string(NetworkPortName) + " (rfc2217://" + hostAndPort +
                                "): the server does not offer COM-port control; use tcp:// for it");

    test::MapPorts(std::string(NetworkPortName) + "=tcp://" + hostAndPort);
    CSerialPort raw;
    EXPECT_NO_THROW(raw.Open(NetworkPortNumber, 9600));
    EXPECT_TRUE(raw.IsOpen());
    raw.Close();
}

}  // namespace
}  // namespace brevant
