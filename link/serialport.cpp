#include "link/serialport.h"

#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>

#include <poll.h>

#include "base/trace.h"
#include "link/portmap.h"
#include "link/porttransport.h"

namespace brevant {

CSerialPort LoggerPort;

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

constexpr unsigned ErrorMessageChars = 4096;

const char SetTimeoutsTrace[] =
    "CSerialPort::SetTimeouts, Failed in call to SetCommTimeouts, Error:%d\n";
const char GetTimeoutsTrace[] =
    "CSerialPort::GetTimeouts, Failed in call to GetCommTimeouts, Error:%d\n";
const char WriteExTrace[] = "CSerialPort::WriteEx, Failed in call to WriteFileEx, Error:%d\n";
const char ReadExTrace[] = "CSerialPort::ReadEx, Failed in call to ReadFileEx, Error:%d\n";
const char WriteTrace[] = "CSerialPort::Write, Failed in call to write, Error:%d\n";
const char ReadTrace[] = "CSerialPort::Read, Failed in call to read, Error:%d\n";

using transport::Fail;
using transport::FlushTrace;
using transport::GetStateTrace;
using transport::OpenTrace;
using transport::PurgeTrace;
using transport::SetStateTrace;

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

// Turns what poll() reported into an error when the descriptor cannot deliver the events that
// were asked for: a closed descriptor, or a device that hung up or went away.
void CheckReadiness(int revents, short wanted, const char* traceFormat) {
    if (revents & POLLNVAL) Fail(traceFormat, EBADF);
    if (!(revents & wanted) && (revents & (POLLHUP | POLLERR))) Fail(traceFormat, EIO);
}

}  // namespace

namespace transport {

const char OpenTrace[] = "CSerialPort::Open, Failed to open the comms port, Error:%d\n";
const char GetStateTrace[] = "CSerialPort::GetState, Failed in call to GetCommState, Error:%d\n";
const char SetStateTrace[] = "CSerialPort::SetState, Failed in call to SetCommState, Error:%d\n";
const char PurgeTrace[] = "CSerialPort::Purge, Failed in call to PurgeComm, Error:%d\n";
const char FlushTrace[] = "CSerialPort::Flush, Failed in call to FlushFileBuffers, Error:%d\n";
const char CloseTrace[] = "CSerialPort::Close, Failed to close up the comms port, Error:%d\n";

void Fail(const char* traceFormat, int error) {
    BREVANT_TRACE(traceFormat, error);
    ThrowSerialException(static_cast<uint32_t>(error));
}

// Waits until the descriptor reports one of events or the deadline passes. Returns the
// reported events, 0 at the deadline, -1 with errno set on failure. The time left is
// recomputed for every ppoll(), so a signal (EINTR) never stretches the wait; a deadline
// already passed still looks once at what is ready. A readable stopFd ends the wait at once,
// as a deadline would.
int WaitForEvents(int fd, short events, const Deadline& deadline, int stopFd) {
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

}  // namespace transport

using transport::WaitForEvents;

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
    const char* text = m_dwError == HostNotFoundError
                           ? "Host name not known"
                           : ::strerrordesc_np(static_cast<int>(m_dwError));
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

    m_pTransport = LooksLikeNetworkAddress(devicePath)
                       ? OpenNetworkTransport(devicePath, m_StopDescriptor)
                       : OpenTerminalTransport(devicePath);
    m_hComm = m_pTransport->Descriptor();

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
    if (!m_pTransport) return;
    m_hComm = -1;
    // Taken out first: a close that fails half-way still leaves the port closed.
    const std::unique_ptr<PortTransport> transport = std::move(m_pTransport);
    transport->Close();
}

void CSerialPort::RequireOpen(const char* traceFormat) const {
    if (!m_pTransport) Fail(traceFormat, EBADF);
}

void CSerialPort::GetState(SerialSettings& settings) {
    RequireOpen(GetStateTrace);
    m_pTransport->GetState(settings);
}

void CSerialPort::SetState(const SerialSettings& settings) {
    RequireOpen(SetStateTrace);
    m_pTransport->SetState(settings);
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
    m_pTransport->Purge(receive, transmit);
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
        const long got = m_pTransport->ReadSome(bytes + received, count - received);
        if (got > 0) {
            received += static_cast<std::size_t>(got);
            if (useInterval)
                intervalEnd = Clock::now() + std::chrono::milliseconds(timeouts.ReadInterval);
            continue;
        }
        if (got < 0) Fail(traceFormat, static_cast<int>(-got));  // EIO: the far side is gone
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
    // Until every byte is taken, and then until the transport holds none of them back.
    while (sent < count || m_pTransport->OutputPending()) {
        const long put = sent < count ? m_pTransport->WriteSome(bytes + sent, count - sent)
                                      : m_pTransport->WriteSome(nullptr, 0);
        if (put < 0) Fail(traceFormat, static_cast<int>(-put));
        if (put > 0) {
            sent += static_cast<std::size_t>(put);
            continue;
        }
        if (sent < count || m_pTransport->OutputPending()) {
            // The output queue is full: wait for room.
            const int revents = WaitForEvents(m_hComm, POLLOUT, totalEnd);
            if (revents < 0) Fail(traceFormat, errno);
            if (revents == 0) break;
            CheckReadiness(revents, POLLOUT, traceFormat);
        }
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
    m_pTransport->Drain();
}

void CSerialPort::Dump(std::ostream& out) const {
    out << "m_hComm = " << m_hComm << "\n";
}

}  // namespace brevant
