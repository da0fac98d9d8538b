// One command exchange with the logger, and the probe that tells which COM ports can be opened.
#pragma once

#include <cstddef>
#include <string>

#include "link/linkcontext.h"
#include "model/configurationmodel.h"

namespace brevant {

class CSerialPort;

constexpr std::size_t ReceiveBufferSize = 10000;

// The program's one reply buffer: the filtered reply text of the last Transact attempt,
// zero-terminated. The live view reads raw data into its start; BusyFlags keeps the two apart.
extern char ReceiveBuffer[ReceiveBufferSize];

enum class TransactResult : int {
    Ok = 0,          // the expected text was found
    NoResponse = 1,  // not found in any of the three attempts
};

// Sends command (8-bit text, without its terminating zero) on link.port and collects the reply
// in link.receiveBuffer until it contains expected, in at most three attempts of at most
// pollLimit + 1 reads each. Only the bytes 32..126, CR and LF are kept; a reply longer than
// the buffer keeps its first ReceiveBufferSize - 1 characters. An empty expected text matches
// at once, without reading. The port must be open with the link's timeouts; CSerialException
// passes through, and a stop request throws OperationStopped.
TransactResult Transact(const LinkContext& link, const char* command, const char* expected,
                        int pollLimit);
// The same for texts that are already 8-bit (see ToNarrowText); a zero byte ends them.
TransactResult Transact(const LinkContext& link, const std::string& command,
                        const std::string& expected, int pollLimit);

// Opens the port on COM port n at 9600 bits per second, 8N1 without flow control, and closes
// it again: 1 when that worked, -1 when not. Never throws.
int ProbePort(CSerialPort& port, int portNumber);
int ProbePort(int portNumber);  // on LoggerPort

// Probes COM1 to COM255 on port in increasing order and sets model.AvailablePorts[n] to 1
// where the probe succeeded, 0 elsewhere. A port mapped to a well-formed network address is
// set to 1 without a connection. Entry 0 is left alone.
void ProbeAvailablePorts(CSerialPort& port, ConfigurationModel& model);
void ProbeAvailablePorts(ConfigurationModel& model);  // on LoggerPort

}  // namespace brevant
