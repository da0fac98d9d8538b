#include "link/serialport.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "link/portmap.h"
#include "base/trace.h"

namespace brevant {

CSerialPort LoggerPort;

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

constexpr unsigned ErrorMessageChars = 4096;

const char OpenTrace[] = "CSerialPort::Open, Failed to open the comms port, Error:%d\n";
const char GetStateTrace[] = "CSerialPort::GetState, Failed in call to GetCommState, Error:%d\n";
const char SetStateTrace[] = "CSerialPort::SetState, Failed in call to SetCommState, Error:%d\n";
const char SetTimeoutsTrace[] =
    "CSerialPort::SetTimeouts, Failed in call to SetCommTimeouts, Error:%d\n";
const char GetTimeoutsTrace[] =
    "CSerialPort::GetTimeouts, Failed in call to GetCommTimeouts, Error:%d\n";
const char PurgeTrace[] = "CSerialPort::Purge, Failed in call to PurgeComm, Error:%d\n";
const char WriteExTrace[] = "CSerialPort::WriteEx, Failed in call to WriteFileEx, Error:%d\n";
const char ReadExTrace[] = "CSerialPort::ReadEx, Failed in call to ReadFileEx, Error:%d\n";
const char WriteTrace[] = "CSerialPort::Write, Failed in call to write, Error:%d\n";
const char ReadTrace[] = "CSerialPort::Read, Failed in call to read, Error:%d\n";
const char FlushTrace[] = "CSerialPort::Flush, Failed in call to FlushFileBuffers, Error:%d\n";
const char CloseTrace[] = "CSerialPort::Close, Failed to close up the comms port, Error:%d\n";
const char RestoreTrace[] =
    "CSerialPort::Close, Failed to put back the terminal settings, Error:%d\n";

[[noreturn]] void Fail(const char* traceFormat, int error) {
    BREVANT_TRACE(traceFormat, error);
    ThrowSerialException(static_cast<uint32_t>(error));
}

struct SpeedEntry {
    uint32_t baud;
    speed_t speed;
};

constexpr SpeedEntry StandardSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

std::optional<speed_t> SpeedForBaud(uint32_t baud) {
    for (const SpeedEntry& entry : StandardSpeeds) {
        if (entry.baud == baud) return entry.speed;
    }
    return std::nullopt;
}

uint32_t BaudForSpeed(speed_t speed) {
    for (const SpeedEntry& entry : StandardSpeeds) {
        if (entry.speed == speed) return entry.baud;
    }
    return 0;
}

Deadline AfterMilliseconds(Clock::time_point start, uint64_t milliseconds) {
    // Beyond a few years (a huge multiplier times the count) the clock would overflow; such a
    // limit is no limit.
    constexpr uint64_t Longest = uint64_t{1} << 40;
    if (milliseconds == 0 || milliseconds > Longest) return std::nullopt;
    return start + std::chrono::milliseconds(milliseconds);
}

Deadline Earlier(const Deadline& a, const Deadline& b) {
    if (!a) return b;
    if (!b) return a;
    return *a < *b ? a : b;
}

// Waits until the descriptor reports one of events or the deadline passes. Returns the
// reported events, 0 at the deadline, -1 with errno set on failure. The time left is
// recomputed for every ppoll(), so a signal (EINTR) never stretches the wait; a deadline
// already passed still looks once at what is ready. A readable stopFd ends the wait at once,
// as a deadline would.
int WaitForEvents(int fd, short events, const Deadline& deadline, int stopFd = -1) {
    for (;;) {
        timespec timeLeft{};
        timespec* limit = nullptr;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now());
            if (left.count() > 0) {
                timeLeft.tv_sec = static_cast<time_t>(left.count() / 1000000000);
                timeLeft.tv_nsec = static_cast<long>(left.count() % 1000000000);
            }
            limit = &timeLeft;
        }
        pollfd entries[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::ppoll(entries, stopFd >= 0 ? 2 : 1, limit, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (entries[0].revents != 0) return entries[0].revents;
        if (ready > 0) return 0;  // a stop was requested: as if the time had run out
        if (!deadline || Clock::now() >= *deadline) return 0;
    }
}

// Turns what poll() reported into an error when the descriptor cannot deliver the events that
// were asked for: a closed descriptor, or a device that hung up or went away.
void CheckReadiness(int revents, short wanted, const char* traceFormat) {
    if (revents & POLLNVAL) Fail(traceFormat, EBADF);
    if (!(revents & wanted) && (revents & (POLLHUP | POLLERR))) Fail(traceFormat, EIO);
}

}  // namespace

