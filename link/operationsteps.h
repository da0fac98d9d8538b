// What the three logger operations have in common: their steps' waits, guarded commands,
// parses of the reply, the port's opening, and the ending every operation shares.
#pragma once

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "link/operations.h"
#include "link/serialport.h"
#include "base/trace.h"
#include "link/transact.h"
#include "model/configtext.h"

namespace brevant::detail {

class OperationSteps {
public:
    OperationSteps(OperationKind kind, SharedModel shared, OperationFrontEnd& frontEnd)
        : shared_(shared), frontEnd_(frontEnd) {
        outcome_.kind = kind;
    }

    static void Wait(int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    void Progress(int position) { frontEnd_.ShowProgress(position); }

    int& linkError() { return outcome_.linkError; }
    OperationOutcome& outcome() { return outcome_; }
    SharedModel& shared() { return shared_; }

    // A command whose result becomes the operation's LinkError.
    void Command(const char* command, const char* expected, int pollLimit) {
        outcome_.linkError = static_cast<int>(Transact(command, expected, pollLimit));
    }

    // A command skipped once an earlier step failed.
    void Guarded(const char* command, const char* expected, int pollLimit) {
        if (outcome_.linkError == LinkOk) Command(command, expected, pollLimit);
    }

    // Wakes the logger and takes it out of whatever mode it was in (the first step of the
    // retrieval and of the default reset).
    void WakeUp() {
        Command("\r", "", 100);
        Wait(150);
        Guarded("Exit\r", "", 20);
        Wait(150);
    }

    // Back to normal operation, and the port closed (the last step of the same two).
    void LeaveServiceModeAndClose() {
        Guarded("Exit\r", "", 20);
        Progress(100);
        Wait(100);
        FlushAndClose();
        Progress(0);
    }

    // The whole reply of the last command into the model, as one configuration text.
    void ParseReply() {
        std::lock_guard<std::mutex> hold(shared_.lock);
        ParseConfigurationText(shared_.model, ReceiveBuffer, std::strlen(ReceiveBuffer));
    }

    static void EmptyReply() { std::memset(ReceiveBuffer, 0, sizeof ReceiveBuffer); }

    // Opens the program's port on the PC COM settings with 8N1, no flow control, and the
    // timeouts every operation uses: 10 ms between bytes, 100 ms in all.
    void OpenPort() {
        std::string port, baud;
        {
            std::lock_guard<std::mutex> hold(shared_.lock);
            port = shared_.model.PcCom.Port;
            baud = shared_.model.PcCom.BaudRate;
        }
        OpenPortAt(port, std::strtoul(baud.c_str(), nullptr, 10));
    }

    static void OpenPortAt(const std::string& port, unsigned long baud) {
        LoggerPort.Open(PortNumberOf(port), static_cast<uint32_t>(baud), CSerialPort::NoParity, 8,
                        CSerialPort::OneStopBit, CSerialPort::NoFlowControl, false);
        SerialTimeouts timeouts;
        timeouts.ReadInterval = 10;
        timeouts.ReadTotalConstant = 100;
        LoggerPort.SetTimeouts(timeouts);
    }

    static void FlushAndClose() {
        LoggerPort.Flush();
        LoggerPort.Close();
    }

    // A failure of the serial layer ends the steps; the port stays as it is.
    void Failed(const CSerialException& exception) {
        BREVANT_TRACE("Handle Exception, Message %s\n", exception.GetErrorMessage().c_str());
        outcome_.linkError = LinkErrorFromException(exception);
    }

    // Anything else that escapes the steps (memory, a thread resource) must not end the
    // program from a worker: it is reported as a communication failure.
    void Failed(const std::exception& exception) {
        BREVANT_TRACE("Handle Exception, Message %s\n", exception.what());
        outcome_.linkError = LinkCommunicationError;
    }

    void ShowLinkError() {
        const std::string text = LinkErrorText(outcome_.linkError, outcome_.kind);
        if (!text.empty()) frontEnd_.ShowMessageBox(ErrorCaption, text);
    }

    // Clears the operation's bit and announces the end, in that order, after its boxes.
    void Finish(BusyBit bit) {
        BusyFlags.fetch_and(~static_cast<uint32_t>(bit));
        frontEnd_.OperationFinished(outcome_);
    }

private:
    SharedModel shared_;
    OperationFrontEnd& frontEnd_;
    OperationOutcome outcome_;
};

}  // namespace brevant::detail
