#include "link/linkerror.h"

#include <grp.h>
#include <sys/stat.h>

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

namespace {

// The group that may open the device: serial devices belong to dialout on Debian and its
// relatives, to uucp or lock elsewhere. Root's group is no group a user is added to.
std::string DeviceGroup(const std::string& devicePath) {
    struct stat device {};
    if (::stat(devicePath.c_str(), &device) != 0 || device.st_gid == 0) return "dialout";
    struct group entry {};
    struct group* found = nullptr;
    char buffer[4096];
    if (::getgrgid_r(device.st_gid, &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr) {
        return "dialout";
    }
    return found->gr_name;
}

}  // namespace

std::string LinkErrorCause(uint32_t dwError, const std::string& devicePath) {
    const int code = static_cast<int>(dwError);
    if ((code != EACCES && code != EPERM) || devicePath.empty()) return "";
    return "Permission denied on " + devicePath + ": add your user to the " +
           DeviceGroup(devicePath) + " group, then log in again";
}

}  // namespace brevant
