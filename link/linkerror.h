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
    LinkPortNotFound = 7,        // no device behind the port: unplugged, or not mapped at all
};

inline constexpr const char NoResponseMessage[] = "No Response from Datalogger";
inline constexpr const char PortInUseMessage[] = "COM port used by another application";
inline constexpr const char CommunicationErrorMessage[] =
    "Communication Error. Check PC baud rate setting, please.";
// A missing device is no matter of the baud rate: the cause line says which device it is.
inline constexpr const char PortNotFoundMessage[] = "COM port not found";

// The message box text for a code, "" for LinkOk. The upload spells code 2 with one blank,
// the retrieval and the default reset with two.
std::string LinkErrorText(int linkError, bool upload = false);

// 5 when another program holds the port (the lock or exclusive use refused), 7 when there is
// no device to open, 6 for every other system error.
LinkError LinkErrorFromSerialError(uint32_t dwError);
LinkError LinkErrorFromException(const CSerialException& exception);

// A failure of the serial layer on a port as the user sees it: the code whose box text says
// what failed, and the line beneath it that says why and what to do.
struct LinkFailure {
    LinkError linkError = LinkCommunicationError;
    std::string cause;
};

// portName is the user's ("COM33", "" when none was chosen), devicePath the device the port
// has or tried to open ("" when the port map holds no such port). The causes:
//   no port chosen       "No COM port is chosen."
//   port not mapped      "COM7 is not a serial port of this PC (no device is assigned to it)."
//   device not there     "COM33: /dev/ttyUSB0 is not there (unplugged?)"
//   may not be opened    "Permission denied on DEVICE: add your user to the GROUP group, then
//                         log in again" (GROUP: the device's group, dialout when it cannot be
//                         told or is root's)
//   in use               "" (the box says it)
//   anything else        "COM3 (/dev/ttyS2): " and the system's text for the error
// and for a network port (devicePath "tcp://..." or "rfc2217://..."):
//   not connected        "Cannot connect to 10.0.0.5:4001: connection refused" (or "no answer
//                         within 5 s", "host name not known"), as a port not found
//   dropped              "COM40 (tcp://10.0.0.5:4001): the connection was dropped (closed by
//                         the far end)", a communication error
//   settings refused     "...: the server does not offer COM-port control; use tcp:// for it",
//                        "...: the server did not confirm the line settings"
LinkFailure DescribeLinkFailure(uint32_t dwError, const std::string& portName,
                                const std::string& devicePath);

// The line beneath "No Response from Datalogger": where nothing answered, and what to check.
// "No answer on COM3 (/dev/ttyS2) at 9600 baud. Check the cable, the logger's power and the
// PC baud rate."
// For a raw TCP port, whose line speed the device server sets: "No answer on COM40
// (tcp://10.0.0.5:4001). Check the device server's line settings (the logger's rate), the
// cable and the logger's power."
std::string NoResponseCause(const std::string& portName, const std::string& devicePath,
                            const std::string& baudRate);

}  // namespace brevant
