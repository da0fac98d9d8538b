// The serial port against pseudo-terminals: opening and exclusivity, the read timeouts,
// hang-ups, the terminal settings put back on close; the port map and the error mapping.
#include "link/serialport.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "link/linkerror.h"
#include "link/portmap.h"
#include "tests/support/ptypeer.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::MapPorts;
using test::PtyPeer;

// The fixture's SetUp maps COM250 to its pseudo-terminal, so this number always means that peer;
// it lies outside the built-in map's 1 to 96.
constexpr int TestPort = 250;

// duration_cast truncates, so 99.9 ms counts as 99; the timing checks below compare these whole
// milliseconds against their bounds.
std::chrono::milliseconds::rep Milliseconds(Clock::duration duration) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// The error code Open fails with, 0 when it succeeds.
uint32_t OpenError(CSerialPort& port, int portNumber,
                   CSerialPort::Parity parity = CSerialPort::NoParity, uint32_t baud = 9600,
                   CSerialPort::FlowControl flow = CSerialPort::NoFlowControl,
                   bool overlapped = false) {
    try {
        // Byte size 8 and one stop bit are fixed here; parity comes before baud in this helper's
        // parameters, unlike in Open.
        port.Open(portNumber, baud, parity, 8, CSerialPort::OneStopBit, flow, overlapped);
    } catch (const CSerialException& exception) {
        return exception.m_dwError;
    }
    return 0;
}

// The same capture as OpenError for any callable: 0 when it returns, the exception's code when it
// throws CSerialException; any other exception escapes and fails the test.
template <typename Operation>
uint32_t ErrorOf(Operation operation) {
    try {
        operation();
    } catch (const CSerialException& exception) {
        return exception.m_dwError;
    }
    return 0;
}

// Runs body in a child process and returns its result (0..255) as the child's exit code.
int RunInChildProcess(const std::function<int()>& body) {
    // _exit in the child skips destructors and atexit handlers, so the forked copy of the test
    // framework never runs its own teardown or flushes the parent's buffered output a second time.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only the low eight bits of the child's result survive, which is why bodies return small
    // errno values or 254; a child killed by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts this process's descriptors whose /proc/self/fd link resolves to devicePath; the directory
// stream's own descriptor points at a directory, so it never matches.
int DescriptorsOpenOn(const std::string& devicePath) {
    int count = 0;
    DIR* directory = ::opendir("/proc/self/fd");
    while (dirent* entry = ::readdir(directory)) {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminator; the zeroed buffer and the size less one leave one, and a
        // longer target is cut and simply fails to match.
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && devicePath == target)
            ++count;
    }
    ::closedir(directory);
    return count;
}

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override { MapPorts("COM250=" + peer.DevicePath()); }
    // Only the trace switch is cleared here; the port map is set afresh by each SetUp.
    void TearDown() override { ::unsetenv("BREVANTSETUP_TRACE"); }

    PtyPeer peer;
    CSerialPort port;  // declared after the peer, so it closes before the peer hangs up
};

// Three ways to be missing: 0 is below any port, 251 is not mapped, 252 is mapped to a path that
// does not exist; each gives ENOENT, and the handle stays -1.
TEST_F(SerialPortTest, MissingPortFailsWithNotFoundAndReportsThePortNotFound) {
    MapPorts("COM250=" + peer.DevicePath() + " COM252=/nonexistent/ttyX");
    for (int missing : {0, 251, 252}) {
        SCOPED_TRACE(missing);
        try {
            port.Open(missing);
            FAIL() << "opened a missing port";
        } catch (const CSerialException& exception) {
            EXPECT_EQ(exception.m_dwError, static_cast<uint32_t>(ENOENT));
            EXPECT_EQ(exception.GetErrorMessage(), "No such file or directory");
            EXPECT_EQ(LinkErrorFromException(exception), LinkPortNotFound);
        }
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(port.m_hComm, -1);
    }
}