// ---- CSerialException ------------------------------------------------------------------

CSerialException::CSerialException(uint32_t dwError) : m_dwError(dwError) {
    m_message = GetErrorMessage();
}

CSerialException::~CSerialException() = default;

bool CSerialException::GetErrorMessage(char* buffer, unsigned maxChars,
                                       unsigned* pHelpContext) const {
    if (pHelpContext != nullptr) *pHelpContext = 0;
    if (buffer == nullptr || maxChars == 0) return false;
    // strerror() invents "Unknown error N" for codes it lacks; the description lookup tells
    // them apart, so that such codes yield no text, and is safe on any thread.
    const char* text = ::strerrordesc_np(static_cast<int>(m_dwError));
    if (text == nullptr) {
        buffer[0] = '\0';
        return false;
    }
    std::size_t length = std::strlen(text);
    if (length > maxChars - 1) length = maxChars - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return true;
}

std::string CSerialException::GetErrorMessage() const {
    char buffer[ErrorMessageChars];
    GetErrorMessage(buffer, ErrorMessageChars);
    return buffer;
}

const char* CSerialException::what() const noexcept {
    return m_message.c_str();
}

void CSerialException::Dump(std::ostream& out) const {
    out << "m_dwError = " << m_dwError << "\n";
}

void ThrowSerialException(uint32_t dwError) {
    if (dwError == 0) dwError = static_cast<uint32_t>(errno);
    BREVANT_TRACE("Warning: throwing CSerialException for error %d\n", static_cast<int>(dwError));
    throw CSerialException(dwError);
}

bool IsStandardBaudRate(uint32_t baud) {
    return SpeedForBaud(baud).has_value();
}

// ---- CSerialPort -----------------------------------------------------------------------

CSerialPort::CSerialPort() : m_hComm(-1) {}

CSerialPort::~CSerialPort() {
    Close();
}

void CSerialPort::Open(int nPort, uint32_t dwBaud, Parity parity, uint8_t DataBits,
                       StopBits stopBits, FlowControl fc, bool bOverlapped) {
    // A port the map does not hold gets the empty path, which open() refuses with ENOENT,
    // the same code as a mapped device that is not there.
    Open(PortDevicePath(nPort), dwBaud, parity, DataBits, stopBits, fc, bOverlapped);
}

void CSerialPort::Open(const std::string& devicePath, uint32_t dwBaud, Parity parity,
                       uint8_t DataBits, StopBits stopBits, FlowControl fc, bool bOverlapped) {
    Close();
    m_devicePath = devicePath;

    assert(parity >= NoParity && parity <= SpaceParity);
    assert(stopBits >= OneStopBit && stopBits <= TwoStopBits);
    assert(fc >= NoFlowControl && fc <= XonXoffFlowControl);

    // Overlapped transfers would need a completion mechanism this port does not have; the
    // program never asks for them, so the request fails rather than silently run synchronous.
    if (bOverlapped) Fail(OpenTrace, EOPNOTSUPP);

    const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(OpenTrace, errno);

    // TIOCEXCL keeps other programs from opening the device after us, but root passes it;
    // the lock also stops root, and refuses us when another program holds the port.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(OpenTrace, error);
    }
    m_hComm = fd;
    m_bExclusive = true;

    if (::tcgetattr(fd, &m_SavedSettings) != 0) Fail(GetStateTrace, errno);
    m_bSettingsSaved = true;

    SerialSettings settings;
    GetState(settings);
    settings.BaudRate = dwBaud;
    settings.ByteSize = DataBits;
    settings.ParityMode = parity;
    settings.StopBitsMode = stopBits;
    settings.HardwareFlow = false;
    settings.OutX = false;
    settings.InX = false;
    switch (fc) {
        case NoFlowControl: break;
        case CtsRtsFlowControl: settings.HardwareFlow = true; break;
        case XonXoffFlowControl:
            settings.OutX = true;
            settings.InX = true;
            settings.XonChar = 0x11;
            settings.XoffChar = 0x13;
            break;
        default:
            // DSR output flow and DTR handshaking have no terminal-interface equivalent.
            Fail(SetStateTrace, EINVAL);
    }
    SetState(settings);
}

