// One command exchange with the logger over LoggerPort, and the probe that tells which COM
// ports can be opened.
#pragma once

#include <cstddef>
#include <string>

#include "model/configurationmodel.h"

namespace brevant {

constexpr std::size_t ReceiveBufferSize = 10000;

// The filtered reply text of the last Transact attempt, zero-terminated. The live view reads
// raw data into its start; BusyFlags keeps the two users apart.
extern char ReceiveBuffer[ReceiveBufferSize];

enum class TransactResult : int {
    Ok = 0,          // the expected text was found
    NoResponse = 1,  // not found in any of the three attempts
};

// Sends command (8-bit text, without its terminating zero) and collects the reply in
// ReceiveBuffer until it contains expected, in at most three attempts of at most
// pollLimit + 1 reads each. Only the bytes 32..126, CR and LF are kept; a reply longer than
// the buffer keeps its first ReceiveBufferSize - 1 characters. An empty expected text matches
// at once, without reading. LoggerPort must be open with the link timeouts; CSerialException
// passes through.
TransactResult Transact(const char* command, const char* expected, int pollLimit);
// The same for texts that are already 8-bit (see ToNarrowText); a zero byte ends them.
TransactResult Transact(const std::string& command, const std::string& expected, int pollLimit);

// Opens LoggerPort on COM port n at 9600 bits per second, 8N1 without flow control, and closes
// it again: 1 when that worked, -1 when not. Never throws.
int ProbePort(int portNumber);

// Probes COM1 to COM255 in increasing order and sets model.AvailablePorts[n] to 1 where the
// probe succeeded, 0 elsewhere. Entry 0 is left alone.
void ProbeAvailablePorts(ConfigurationModel& model);

}  // namespace brevant
