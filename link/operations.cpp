#include "link/operations.h"

#include <string>

#include "base/comport.h"
#include "base/numbers.h"
#include "link/operationsteps.h"

namespace brevant {

std::atomic<uint32_t> BusyFlags{0};

std::string OperationOutcome::StoppedText() const {
    if (!stopped) return "";
    if (kind != OperationKind::Upload) return StoppedMessage;
    switch (uploadStage) {
        case UploadStage::NothingSent: return StoppedNothingSentMessage;
        case UploadStage::LinesSent: return StoppedUploadMessage;
        case UploadStage::StoredWithoutEws: return StoppedStoredWithoutEwsMessage;
        case UploadStage::Stored: return StoppedStoredMessage;
    }
    return StoppedUploadMessage;
}

std::string PhaseText(const std::string& phase, int done, int total) {
    if (total <= 0) return phase;
    return phase + " " + std::to_string(done) + " of " + std::to_string(total);
}

void ApplyOperationResult(const OperationOutcome& outcome, ConfigurationModel& owner) {
    if (outcome.stopped || !outcome.model) return;
    const ConfigurationModel& result = *outcome.model;
    switch (outcome.kind) {
        case OperationKind::Upload: owner.PcCom.BaudRate = result.PcCom.BaudRate; return;
        case OperationKind::Retrieval:
            if (outcome.linkError != LinkOk) return;
            break;
        case OperationKind::DefaultReset:
            // The logger has restored its defaults whether or not its OK arrived: show what it
            // reported of them.
            if (!outcome.replyReceived) return;
            break;
    }
    owner.Analog = result.Analog;
    owner.Digital = result.Digital;
    owner.Internal = result.Internal;
    owner.Serial = result.Serial;
    owner.Outputs = result.Outputs;
    owner.Warnings = result.Warnings;
    owner.Polys = result.Polys;
    const int32_t setTime = owner.System.SetTime;  // the user's choice, not the logger's
    owner.System = result.System;
    owner.System.SetTime = setTime;
    owner.Modem = result.Modem;
    owner.SerialDriverList = result.SerialDriverList;
    owner.PcCom.Device = result.PcCom.Device;
}

int ParseSerialDriverList(const char* reply,
                          std::array<SerialDriverEntry, SerialDriverCapacity>& list) {
    const std::string text = reply;
    std::size_t position = text.size() > 16 ? 16 : text.size();  // the heading line
    int filled = 0;
    // A number that does not fit reads as 0, which ends the list for its readers, instead of
    // wrapping into some other driver's number.
    const auto number = [](const std::string& field) {
        return ParseDecimal<int32_t>(field).value_or(0);
    };
    for (std::size_t lf; (lf = text.find('\n', position)) != std::string::npos; position = lf + 1) {
        const std::string line = text.substr(position, lf - position);
        if (line.size() <= 4) continue;  // the closing OK and blank lines
        if (filled == SerialDriverCapacity) break;
        SerialDriverEntry& entry = list[filled++];
        const std::size_t comma1 = line.find(',');
        const std::size_t comma2 =
            comma1 == std::string::npos ? comma1 : line.find(',', comma1 + 1);
        entry.Number = number(line.substr(0, comma1));
        entry.Kind =
            comma1 == std::string::npos ? 0 : number(line.substr(comma1 + 1, comma2 - comma1 - 1));
        const std::size_t cr = line.find('\r');
        entry.Name = comma2 == std::string::npos || cr == std::string::npos || cr < comma2
                         ? std::string()
                         : line.substr(comma2 + 1, cr - comma2 - 1);
    }
    return filled;
}

namespace detail {

void OperationSteps::OpenPortAt(const std::string& port, const std::string& baud) {
    portName_ = port;
    baudRate_ = baud;
    // An unreadable port name or rate opens nothing: port 0 is in no map, rate 0 no speed.
    link_.port.Open(ParseComPortName(port).value_or(0), ParseDecimal<uint32_t>(baud).value_or(0),
                    CSerialPort::NoParity, 8, CSerialPort::OneStopBit, CSerialPort::NoFlowControl,
                    false);
    SerialTimeouts timeouts;
    timeouts.ReadInterval = link_.timing.readIntervalMs;
    timeouts.ReadTotalConstant = link_.timing.readTotalMs;
    link_.port.SetTimeouts(timeouts);
}

void OperationSteps::Stopped() {
    outcome_.stopped = true;
    if (serviceRequested_ && exitOnStop_ && link_.port.IsOpen()) {
        // The logger measures again. Only this write is waited for: a reply still coming in
        // belongs to nobody, and the logger hears the command once its reply is out.
        try {
            static constexpr char Exit[] = "Exit\r";
            link_.port.Purge(CSerialPort::PurgeRxClear);
            link_.port.WriteEx(Exit, sizeof Exit - 1);
            link_.port.Flush();
        } catch (const CSerialException& exception) {
            BREVANT_TRACE("Handle Exception, Message %s\n", exception.GetErrorMessage().c_str());
        }
    }
    link_.port.Close();
}

void OperationSteps::Finish(BusyBit bit, const std::string& extraCaption,
                            const std::string& extraText) {
    if (outcome_.linkError == LinkNoResponse && outcome_.linkErrorCause.empty() &&
        !portName_.empty()) {
        outcome_.linkErrorCause = NoResponseCause(portName_, link_.port.DevicePath(), baudRate_);
    }
    if (!outcome_.stopped) {
        const std::string text =
            LinkErrorText(outcome_.linkError, outcome_.kind == OperationKind::Upload);
        if (!text.empty()) frontEnd_.ShowLinkFailure(ErrorCaption, text, outcome_.linkErrorCause);
        if (!extraText.empty()) frontEnd_.ShowMessageBox(extraCaption, extraText);
    }
    outcome_.model = std::make_shared<const ConfigurationModel>(std::move(model_));
    link_.BusyWord().fetch_and(~static_cast<uint32_t>(bit));
    frontEnd_.OperationFinished(outcome_);
}

}  // namespace detail

}  // namespace brevant