void CSerialPort::Close() {
    if (m_hComm < 0) return;
    const int fd = m_hComm;
    m_hComm = -1;

    // Put the device back as Open found it, so that probing or using a port leaves no trace
    // for the next program; TCSADRAIN keeps bytes still queued from going out at the old speed.
    if (m_bSettingsSaved && ::tcsetattr(fd, TCSADRAIN, &m_SavedSettings) != 0)
        BREVANT_TRACE(RestoreTrace, errno);
    // The exclusive mode belongs to the terminal, not to our descriptor: it would outlive this
    // close while another descriptor (such as the far side of a pseudo-terminal) keeps it.
    if (m_bExclusive) ::ioctl(fd, TIOCNXCL);
    m_bSettingsSaved = false;
    m_bExclusive = false;

    // No retry on failure: Linux releases the descriptor even when close() reports an error.
    if (::close(fd) != 0) BREVANT_TRACE(CloseTrace, errno);
}

void CSerialPort::RequireOpen(const char* traceFormat) const {
    if (m_hComm < 0) Fail(traceFormat, EBADF);
}

void CSerialPort::GetState(SerialSettings& settings) {
    RequireOpen(GetStateTrace);
    termios current{};
    if (::tcgetattr(m_hComm, &current) != 0) Fail(GetStateTrace, errno);

    settings.BaudRate = BaudForSpeed(::cfgetospeed(&current));
    switch (current.c_cflag & CSIZE) {
        case CS5: settings.ByteSize = 5; break;
        case CS6: settings.ByteSize = 6; break;
        case CS7: settings.ByteSize = 7; break;
        default: settings.ByteSize = 8; break;
    }
    if (!(current.c_cflag & PARENB))
        settings.ParityMode = NoParity;
    else if (current.c_cflag & CMSPAR)
        settings.ParityMode = (current.c_cflag & PARODD) ? MarkParity : SpaceParity;
    else
        settings.ParityMode = (current.c_cflag & PARODD) ? OddParity : EvenParity;
    // With 5 data bits the UART sends one and a half stop bits for CSTOPB.
    if (!(current.c_cflag & CSTOPB))
        settings.StopBitsMode = OneStopBit;
    else
        settings.StopBitsMode = settings.ByteSize == 5 ? OnePointFiveStopBits : TwoStopBits;
    settings.HardwareFlow = (current.c_cflag & CRTSCTS) != 0;
    settings.OutX = (current.c_iflag & IXON) != 0;
    settings.InX = (current.c_iflag & IXOFF) != 0;
    settings.XonChar = current.c_cc[VSTART];
    settings.XoffChar = current.c_cc[VSTOP];
}

