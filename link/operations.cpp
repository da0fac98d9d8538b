#include "link/operations.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

namespace brevant {

std::atomic<uint32_t> BusyFlags{0};

std::string LinkErrorText(int linkError, OperationKind kind) {
    switch (linkError) {
    case LinkNoResponse:
        return "No Response from Datalogger";
    case LinkNoExpectedResponse:
        return kind == OperationKind::Upload ? "No Expected Response from Datalogger"
                                             : "No Expected  Response from Datalogger";
    case LinkPortInUse:
        return "COM port used by another application";
    case LinkCommunicationError:
        return "Communication Error. Check PC baud rate setting, please.";
    default:
        return "";
    }
}

int PortNumberOf(const std::string& port) {
    if (port.size() <= 3) return 0;
    return std::atoi(port.c_str() + 3);
}

int ParseSerialDriverList(const char* reply,
                          std::array<SerialDriverEntry, SerialDriverCapacity>& list) {
    const std::string text = reply;
    std::size_t position = text.size() > 16 ? 16 : text.size();  // the heading line
    int filled = 0;
    for (std::size_t lf; (lf = text.find('\n', position)) != std::string::npos; position = lf + 1) {
        const std::string line = text.substr(position, lf - position);
        if (line.size() <= 4) continue;  // the closing OK and blank lines
        if (filled == SerialDriverCapacity) break;
        SerialDriverEntry& entry = list[filled++];
        const std::size_t comma1 = line.find(',');
        const std::size_t comma2 = comma1 == std::string::npos ? comma1 : line.find(',', comma1 + 1);
        entry.Number = std::atoi(line.substr(0, comma1).c_str());
        entry.Kind = comma1 == std::string::npos
                         ? 0
                         : std::atoi(line.substr(comma1 + 1, comma2 - comma1 - 1).c_str());
        const std::size_t cr = line.find('\r');
        entry.Name = comma2 == std::string::npos || cr == std::string::npos || cr < comma2
                         ? std::string()
                         : line.substr(comma2 + 1, cr - comma2 - 1);
    }
    return filled;
}

namespace {

using Body = void (*)(SharedModel, OperationFrontEnd&);

bool Start(BusyBit bit, Body body, SharedModel shared, OperationFrontEnd& frontEnd) {
    uint32_t idle = 0;
    if (!BusyFlags.compare_exchange_strong(idle, bit)) return false;
    try {
        std::thread(body, shared, std::ref(frontEnd)).detach();
    } catch (const std::system_error& error) {
        BusyFlags.fetch_and(~static_cast<uint32_t>(bit));
        frontEnd.ShowMessageBox(ErrorCaption,
                                std::string("The operation could not be started: ") + error.what());
        return false;
    }
    return true;
}

}  // namespace

bool StartRetrieval(SharedModel shared, OperationFrontEnd& frontEnd) {
    return Start(BusyRetrieve, RetrieveConfiguration, shared, frontEnd);
}

bool StartUpload(SharedModel shared, OperationFrontEnd& frontEnd) {
    return Start(BusyUpload, UploadConfiguration, shared, frontEnd);
}

bool StartDefaultReset(SharedModel shared, OperationFrontEnd& frontEnd) {
    return Start(BusyDefaultReset, ResetToDefaultConfiguration, shared, frontEnd);
}

}  // namespace brevant
