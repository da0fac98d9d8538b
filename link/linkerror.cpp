#include "link/linkerror.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "link/portmap.h"
#include "link/porttransport.h"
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
        case LinkPortNotFound: return PortNotFoundMessage;
        default: return "";
    }
}

LinkError LinkErrorFromSerialError(uint32_t dwError) {
    const int code = static_cast<int>(dwError);
    // A port another program holds: our lock (EWOULDBLOCK, which is EAGAIN here) or the
    // holder's exclusive mode (EBUSY) refused the open.
    if (code == EWOULDBLOCK || code == EAGAIN || code == EBUSY) return LinkPortInUse;
    // No such file, or a node with no device behind it.
    if (code == ENOENT || code == ENODEV || code == ENXIO) return LinkPortNotFound;
    // Nothing listens at a network port's address, or nothing is there: as an unplugged device.
    if (code == ECONNREFUSED || code == EHOSTUNREACH || code == ENETUNREACH || code == EHOSTDOWN ||
        dwError == HostNotFoundError)
        return LinkPortNotFound;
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

// "COM3 (/dev/ttyS2)", or the one that is known.
std::string PortAndDevice(const std::string& portName, const std::string& devicePath) {
    if (portName.empty()) return devicePath;
    if (devicePath.empty()) return portName;
    return portName + " (" + devicePath + ")";
}

// The system's text for an error, as the middle of a sentence: "connection refused".
std::string LowerCaseErrorText(uint32_t dwError) {
    std::string text = CSerialException(dwError).GetErrorMessage();
    if (text.empty()) return "system error " + std::to_string(dwError);
    if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// A failure on a port whose line is a network connection: the address says where.
LinkFailure DescribeNetworkFailure(uint32_t dwError, const std::string& portName,
                                   const std::string& devicePath, const NetworkAddress& address) {
    const int code = static_cast<int>(dwError);
    LinkFailure failure;
    failure.linkError = LinkErrorFromSerialError(dwError);
    const std::string where = PortAndDevice(portName, devicePath) + ": ";
    switch (code) {
        case ECONNREFUSED:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case EHOSTDOWN:
        case ETIMEDOUT:
            // Only connecting waits for the network on its own; ETIMEDOUT is its 5 s passing.
            failure.linkError = LinkPortNotFound;
            failure.cause = "Cannot connect to " + address.HostAndPort() + ": " +
                            (code == ETIMEDOUT ? "no answer within " +
                                                     std::to_string(ConnectTimeout.count()) + " s"
                                               : LowerCaseErrorText(dwError));
            break;
        case EIO:
        case ECONNRESET:
        case EPIPE:
            failure.cause =
                where + "the connection was dropped (" +
                (code == EIO ? std::string("closed by the far end") : LowerCaseErrorText(dwError)) +
                ")";
            break;
        case EOPNOTSUPP:
            failure.cause = where + "the server does not offer COM-port control; use tcp:// for it";
            break;
        case EPROTO: failure.cause = where + "the server did not confirm the line settings"; break;
        case EINVAL: failure.cause = where + "the server did not take the line settings"; break;
        default:
            if (dwError == HostNotFoundError) {
                failure.cause = "Cannot connect to " + address.HostAndPort() + ": " +
                                LowerCaseErrorText(dwError);
            } else {
                failure.cause = where + LowerCaseErrorText(dwError);
            }
    }
    return failure;
}

}  // namespace

LinkFailure DescribeLinkFailure(uint32_t dwError, const std::string& portName,
                                const std::string& devicePath) {
    const int code = static_cast<int>(dwError);
    LinkFailure failure;
    failure.linkError = LinkErrorFromSerialError(dwError);
    if (failure.linkError == LinkPortInUse) return failure;
    if (portName.empty() && devicePath.empty()) {
        failure.linkError = LinkPortNotFound;
        failure.cause = "No COM port is chosen.";
    } else if (devicePath.empty()) {
        // The port map holds no device for this number: the open was refused before any device.
        failure.linkError = LinkPortNotFound;
        failure.cause =
            portName + " is not a serial port of this PC (no device is assigned to it).";
    } else if (const std::optional<NetworkAddress> address = ParseNetworkAddress(devicePath)) {
        return DescribeNetworkFailure(dwError, portName, devicePath, *address);
    } else if (LooksLikeNetworkAddress(devicePath)) {
        failure.linkError = LinkPortNotFound;
        failure.cause = PortAndDevice(portName, devicePath) +
                        ": not a network address (tcp://HOST:PORT or rfc2217://HOST:PORT)";
    } else if (failure.linkError == LinkPortNotFound) {
        failure.cause =
            (portName.empty() ? "" : portName + ": ") + devicePath + " is not there (unplugged?)";
    } else if (code == ENOTTY) {
        // A device that takes no line settings (/dev/null, a disk, a file): no baud rate helps.
        failure.linkError = LinkPortNotFound;
        failure.cause = PortAndDevice(portName, devicePath) + ": not a serial port";
    } else if (struct stat node{}; ::stat(devicePath.c_str(), &node) != 0 && errno == ENOENT) {
        // The device was there when the port opened: an adapter unplugged during the operation.
        failure.linkError = LinkPortNotFound;
        failure.cause = PortAndDevice(portName, devicePath) +
                        ": the device went away during the operation (unplugged?)";
    } else if (code == EACCES || code == EPERM) {
        failure.cause = "Permission denied on " + devicePath + ": add your user to the " +
                        DeviceGroup(devicePath) + " group, then log in again";
    } else {
        std::string text = CSerialException(dwError).GetErrorMessage();
        if (text.empty()) text = "system error " + std::to_string(code);
        failure.cause = PortAndDevice(portName, devicePath) + ": " + text;
    }
    return failure;
}

std::string NoResponseCause(const std::string& portName, const std::string& devicePath,
                            const std::string& baudRate) {
    // Over raw TCP the device server sets the logger's line: the PC's rate does not reach it.
    const std::optional<NetworkAddress> address = ParseNetworkAddress(devicePath);
    if (address && address->kind == NetworkAddress::Kind::RawTcp) {
        return "No answer on " + PortAndDevice(portName, devicePath) +
               ". Check the device server's line settings (the logger's rate), the cable and the "
               "logger's power.";
    }
    return "No answer on " + PortAndDevice(portName, devicePath) + " at " + baudRate +
           " baud. Check the cable, the logger's power and the PC baud rate.";
}

}  // namespace brevant
