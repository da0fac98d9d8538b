// What a port's bytes travel over: a terminal device, or a TCP connection to a serial device
// server (raw, or Telnet with the COM-port control option). CSerialPort keeps the timeouts,
// the stop request and the traffic tap, and asks the transport only to move bytes without
// waiting; it waits itself, on the transport's descriptor.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/serialport.h"

namespace brevant {

class PortTransport {
public:
    virtual ~PortTransport() = default;

    // The descriptor to wait on for input and for room to write.
    virtual int Descriptor() const = 0;

    // Moves what it can without waiting: the count of the caller's bytes read or taken, 0 when
    // nothing can move now, or minus the error number; a line that hung up or a connection the
    // far end closed is -EIO. The port turns an error into its exception with its own trace.
    virtual long ReadSome(unsigned char* buffer, std::size_t count) = 0;
    virtual long WriteSome(const unsigned char* bytes, std::size_t count) = 0;
    // Taken bytes the transport still holds because the descriptor had no room: the writer
    // waits for room and calls WriteSome(nullptr, 0) until none are left.
    virtual bool OutputPending() const { return false; }

    virtual void GetState(CSerialPort::SerialSettings& settings) = 0;
    virtual void SetState(const CSerialPort::SerialSettings& settings) = 0;
    virtual void Purge(bool receive, bool transmit) = 0;
    // Returns once everything written has left the PC.
    virtual void Drain() = 0;
    // Gives the line up; never throws.
    virtual void Close() noexcept = 0;
};

// The terminal device at path, opened exclusively; its settings are kept to be put back at
// Close. The caller applies its own with SetState.
std::unique_ptr<PortTransport> OpenTerminalTransport(const std::string& path);

// A connection to address ("tcp://HOST:PORT" or "rfc2217://HOST:PORT"), made within
// ConnectTimeout; a readable stopFd (or -1) ends the attempt early with ECANCELED. An address
// that does not parse fails with EINVAL. The caller applies its settings with SetState.
inline constexpr std::chrono::seconds ConnectTimeout{5};
std::unique_ptr<PortTransport> OpenNetworkTransport(const std::string& address, int stopFd);

// Whether the data bits and stop bits go together (one and a half only with 5 data bits).
bool FramingFits(const CSerialPort::SerialSettings& settings);

// The failure of a host name that does not resolve; CSerialException gives it its own text.
inline constexpr uint32_t HostNotFoundError = 0x20000001u;

// Helpers the transports share with the port.
namespace transport {

[[noreturn]] void Fail(const char* traceFormat, int error);

// Waits until fd reports one of events, the deadline (none: no limit) passes, or stopFd
// becomes readable. Returns the events, 0 at the deadline or on a stop, -1 with errno.
using Clock = std::chrono::steady_clock;
int WaitForEvents(int fd, short events, const std::optional<Clock::time_point>& deadline,
                  int stopFd = -1);

extern const char OpenTrace[];
extern const char GetStateTrace[];
extern const char SetStateTrace[];
extern const char PurgeTrace[];
extern const char FlushTrace[];
extern const char CloseTrace[];

}  // namespace transport

}  // namespace brevant