void CSerialPort::SetState(const SerialSettings& settings) {
    RequireOpen(SetStateTrace);
    termios wanted{};
    if (::tcgetattr(m_hComm, &wanted) != 0) Fail(SetStateTrace, errno);

    const std::optional<speed_t> speed = SpeedForBaud(settings.BaudRate);
    const bool stopBitsFit =
        settings.StopBitsMode == OneStopBit ||
        (settings.StopBitsMode == OnePointFiveStopBits && settings.ByteSize == 5) ||
        (settings.StopBitsMode == TwoStopBits && settings.ByteSize > 5);
    if (!speed || settings.ByteSize < 5 || settings.ByteSize > 8 || !stopBitsFit)
        Fail(SetStateTrace, EINVAL);

    // Always raw: the logger's bytes must arrive unchanged (no echo, no line editing, no
    // CR/LF translation). VMIN 1 with O_NONBLOCK makes read() return EAGAIN when nothing is
    // waiting, so that a read() of 0 bytes means only one thing: the device hung up.
    ::cfmakeraw(&wanted);
    wanted.c_cflag |= CLOCAL | CREAD;
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;

    wanted.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    static constexpr tcflag_t SizeFlags[] = {CS5, CS6, CS7, CS8};
    wanted.c_cflag |= SizeFlags[settings.ByteSize - 5];
    switch (settings.ParityMode) {
        case NoParity: break;
        case OddParity: wanted.c_cflag |= PARENB | PARODD; break;
        case EvenParity: wanted.c_cflag |= PARENB; break;
        case MarkParity: wanted.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case SpaceParity: wanted.c_cflag |= PARENB | CMSPAR; break;
        default: Fail(SetStateTrace, EINVAL);
    }
    if (settings.StopBitsMode != OneStopBit) wanted.c_cflag |= CSTOPB;
    if (settings.HardwareFlow) wanted.c_cflag |= CRTSCTS;
    wanted.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (settings.OutX) wanted.c_iflag |= IXON;
    if (settings.InX) wanted.c_iflag |= IXOFF;
    wanted.c_cc[VSTART] = settings.XonChar;
    wanted.c_cc[VSTOP] = settings.XoffChar;
    ::cfsetispeed(&wanted, *speed);
    ::cfsetospeed(&wanted, *speed);

    if (::tcsetattr(m_hComm, TCSANOW, &wanted) != 0) Fail(SetStateTrace, errno);

    // tcsetattr() succeeds when any part of the change took, and drivers quietly keep their
    // own value for a speed or framing they cannot do: read back what is in force.
    termios actual{};
    if (::tcgetattr(m_hComm, &actual) != 0) Fail(SetStateTrace, errno);
    const tcflag_t checked = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    if (::cfgetospeed(&actual) != *speed ||
        (actual.c_cflag & checked) != (wanted.c_cflag & checked))
        Fail(SetStateTrace, EINVAL);
}

void CSerialPort::SetTimeouts(const SerialTimeouts& timeouts) {
    RequireOpen(SetTimeoutsTrace);
    m_Timeouts = timeouts;
}

void CSerialPort::GetTimeouts(SerialTimeouts& timeouts) {
    RequireOpen(GetTimeoutsTrace);
    timeouts = m_Timeouts;
}

void CSerialPort::Purge(uint32_t dwFlags) {
    RequireOpen(PurgeTrace);
    const bool receive = (dwFlags & PurgeRxClear) != 0;
    const bool transmit = (dwFlags & PurgeTxClear) != 0;
    if (!receive && !transmit) return;
    const int queue = receive && transmit ? TCIOFLUSH : receive ? TCIFLUSH : TCOFLUSH;
    if (::tcflush(m_hComm, queue) != 0) Fail(PurgeTrace, errno);
}

std::size_t CSerialPort::Read(void* buffer, std::size_t count) {
    return ReadBytes(buffer, count, ReadTrace);
}

std::size_t CSerialPort::Write(const void* buffer, std::size_t count) {
    return WriteBytes(buffer, count, WriteTrace);
}

void CSerialPort::ReadEx(void* buffer, std::size_t count) {
    ReadBytes(buffer, count, ReadExTrace);
}

void CSerialPort::WriteEx(const void* buffer, std::size_t count) {
    if (WriteBytes(buffer, count, WriteExTrace) < count) Fail(WriteExTrace, ETIMEDOUT);
}

std::size_t CSerialPort::ReadBytes(void* buffer, std::size_t count, const char* traceFormat) {
    std::size_t received = 0;
    if (m_pTrafficTap.load(std::memory_order_relaxed) == nullptr) {
        ReadInto(buffer, count, traceFormat, received);
        return received;
    }
    // What arrived before a failure (a line that hung up mid-reply) is traffic too.
    try {
        ReadInto(buffer, count, traceFormat, received);
    } catch (...) {
        ReportTraffic(false, buffer, received);
        throw;
    }
    ReportTraffic(false, buffer, received);
    return received;
}