TEST_F(SerialPortTest, PortHeldByAnotherPortObjectIsRefusedAsInUseUntilItCloses) {
    port.Open(TestPort);
    CSerialPort other;
    const uint32_t error = OpenError(other, TestPort);
    // Either code is accepted, since both EWOULDBLOCK and EBUSY map to LinkPortInUse.
    EXPECT_TRUE(error == EWOULDBLOCK || error == EBUSY) << error;
    EXPECT_EQ(LinkErrorFromSerialError(error), LinkPortInUse);
    EXPECT_FALSE(other.IsOpen());

    port.Close();
    EXPECT_EQ(OpenError(other, TestPort), 0u);
}

TEST_F(SerialPortTest, PortLockedByAnotherProcessIsRefusedAsInUse) {
    // ready carries the child's verdict on taking the lock ('y' or 'n'); release keeps the child
    // alive, holding the lock, until the parent closes the write end.
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const std::string device = peer.DevicePath();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
        // The child takes only the lock, not exclusive mode, so the refusal below comes from the
        // lock alone.
        const char held = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(1);
        char done;
        // The child closed its copy of release[1], so the parent's close is the last writer gone
        // and this read returns 0.
        const ssize_t released = ::read(release[0], &done, 1);  // 0 once the parent closes its end
        ::_exit(released < 0 ? 1 : 0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');

    const uint32_t error = OpenError(port, TestPort);
    EXPECT_EQ(LinkErrorFromSerialError(error), LinkPortInUse) << error;
    EXPECT_FALSE(port.IsOpen());

    ::close(release[1]);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    // The child's exit closed its descriptor and with it the lock, so the same Open now succeeds.
    EXPECT_EQ(OpenError(port, TestPort), 0u);
}

// Exclusive mode is what keeps out a program that does not take the lock; as root it is
// checked from an unprivileged child, since root passes it.
TEST_F(SerialPortTest, UnprivilegedProgramCannotOpenAHeldPortAndCanOnceItIsClosed) {
    // Opened to everyone so the child, once it runs as the unprivileged user, can reach the device
    // at all; without this a refusal would be EACCES rather than EBUSY.
    ASSERT_EQ(::chmod(peer.DevicePath().c_str(), 0666), 0);
    const std::string device = peer.DevicePath();
    auto openAsUnprivileged = [&device] {
        return RunInChildProcess([&device] {
            // The group is dropped before the user, since after setuid the process may no longer
            // change its group; 254 marks a failed drop and matches neither expected result.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 254;
            const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            return fd >= 0 ? 0 : errno;
        });
    };

    port.Open(TestPort);
    EXPECT_EQ(openAsUnprivileged(), EBUSY);
    EXPECT_EQ(LinkErrorFromSerialError(EBUSY), LinkPortInUse);
    port.Close();
    EXPECT_EQ(openAsUnprivileged(), 0) << "exclusive mode outlived Close";
}

TEST_F(SerialPortTest, OpeningAnOpenPortClosesTheOldDescriptorFirst) {
    port.Open(TestPort);
    // Were the first descriptor still open, its lock would refuse this second open.
    EXPECT_EQ(OpenError(port, TestPort, CSerialPort::NoParity, 19200), 0u);
    // One descriptor after reopening at 19200 shows the first was closed rather than leaked.
    EXPECT_EQ(DescriptorsOpenOn(peer.DevicePath()), 1);
}

TEST_F(SerialPortTest, ClosingTwiceIsHarmlessAndAClosedPortRefusesWork) {
    port.Open(TestPort);
    port.Close();
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(DescriptorsOpenOn(peer.DevicePath()), 0);

    char buffer[8] = {};
    // Each operation on the closed port must throw EBADF rather than act on the stale handle -1.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"Purge", [&] { port.Purge(CSerialPort::PurgeRxClear); }},
        {"ReadEx", [&] { port.ReadEx(buffer, sizeof buffer); }},
        {"WriteEx", [&] { port.WriteEx("x", 1); }},
        {"SetTimeouts", [&] { port.SetTimeouts(SerialTimeouts{}); }},
        {"Flush", [&] { port.Flush(); }},
    };
    for (const auto& [name, operation] : operations)
        EXPECT_EQ(ErrorOf(operation), static_cast<uint32_t>(EBADF)) << name;
}

