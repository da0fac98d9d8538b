// A serial device server on loopback for a pseudo-terminal, as loggers are reached over the
// network: ser2net (raw TCP or Telnet with COM-port control) or socat (raw TCP), started for
// the test with a configuration of its own and stopped with it.
#pragma once

#include <string>

#include <sys/types.h>

namespace brevant::test {

class DeviceServer {
public:
    enum class Kind { Ser2netRaw, Ser2netRfc2217, SocatRaw };

    // Why such a server cannot run here ("ser2net is not installed"), or "" when it can.
    static std::string Unavailable(Kind kind);

    // Serves device (a pseudo-terminal) on a free loopback port, the far line at baud where
    // the server sets it; returns once the server listens. Throws std::runtime_error when it
    // does not start.
    DeviceServer(Kind kind, const std::string& device, int baud = 115200);
    ~DeviceServer();  // Stop()
    DeviceServer(const DeviceServer&) = delete;
    DeviceServer& operator=(const DeviceServer&) = delete;

    // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    const std::string& Address() const { return address_; }
    int Port() const { return port_; }
    // Ends the server at once (SIGKILL): every connection drops.
    void Stop();

private:
    std::string folder_;
    std::string address_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A loopback port nothing listens on at the moment.
int FreeLoopbackPort();

}  // namespace brevant::test