void CSerialPort::ReadInto(void* buffer, std::size_t count, const char* traceFormat,
                           std::size_t& received) {
    RequireOpen(traceFormat);
    // The terminal's own read timer (VMIN/VTIME) knows only a gap between bytes, in tenths of
    // a second, and no limit for the whole read. So the descriptor stays non-blocking: take
    // whatever has arrived, and when nothing is waiting, poll up to the nearer of two end
    // times on the steady clock: the total end, fixed when the read starts, and the interval
    // end, moved on with every byte. The wait is recomputed before every poll, so that a
    // signal or an early wake-up never stretches a timeout.
    const SerialTimeouts timeouts = m_Timeouts;
    const bool returnAtOnce = timeouts.ReadInterval == SerialTimeouts::Immediate &&
                              timeouts.ReadTotalMultiplier == 0 && timeouts.ReadTotalConstant == 0;
    const bool useInterval =
        timeouts.ReadInterval != 0 && timeouts.ReadInterval != SerialTimeouts::Immediate;
    const Deadline totalEnd = AfterMilliseconds(
        Clock::now(), uint64_t{timeouts.ReadTotalMultiplier} * count + timeouts.ReadTotalConstant);
    Deadline intervalEnd;

    auto* bytes = static_cast<unsigned char*>(buffer);
    while (received < count) {
        const ssize_t got = ::read(m_hComm, bytes + received, count - received);
        if (got > 0) {
            received += static_cast<std::size_t>(got);
            if (useInterval)
                intervalEnd = Clock::now() + std::chrono::milliseconds(timeouts.ReadInterval);
            continue;
        }
        if (got == 0) Fail(traceFormat, EIO);  // the device hung up (see the VMIN note in SetState)
        if (errno == EINTR) continue;
        if (errno != EAGAIN) Fail(traceFormat, errno);  // EIO: the far side is gone
        if (returnAtOnce) break;

        const int revents =
            WaitForEvents(m_hComm, POLLIN, Earlier(totalEnd, intervalEnd), m_StopDescriptor);
        if (revents < 0) Fail(traceFormat, errno);
        if (revents == 0) break;  // timed out: the caller gets what arrived
        CheckReadiness(revents, POLLIN, traceFormat);
    }
}

std::size_t CSerialPort::WriteBytes(const void* buffer, std::size_t count,
                                    const char* traceFormat) {
    std::size_t sent = 0;
    if (m_pTrafficTap.load(std::memory_order_relaxed) == nullptr) {
        WriteFrom(buffer, count, traceFormat, sent);
        return sent;
    }
    try {
        WriteFrom(buffer, count, traceFormat, sent);
    } catch (...) {
        ReportTraffic(true, buffer, sent);
        throw;
    }
    ReportTraffic(true, buffer, sent);
    return sent;
}

void CSerialPort::WriteFrom(const void* buffer, std::size_t count, const char* traceFormat,
                            std::size_t& sent) {
    RequireOpen(traceFormat);
    const Deadline totalEnd =
        AfterMilliseconds(Clock::now(), uint64_t{m_Timeouts.WriteTotalMultiplier} * count +
                                            m_Timeouts.WriteTotalConstant);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (sent < count) {
        const ssize_t put = ::write(m_hComm, bytes + sent, count - sent);
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN) Fail(traceFormat, errno);

        // The output queue is full: wait for room.
        const int revents = WaitForEvents(m_hComm, POLLOUT, totalEnd);
        if (revents < 0) Fail(traceFormat, errno);
        if (revents == 0) break;
        CheckReadiness(revents, POLLOUT, traceFormat);
    }
}

void CSerialPort::AttachTrafficTap(SerialTrafficTap* tap) {
    std::lock_guard<std::mutex> hold(m_TrafficLock);
    m_pTrafficTap.store(tap, std::memory_order_relaxed);
}

void CSerialPort::DetachTrafficTap(SerialTrafficTap* tap) {
    std::lock_guard<std::mutex> hold(m_TrafficLock);
    if (m_pTrafficTap.load(std::memory_order_relaxed) == tap)
        m_pTrafficTap.store(nullptr, std::memory_order_relaxed);
}

void CSerialPort::ReportTraffic(bool sent, const void* bytes, std::size_t count) {
    if (count == 0) return;
    std::lock_guard<std::mutex> hold(m_TrafficLock);
    // Looked at again under the lock: the tap may have gone since the transfer began.
    if (SerialTrafficTap* tap = m_pTrafficTap.load(std::memory_order_relaxed))
        tap->Transferred(sent, static_cast<const unsigned char*>(bytes), count);
}

void CSerialPort::Flush() {
    RequireOpen(FlushTrace);
    while (::tcdrain(m_hComm) != 0) {
        if (errno != EINTR) Fail(FlushTrace, errno);
    }
}

void CSerialPort::Dump(std::ostream& out) const {
    out << "m_hComm = " << m_hComm << "\n";
}

}  // namespace brevant