TEST_F(SerialPortTest, CloseRestoresTheTerminalSettingsOpenFound) {
    // A second descriptor on the same terminal: terminal settings belong to the device, so this
    // one sees what the port sets and what Close puts back. It is opened before the port, so the
    // port's exclusive mode does not shut it out.
    const int watcher = ::open(peer.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(watcher, 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(watcher, &before), 0);
    // A fresh pseudo-terminal starts in canonical mode, which gives the comparison after Close
    // something the port must undo.
    ASSERT_TRUE(before.c_lflag & ICANON);

    port.Open(TestPort, 115200);
    termios during{};
    ASSERT_EQ(::tcgetattr(watcher, &during), 0);
    // Raw mode: no line editing, no echo, no signal characters; CLOCAL lets the port ignore modem
    // status lines.
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_TRUE(during.c_cflag & CLOCAL);
    EXPECT_EQ(::cfgetospeed(&during), static_cast<speed_t>(B115200));

    port.Close();
    termios after{};
    ASSERT_EQ(::tcgetattr(watcher, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(::cfgetospeed(&after), ::cfgetospeed(&before));
    EXPECT_EQ(0, std::memcmp(after.c_cc, before.c_cc, sizeof before.c_cc));
    ::close(watcher);
}

// Every byte from 0 to 255 includes the characters a cooked terminal would translate or consume,
// such as those for interrupt, end of file and carriage return.
TEST_F(SerialPortTest, RawModePassesEveryByteValueUnchangedBothWays) {
    port.Open(TestPort, 115200);
    SerialTimeouts timeouts;
    // A total of 5000 ms gives the read time to gather all 256 bytes, which may arrive in several
    // pieces.
    timeouts.ReadTotalConstant = 5000;
    port.SetTimeouts(timeouts);

    std::string every;
    for (int value = 0; value < 256; ++value) every.push_back(static_cast<char>(value));

    peer.Write(every);
    std::string received(every.size(), '\0');
    ASSERT_EQ(port.Read(received.data(), received.size()), every.size());
    EXPECT_EQ(received, every);

    port.WriteEx(every.data(), every.size());
    EXPECT_EQ(peer.Read(every.size(), 5s), every);
}

TEST_F(SerialPortTest, ReadTimeoutsEndAReadAsTheyShould) {
    struct Case {
        const char* what;
        SerialTimeouts timeouts;
        std::size_t sent;
        std::size_t count;
        std::size_t expected;
        std::chrono::milliseconds atLeast;
        std::chrono::milliseconds before;  // well below the alternative a fault would take
    };
    // Field order follows from the cases: {10, 0, 100} ends a silent read after 100 ms, so the
    // third field is the total's constant; {0, 20, 0} for 10 bytes waits 20 × 10 = 200 ms, so the
    // second is the per-byte multiplier; {200, 0, 8000} ends 5 bytes 200 ms after the last, so the
    // first is the gap between bytes.
    const Case cases[] = {
        {"silent line ends at the total", {10, 0, 100, 0, 0}, 0, 128, 0, 100ms, 3000ms},
        {"total grows with the count", {0, 20, 0, 0, 0}, 0, 10, 0, 200ms, 3000ms},
        {"a gap after the last byte ends it", {200, 0, 8000, 0, 0}, 5, 128, 5, 200ms, 5000ms},
        {"a full count ends it at once", {200, 0, 8000, 0, 0}, 200, 64, 64, 0ms, 5000ms},
        {"no timeouts wait for the count", {0, 0, 0, 0, 0}, 6, 6, 6, 0ms, 5000ms},
        {"immediate, idle line", {SerialTimeouts::Immediate, 0, 0, 0, 0}, 0, 8, 0, 0ms, 3000ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh line for each case, so bytes left unread by one case cannot reach the next.
        PtyPeer line;
        MapPorts("COM250=" + line.DevicePath());
        CSerialPort reader;
        // A separate port object opens the line; the fixture's port stays closed, so no lock
        // conflicts with it.
        reader.Open(TestPort);
        reader.SetTimeouts(c.timeouts);
        // The bytes are written before the clock starts; with 0 bytes sent nothing is written.
        line.Write(std::string(c.sent, 'x'));

        std::vector<char> buffer(c.count);
        const auto start = Clock::now();
        const std::size_t got = reader.Read(buffer.data(), buffer.size());
        const auto elapsed = Milliseconds(Clock::now() - start);
        EXPECT_EQ(got, c.expected);
        // The lower bound shows a timeout was not cut short, the upper bound that the read did not
        // wait for some longer one instead.
        EXPECT_GE(elapsed, c.atLeast.count());
        EXPECT_LT(elapsed, c.before.count());
    }
}

TEST_F(SerialPortTest, HangUpDuringAReadRaisesAnIoError) {
    port.Open(TestPort);
    SerialTimeouts timeouts;
    timeouts.ReadTotalConstant = 8000;
    port.SetTimeouts(timeouts);
    // Two bytes arrive first, then the far end hangs up 50 ms later, well inside the 8000 ms
    // total.
    std::thread farEnd([this] {
        peer.Write("ab");
        std::this_thread::sleep_for(50ms);
        peer.HangUp();
    });

    char buffer[128];
    const auto start = Clock::now();
    const uint32_t error = ErrorOf([&] { port.ReadEx(buffer, sizeof buffer); });
    const auto elapsed = Milliseconds(Clock::now() - start);
    // Joined before the checks and before the fixture tears down, since a joinable std::thread
    // would end the program when destroyed.
    farEnd.join();
    // EIO is reported even though two bytes arrived before the hang-up.
    EXPECT_EQ(error, static_cast<uint32_t>(EIO));
    EXPECT_LT(elapsed, 5000) << "the read waited for its timeout instead";
    EXPECT_EQ(LinkErrorFromSerialError(error), LinkCommunicationError);

    // After the hang-up writes fail with EIO as well.
    EXPECT_EQ(ErrorOf([&] { port.WriteEx("x", 1); }), static_cast<uint32_t>(EIO));
    port.Close();  // a hung-up port still closes quietly
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(SerialPortTest, SettingsTheDeviceRefusesFailInSetStateAndLeaveThePortOpen) {
    struct Case {
        const char* what;
        uint32_t baud;
        CSerialPort::Parity parity;
        CSerialPort::FlowControl flow;
    };
    const Case cases[] = {
        {"a speed outside the standard ones", 12345, CSerialPort::NoParity,
         CSerialPort::NoFlowControl},
        {"parity a pseudo-terminal drops", 9600, CSerialPort::EvenParity,
         CSerialPort::NoFlowControl},
        {"DSR flow control", 9600, CSerialPort::NoParity, CSerialPort::DsrDtrFlowControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refused setting throws EINVAL, yet the port stays open with the settings it could
        // apply.
        EXPECT_EQ(OpenError(port, TestPort, c.parity, c.baud, c.flow),
                  static_cast<uint32_t>(EINVAL));
        EXPECT_TRUE(port.IsOpen());
    }
    // The next Open closes the half-configured port first.
    EXPECT_EQ(OpenError(port, TestPort), 0u);
    // One descriptor shows each failed Open's half-configured descriptor was closed by the next
    // Open.
    EXPECT_EQ(DescriptorsOpenOn(peer.DevicePath()), 1);
}

TEST_F(SerialPortTest, OverlappedOpenIsRefusedWithoutOpeningTheDevice) {
    EXPECT_EQ(
        OpenError(port, TestPort, CSerialPort::NoParity, 9600, CSerialPort::NoFlowControl, true),
        static_cast<uint32_t>(EOPNOTSUPP));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(DescriptorsOpenOn(peer.DevicePath()), 0);
}

TEST_F(SerialPortTest, OpenAppliesSpeedFramingAndFlowControl) {
    struct Case {
        CSerialPort::FlowControl flow;
        bool hardwareFlow;
        bool xonXoff;
    };
    for (const Case& c : {Case{CSerialPort::NoFlowControl, false, false},
                          Case{CSerialPort::CtsRtsFlowControl, true, false},
                          Case{CSerialPort::XonXoffFlowControl, false, true}}) {
        // Traces the flow enum's numeric value; each pass reopens the port, which closes the
        // previous descriptor first.
        SCOPED_TRACE(c.flow);
        port.Open(TestPort, 19200, CSerialPort::NoParity, 8, CSerialPort::OneStopBit, c.flow);
        CSerialPort::SerialSettings settings;
        port.GetState(settings);
        EXPECT_EQ(settings.BaudRate, 19200u);
        EXPECT_EQ(settings.ByteSize, 8);
        EXPECT_EQ(settings.ParityMode, CSerialPort::NoParity);
        EXPECT_EQ(settings.StopBitsMode, CSerialPort::OneStopBit);
        // CTS/RTS shows only as hardware flow; XON/XOFF sets software flow both ways, in and out.
        EXPECT_EQ(settings.HardwareFlow, c.hardwareFlow);
        EXPECT_EQ(settings.OutX, c.xonXoff);
        EXPECT_EQ(settings.InX, c.xonXoff);
    }
}

TEST_F(SerialPortTest, PurgeDiscardsReceivedBytesNotYetRead) {
    port.Open(TestPort);
    peer.Write("stale");
    // What the terminal holds for the port, asked of the driver beside the port's own calls.
    const auto waiting = [&] {
        int count = -1;
        // Asks the driver directly how many received bytes wait on the port's descriptor,
        // bypassing the port's own reads.
        return ::ioctl(port.m_hComm, FIONREAD, &count) == 0 ? count : -1;
    };
    const auto end = Clock::now() + 5s;
    while (waiting() < 5 && Clock::now() < end) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(waiting(), 5);

    port.Purge(CSerialPort::PurgeRxClear);
    EXPECT_EQ(waiting(), 0);

    SerialTimeouts timeouts;
    timeouts.ReadTotalConstant = 5000;
    port.SetTimeouts(timeouts);
    peer.Write("fresh");
    char buffer[5] = {};
    // A full read of new bytes shows Purge left the port usable and no stale byte sits before
    // them.
    ASSERT_EQ(port.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "fresh");
}

TEST_F(SerialPortTest, FailuresWriteTraceLinesOnlyWhenTracingIsOn) {
    ::setenv("BREVANTSETUP_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    // Port 251 is unmapped, so Open fails with ENOENT, error 2, which both trace lines name.
    OpenError(port, 251);
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_NE(traced.find("serialport.cpp("), std::string::npos) << traced;
    EXPECT_NE(traced.find("): CSerialPort::Open, Failed to open the comms port, Error:2\n"),
              std::string::npos)
        << traced;
    EXPECT_NE(traced.find("): Warning: throwing CSerialException for error 2\n"), std::string::npos)
        << traced;

    ::setenv("BREVANTSETUP_TRACE", "0", 1);
    testing::internal::CaptureStderr();
    OpenError(port, 251);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(SerialExceptionTest, MessageIsTheSystemTextCutToTheBuffer) {
    const CSerialException notFound(ENOENT);
    EXPECT_EQ(notFound.GetErrorMessage(), "No such file or directory");
    EXPECT_STREQ(notFound.what(), "No such file or directory");

    char small[3] = {'?', '?', '?'};
    unsigned helpContext = 7;
    EXPECT_TRUE(notFound.GetErrorMessage(small, sizeof small, &helpContext));
    // Cut to two characters plus the terminator for a three-byte buffer; the help context is
    // always set to 0.
    EXPECT_STREQ(small, "No");
    EXPECT_EQ(helpContext, 0u);

    char buffer[64] = {'?'};
    // An unknown code makes the call return false and leaves the buffer empty.
    EXPECT_FALSE(CSerialException(99999).GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
}

TEST(SerialExceptionTest, PortInUseMapsToFiveNoDeviceToSevenEveryOtherErrorToSix) {
    // Numbers match the link errors used above: EBUSY gives LinkPortInUse, so that is 5; ENOENT
    // gives LinkPortNotFound, 7; EIO gives LinkCommunicationError, 6.
    const std::pair<int, int> cases[] = {
        {EWOULDBLOCK, 5}, {EAGAIN, 5}, {EBUSY, 5},   {ENOENT, 7}, {ENODEV, 7},
        {ENXIO, 7},       {EIO, 6},    {EACCES, 6}, {EINVAL, 6},
    };
    for (const auto& [error, linkError] : cases)
        EXPECT_EQ(LinkErrorFromException(CSerialException(error)), linkError) << error;
    EXPECT_STREQ(PortInUseMessage, "COM port used by another application");
    EXPECT_STREQ(CommunicationErrorMessage,
                 "Communication Error. Check PC baud rate setting, please.");
    EXPECT_EQ(LinkErrorText(LinkPortNotFound), "COM port not found");
}

class PortMapTest : public ::testing::Test {
protected:
    // Clears both the map and the program entries, so later tests see only the built-in map.
    void TearDown() override {
        MapPorts("");
        SetProgramPortEntries({});
    }
};

TEST_F(PortMapTest, BuiltInMapCoversSerialUsbAndAcmDevices) {
    ::unsetenv("BREVANTSETUP_PORTMAP");
    // 32 numbers per family: COM1 to COM32 are ttyS0 to ttyS31, COM33 to COM64 ttyUSB0 to
    // ttyUSB31, COM65 to COM96 ttyACM0 to ttyACM31; COM40, for one, is ttyUSB7.
    const std::pair<int, const char*> cases[] = {
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {0, ""},
        {97, ""},
        {255, ""},
    };
    for (const auto& [number, path] : cases) EXPECT_EQ(PortDevicePath(number), path) << number;
    const std::vector<int> numbers = MappedPortNumbers();
    ASSERT_EQ(numbers.size(), 96u);
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_EQ(numbers.back(), 96);
}

TEST_F(PortMapTest, EnvironmentEntriesAddAndOverrideAndAreReadAtEveryLookup) {
    ::setenv("BREVANTSETUP_PORTMAP",
             "COM5=/dev/serial/by-id/usb-x\tCOM250=/dev/pts/7  COM=/a COMx=/b junk COM7= com8=/c "
             "COM300=/d",
             1);
    // Tabs and runs of spaces both separate entries; COM, COMx and junk name no port and are
    // skipped.
    EXPECT_EQ(PortDevicePath(5), "/dev/serial/by-id/usb-x");
    EXPECT_EQ(PortDevicePath(250), "/dev/pts/7");
    EXPECT_EQ(PortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(PortDevicePath(7), "/dev/ttyS6") << "an empty entry must not change a port";
    EXPECT_EQ(PortDevicePath(8), "/c") << "port names are read without regard to case";
    EXPECT_EQ(PortDevicePath(300), "") << "no port beyond COM255";
    // 96 built-in numbers plus 250; 5 and 8 replace built-in entries, and 7 and 300 add nothing.
    EXPECT_EQ(MappedPortNumbers().size(), 97u);

    ::setenv("BREVANTSETUP_PORTMAP", "default=off COM250=/dev/pts/7 COM5=/x", 1);
    // default=off drops the whole built-in map, leaving only the entries given.
    EXPECT_EQ(PortDevicePath(1), "");
    EXPECT_EQ(PortDevicePath(5), "/x");
    EXPECT_EQ(MappedPortNumbers(), (std::vector<int>{5, 250}));
}

TEST_F(PortMapTest, ProgramEntriesSitBetweenTheBuiltInMapAndTheEnvironment) {
    ::setenv("BREVANTSETUP_PORTMAP", "COM41=/dev/pts/3", 1);
    // Numbers 0 and 256 are outside 1 to 255 and are dropped, leaving three entries.
    SetProgramPortEntries({{40, "tcp://10.0.0.5:4001"}, {41, "tcp://10.0.0.6:4001"},
                           {1, "rfc2217://[::1]:2217"}, {0, "tcp://x:1"}, {256, "tcp://x:1"}});
    EXPECT_EQ(PortDevicePath(40), "tcp://10.0.0.5:4001");
    EXPECT_EQ(PortDevicePath(41), "/dev/pts/3") << "the environment wins";
    EXPECT_EQ(PortDevicePath(1), "rfc2217://[::1]:2217") << "over the built-in map";
    EXPECT_EQ(ProgramPortEntries().size(), 3u) << "numbers outside 1 to 255 are dropped";

    // An address without a number of its own gets the highest free one, once.
    EXPECT_EQ(PortNumberFor("tcp://10.0.0.7:4001"), 255);
    EXPECT_EQ(PortNumberFor("tcp://10.0.0.8:4001"), 254);
    EXPECT_EQ(PortNumberFor("tcp://10.0.0.7:4001"), 255);
    EXPECT_EQ(PortNumberFor("tcp://10.0.0.5:4001"), 40);
    // Lookup by address covers environment entries too: /dev/pts/3 came only from the environment.
    EXPECT_EQ(PortNumberFor("/dev/pts/3"), 41);
}

TEST_F(PortMapTest, NetworkAddressesParse) {
    struct Case {
        const char* text;
        const char* hostAndPort;  // nullptr: refused
        bool telnet;
    };
    // Only tcp and rfc2217 are accepted; the port must be digits from 1 to 65535, the host must be
    // non-empty with no user part, an IPv6 host needs brackets, and a trailing slash is dropped.
    const Case cases[] = {
        {"tcp://10.0.0.5:4001", "10.0.0.5:4001", false},
        {"rfc2217://logger-7.example.net:2217", "logger-7.example.net:2217", true},
        {"tcp://[fe80::1]:4001/", "[fe80::1]:4001", false},
        {"tcp://10.0.0.5", nullptr, false},
        {"tcp://10.0.0.5:", nullptr, false},
        {"tcp://:4001", nullptr, false},
        {"tcp://10.0.0.5:0", nullptr, false},
        {"tcp://10.0.0.5:65536", nullptr, false},
        {"tcp://10.0.0.5:40x1", nullptr, false},
        {"tcp://fe80::1:4001", nullptr, false},
        {"tcp://user@host:4001", nullptr, false},
        {"udp://10.0.0.5:4001", nullptr, false},
        {"/dev/ttyS0", nullptr, false},
    };
    for (const Case& c : cases) {
        const std::optional<NetworkAddress> address = ParseNetworkAddress(c.text);
        if (c.hostAndPort == nullptr) {
            EXPECT_FALSE(address) << c.text;
            continue;
        }
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(address->HostAndPort(), c.hostAndPort) << c.text;
        EXPECT_EQ(address->kind == NetworkAddress::Kind::Rfc2217, c.telnet) << c.text;
    }
    EXPECT_TRUE(LooksLikeNetworkAddress("tcp://10.0.0.5"));
    EXPECT_FALSE(LooksLikeNetworkAddress("/dev/tcp://x"));
}

}  // namespace
}  // namespace brevant
