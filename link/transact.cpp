#include "link/transact.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "link/portmap.h"
#include "link/serialport.h"
#include "base/trace.h"

namespace brevant {

char ReceiveBuffer[ReceiveBufferSize];

namespace {

constexpr int Attempts = 3;
constexpr std::size_t ReadChunkSize = 128;
constexpr int FirstSettleDelayMs = 50;
// Once an attempt ran out of polls the logger is slow to wake; later attempts give it longer.
constexpr int SlowSettleDelayMs = 150;
constexpr auto PollDelay = std::chrono::milliseconds(1);

bool KeptInReply(unsigned char byte) {
    return (byte >= 32 && byte <= 126) || byte == '\r' || byte == '\n';
}

bool ReplyContains(const LinkContext& link, const char* expected) {
    return std::strstr(link.receiveBuffer, expected) != nullptr;
}

// One exchange: send the command and collect the reply until the expected text shows up or
// the polls run out. True when they ran out.
bool RunAttempt(const LinkContext& link, const char* command, const char* expected, int pollLimit,
                int settleDelayMs) {
    char* const reply = link.receiveBuffer;
    link.port.Purge(CSerialPort::PurgeRxClear);
    link.port.WriteEx(command, std::strlen(command));
    std::memset(reply, 0, ReceiveBufferSize);
    std::size_t length = 0;
    link.Wait(settleDelayMs);

    int polls = 0;
    while (!ReplyContains(link, expected)) {
        link.ThrowIfStopped();
        std::this_thread::sleep_for(PollDelay);
        unsigned char chunk[ReadChunkSize] = {};
        link.port.ReadEx(chunk, sizeof chunk);
        for (unsigned char byte : chunk) {
            // The last byte of the buffer stays zero, so the text is always terminated.
            if (KeptInReply(byte) && length < ReceiveBufferSize - 1)
                reply[length++] = static_cast<char>(byte);
        }
        if (++polls > pollLimit) return true;
    }
    return false;
}

}  // namespace

TransactResult Transact(const LinkContext& link, const char* command, const char* expected,
                        int pollLimit) {
    int settleDelayMs = FirstSettleDelayMs;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (RunAttempt(link, command, expected, link.timing.Polls(pollLimit), settleDelayMs))
            settleDelayMs = SlowSettleDelayMs;
        // Whatever arrived after the match belongs to no command.
        link.port.Purge(CSerialPort::PurgeRxClear);
        if (ReplyContains(link, expected)) return TransactResult::Ok;
    }
    link.ThrowIfStopped();
    return TransactResult::NoResponse;
}

TransactResult Transact(const LinkContext& link, const std::string& command,
                        const std::string& expected, int pollLimit) {
    return Transact(link, command.c_str(), expected.c_str(), pollLimit);
}

int ProbePort(CSerialPort& port, int portNumber) {
    try {
        port.Open(portNumber, 9600, CSerialPort::NoParity, 8, CSerialPort::OneStopBit,
                  CSerialPort::NoFlowControl, false);
        port.Close();
        return 1;
    } catch (const CSerialException& exception) {
        BREVANT_TRACE("Handle Exception, Message:%s\n", exception.GetErrorMessage().c_str());
        return -1;
    }
}

int ProbePort(int portNumber) {
    return ProbePort(LoggerPort, portNumber);
}

void ProbeAvailablePorts(ConfigurationModel& model) {
    ProbeAvailablePorts(LoggerPort, model);
}

void ProbeAvailablePorts(CSerialPort& serialPort, ConfigurationModel& model) {
    for (int port = 1; port < PortTableSize; ++port) model.AvailablePorts[port] = 0;
    for (int port = 1; port < PortTableSize; ++port) {
        // Only a connection could tell whether a network port's far end answers, and listing
        // ports must not knock on every device server: a well-formed address is offered as it is.
        const std::string device = PortDevicePath(port);
        if (LooksLikeNetworkAddress(device)) {
            if (ParseNetworkAddress(device)) model.AvailablePorts[port] = 1;
        } else if (ProbePort(serialPort, port) == 1) {
            model.AvailablePorts[port] = 1;
        }
    }
}

}  // namespace brevant
