// A port's bytes over a terminal device: raw mode through termios, the device locked for us.
#include <cassert>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "base/trace.h"
#include "link/porttransport.h"

namespace brevant {
namespace {

using transport::Fail;

const char RestoreTrace[] =
    "CSerialPort::Close, Failed to put back the terminal settings, Error:%d\n";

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

class TerminalTransport final : public PortTransport {
public:
    explicit TerminalTransport(int fd) : fd_(fd) {}
    ~TerminalTransport() override { Close(); }

    // Takes the settings Open found, to put them back at Close.
    void SaveSettings() {
        if (::tcgetattr(fd_, &saved_) != 0) Fail(transport::GetStateTrace, errno);
        settingsSaved_ = true;
    }

    int Descriptor() const override { return fd_; }

    long ReadSome(unsigned char* buffer, std::size_t count) override {
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, count);
            if (got > 0) return got;
            if (got == 0) return -EIO;  // the device hung up (see the VMIN note in SetState)
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return 0;
            return -errno;  // EIO: the far side is gone
        }
    }

    long WriteSome(const unsigned char* bytes, std::size_t count) override {
        for (;;) {
            const ssize_t put = ::write(fd_, bytes, count);
            if (put >= 0) return put;
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return 0;
            return -errno;
        }
    }

    void GetState(CSerialPort::SerialSettings& settings) override;
    void SetState(const CSerialPort::SerialSettings& settings) override;

    void Purge(bool receive, bool transmit) override {
        const int queue = receive && transmit ? TCIOFLUSH : receive ? TCIFLUSH : TCOFLUSH;
        if (::tcflush(fd_, queue) != 0) Fail(transport::PurgeTrace, errno);
    }

    void Drain() override {
        while (::tcdrain(fd_) != 0) {
            if (errno != EINTR) Fail(transport::FlushTrace, errno);
        }
    }

    void Close() noexcept override {
        if (fd_ < 0) return;
        const int fd = fd_;
        fd_ = -1;
        // Put the device back as Open found it, so that probing or using a port leaves no
        // trace for the next program; TCSADRAIN keeps bytes still queued from going out at
        // the old speed.
        if (settingsSaved_ && ::tcsetattr(fd, TCSADRAIN, &saved_) != 0)
            BREVANT_TRACE(RestoreTrace, errno);
        // The exclusive mode belongs to the terminal, not to our descriptor: it would outlive
        // this close while another descriptor (such as the far side of a pseudo-terminal)
        // keeps it.
        ::ioctl(fd, TIOCNXCL);
        settingsSaved_ = false;
        // No retry on failure: Linux releases the descriptor even when close() reports an
        // error.
        if (::close(fd) != 0) BREVANT_TRACE(transport::CloseTrace, errno);
    }

private:
    int fd_;
    termios saved_{};
    bool settingsSaved_ = false;
};

void TerminalTransport::GetState(CSerialPort::SerialSettings& settings) {
    termios current{};
    if (::tcgetattr(fd_, &current) != 0) Fail(transport::GetStateTrace, errno);

    settings.BaudRate = BaudForSpeed(::cfgetospeed(&current));
    switch (current.c_cflag & CSIZE) {
        case CS5: settings.ByteSize = 5; break;
        case CS6: settings.ByteSize = 6; break;
        case CS7: settings.ByteSize = 7; break;
        default: settings.ByteSize = 8; break;
    }
    if (!(current.c_cflag & PARENB))
        settings.ParityMode = CSerialPort::NoParity;
    else if (current.c_cflag & CMSPAR)
        settings.ParityMode =
            (current.c_cflag & PARODD) ? CSerialPort::MarkParity : CSerialPort::SpaceParity;
    else
        settings.ParityMode =
            (current.c_cflag & PARODD) ? CSerialPort::OddParity : CSerialPort::EvenParity;
    // With 5 data bits the UART sends one and a half stop bits for CSTOPB.
    if (!(current.c_cflag & CSTOPB))
        settings.StopBitsMode = CSerialPort::OneStopBit;
    else
        settings.StopBitsMode =
            settings.ByteSize == 5 ? CSerialPort::OnePointFiveStopBits : CSerialPort::TwoStopBits;
    settings.HardwareFlow = (current.c_cflag & CRTSCTS) != 0;
    settings.OutX = (current.c_iflag & IXON) != 0;
    settings.InX = (current.c_iflag & IXOFF) != 0;
    settings.XonChar = current.c_cc[VSTART];
    settings.XoffChar = current.c_cc[VSTOP];
}

void TerminalTransport::SetState(const CSerialPort::SerialSettings& settings) {
    const char* const trace = transport::SetStateTrace;
    termios wanted{};
    if (::tcgetattr(fd_, &wanted) != 0) Fail(trace, errno);

    const std::optional<speed_t> speed = SpeedForBaud(settings.BaudRate);
    if (!speed || !FramingFits(settings)) Fail(trace, EINVAL);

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
        case CSerialPort::NoParity: break;
        case CSerialPort::OddParity: wanted.c_cflag |= PARENB | PARODD; break;
        case CSerialPort::EvenParity: wanted.c_cflag |= PARENB; break;
        case CSerialPort::MarkParity: wanted.c_cflag |= PARENB | PARODD | CMSPAR; break;
        case CSerialPort::SpaceParity: wanted.c_cflag |= PARENB | CMSPAR; break;
        default: Fail(trace, EINVAL);
    }
    if (settings.StopBitsMode != CSerialPort::OneStopBit) wanted.c_cflag |= CSTOPB;
    if (settings.HardwareFlow) wanted.c_cflag |= CRTSCTS;
    wanted.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (settings.OutX) wanted.c_iflag |= IXON;
    if (settings.InX) wanted.c_iflag |= IXOFF;
    wanted.c_cc[VSTART] = settings.XonChar;
    wanted.c_cc[VSTOP] = settings.XoffChar;
    ::cfsetispeed(&wanted, *speed);
    ::cfsetospeed(&wanted, *speed);

    if (::tcsetattr(fd_, TCSANOW, &wanted) != 0) Fail(trace, errno);

    // tcsetattr() succeeds when any part of the change took, and drivers quietly keep their
    // own value for a speed or framing they cannot do: read back what is in force.
    termios actual{};
    if (::tcgetattr(fd_, &actual) != 0) Fail(trace, errno);
    const tcflag_t checked = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    if (::cfgetospeed(&actual) != *speed ||
        (actual.c_cflag & checked) != (wanted.c_cflag & checked))
        Fail(trace, EINVAL);
}

}  // namespace

bool IsStandardBaudRate(uint32_t baud) {
    return SpeedForBaud(baud).has_value();
}

bool FramingFits(const CSerialPort::SerialSettings& settings) {
    const bool stopBitsFit =
        settings.StopBitsMode == CSerialPort::OneStopBit ||
        (settings.StopBitsMode == CSerialPort::OnePointFiveStopBits && settings.ByteSize == 5) ||
        (settings.StopBitsMode == CSerialPort::TwoStopBits && settings.ByteSize > 5);
    return settings.ByteSize >= 5 && settings.ByteSize <= 8 && stopBitsFit;
}

std::unique_ptr<PortTransport> OpenTerminalTransport(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) Fail(transport::OpenTrace, errno);

    // TIOCEXCL keeps other programs from opening the device after us, but root passes it;
    // the lock also stops root, and refuses us when another program holds the port.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(transport::OpenTrace, error);
    }
    auto terminal = std::make_unique<TerminalTransport>(fd);
    terminal->SaveSettings();
    return terminal;
}

}  // namespace brevant
