#include "link/linkerror.h"

#include <cerrno>

#include "link/serialport.h"

namespace brevant {

std::string LinkErrorText(int linkError, bool upload) {
    switch (linkError) {
        case LinkNoResponse: return NoResponseMessage;
        case LinkNoExpectedResponse:
            return upload ? "No Expected Response from Datalogger"
                          : "No Expected  Response from Datalogger";
        case LinkPortInUse: return PortInUseMessage;
        case LinkCommunicationError: return CommunicationErrorMessage;
        default: return "";
    }
}

LinkError LinkErrorFromSerialError(uint32_t dwError) {
    const int code = static_cast<int>(dwError);
    // A port another program holds: our lock (EWOULDBLOCK, which is EAGAIN here) or the
    // holder's exclusive mode (EBUSY) refused the open.
    if (code == EWOULDBLOCK || code == EAGAIN || code == EBUSY) return LinkPortInUse;
    return LinkCommunicationError;
}

LinkError LinkErrorFromException(const CSerialException& exception) {
    return LinkErrorFromSerialError(exception.m_dwError);
}

}  // namespace brevant
