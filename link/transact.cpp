#include "link/transact.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "link/serialport.h"
#include "base/trace.h"

namespace brevant {

char ReceiveBuffer[ReceiveBufferSize];

namespace {

constexpr int Attempts = 3;
constexpr std::size_t ReadChunkSize = 128;
constexpr auto FirstSettleDelay = std::chrono::milliseconds(50);
// Once an attempt ran out of polls the logger is slow to wake; later attempts give it longer.
constexpr auto SlowSettleDelay = std::chrono::milliseconds(150);
constexpr auto PollDelay = std::chrono::milliseconds(1);

bool KeptInReply(unsigned char byte)
{
    return (byte >= 32 && byte <= 126) || byte == '\r' || byte == '\n';
}

bool ReplyContains(const char* expected)
{
    return std::strstr(ReceiveBuffer, expected) != nullptr;
}

// One exchange: send the command and collect the reply until the expected text shows up or
// the polls run out. True when they ran out.
bool RunAttempt(const char* command, const char* expected, int pollLimit,
                std::chrono::milliseconds settleDelay)
{
    LoggerPort.Purge(CSerialPort::PurgeRxClear);
    LoggerPort.WriteEx(command, std::strlen(command));
    std::memset(ReceiveBuffer, 0, ReceiveBufferSize);
    std::size_t length = 0;
    std::this_thread::sleep_for(settleDelay);

    int polls = 0;
    while (!ReplyContains(expected)) {
        std::this_thread::sleep_for(PollDelay);
        unsigned char chunk[ReadChunkSize] = {};
        LoggerPort.ReadEx(chunk, sizeof chunk);
        for (unsigned char byte : chunk) {
            // The last byte of the buffer stays zero, so the text is always terminated.
            if (KeptInReply(byte) && length < ReceiveBufferSize - 1)
                ReceiveBuffer[length++] = static_cast<char>(byte);
        }
        if (++polls > pollLimit)
            return true;
    }
    return false;
}

}  // namespace

TransactResult Transact(const char* command, const char* expected, int pollLimit)
{
    std::chrono::milliseconds settleDelay = FirstSettleDelay;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (RunAttempt(command, expected, pollLimit, settleDelay))
            settleDelay = SlowSettleDelay;
        // Whatever arrived after the match belongs to no command.
        LoggerPort.Purge(CSerialPort::PurgeRxClear);
        if (ReplyContains(expected))
            return TransactResult::Ok;
    }
    return TransactResult::NoResponse;
}

TransactResult Transact(const std::string& command, const std::string& expected, int pollLimit)
{
    return Transact(command.c_str(), expected.c_str(), pollLimit);
}

int ProbePort(int portNumber)
{
    try {
        LoggerPort.Open(portNumber, 9600, CSerialPort::NoParity, 8, CSerialPort::OneStopBit,
                        CSerialPort::NoFlowControl, false);
        LoggerPort.Close();
        return 1;
    } catch (const CSerialException& exception) {
        BREVANT_TRACE("Handle Exception, Message:%s\n", exception.GetErrorMessage().c_str());
        return -1;
    }
}

void ProbeAvailablePorts(ConfigurationModel& model)
{
    for (int port = 1; port < PortTableSize; ++port)
        model.AvailablePorts[port] = 0;
    for (int port = 1; port < PortTableSize; ++port) {
        if (ProbePort(port) == 1)
            model.AvailablePorts[port] = 1;
    }
}

}  // namespace brevant
