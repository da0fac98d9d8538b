// The outcome of a logger operation or of the live view's reading, and its message texts.
#pragma once

#include <cstdint>
#include <string>

namespace brevant {

class CSerialException;

enum LinkError : int {
    LinkOk = 0,
    LinkNoResponse = 1,          // a Transact found no match in its three attempts
    LinkNoExpectedResponse = 2,  // never produced by Transact; kept for its message
    LinkPortInUse = 5,           // another program holds the port
    LinkCommunicationError = 6,  // every other failure of the serial layer
};

inline constexpr const char NoResponseMessage[] = "No Response from Datalogger";
inline constexpr const char PortInUseMessage[] = "COM port used by another application";
inline constexpr const char CommunicationErrorMessage[] =
    "Communication Error. Check PC baud rate setting, please.";

// The message box text for a code, "" for LinkOk. The upload spells code 2 with one blank,
// the retrieval and the default reset with two.
std::string LinkErrorText(int linkError, bool upload = false);

// 5 when another program holds the port (the lock or exclusive use refused), 6 for every
// other system error.
LinkError LinkErrorFromSerialError(uint32_t dwError);
LinkError LinkErrorFromException(const CSerialException& exception);

// What the user can do about a failure of the serial layer, when the box's text does not say:
// for a device the user may not open, "Permission denied on DEVICE: add your user to the
// GROUP group, then log in again" (GROUP: the device's group, dialout when it cannot be told
// or is root's). "" for every other failure.
std::string LinkErrorCause(uint32_t dwError, const std::string& devicePath);

}  // namespace brevant
