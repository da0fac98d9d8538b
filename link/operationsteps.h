// What the three logger operations have in common: their waits and guarded commands on the
// link, the parses of the reply into the operation's model, the port's opening, and the one
// ending every operation shares (failures and stops caught, boxes shown, bit cleared, the
// result handed to the front end).
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "base/trace.h"
#include "link/operations.h"
#include "link/serialport.h"
#include "link/transact.h"
#include "model/configtext.h"

namespace brevant::detail {

// The phases the operations share, as the user reads them.
inline constexpr char WakingPhase[] = "Waking the logger";
inline constexpr char ReadingPhase[] = "Reading the logger's configuration";
inline constexpr char SendingPhase[] = "Sending";
inline constexpr char StoringPhase[] = "Storing the configuration in the logger";
inline constexpr char ResettingPhase[] = "Resetting the logger to its default configuration";

// Counts the lines of a reply that set a setting.
class SettingLineCounter : public ParseObserver {
public:
    void LineNotUsed(int, const std::string&) override {}
    void SettingRead(int line) override {
        if (line != last_) ++lines;
        last_ = line;
    }
    int lines = 0;

private:
    int last_ = 0;
};

class OperationSteps {
public:
    OperationSteps(OperationKind kind, const LinkContext& link, ConfigurationModel& model,
                   OperationFrontEnd& frontEnd)
        : link_(link), model_(model), frontEnd_(frontEnd) {
        outcome_.kind = kind;
    }

    const LinkContext& link() const { return link_; }
    void Wait(int milliseconds) const { link_.Wait(milliseconds); }
    void Progress(int position) { frontEnd_.ShowProgress(position); }
    void Phase(const std::string& phase, int done = 0, int total = 0) {
        frontEnd_.ShowPhase(phase, done, total);
    }

    int& linkError() { return outcome_.linkError; }
    OperationOutcome& outcome() { return outcome_; }

    // A command whose result becomes the operation's LinkError.
    void Command(const char* command, const char* expected, int pollLimit) {
        outcome_.linkError = static_cast<int>(Transact(link_, command, expected, pollLimit));
    }

    // A command skipped once an earlier step failed.
    void Guarded(const char* command, const char* expected, int pollLimit) {
        if (outcome_.linkError == LinkOk) Command(command, expected, pollLimit);
    }

    // "Service", guarded. From here on the logger may be in service mode, where it does not
    // measure: a stop sends "Exit" before the port closes, unless ExitOnStop says otherwise.
    void EnterServiceMode(int pollLimit) {
        if (outcome_.linkError != LinkOk) return;
        serviceRequested_ = true;
        Command("Service\r", "Service mode started", pollLimit);
    }

    // Whether a stop takes the logger out of service mode (an upload keeps it there while the
    // logger holds part of a configuration it has not stored).
    void ExitOnStop(bool exit) { exitOnStop_ = exit; }

    // "Exit" after a step gave up, when service mode was asked for and a stop would send it:
    // the operation's failure stands whatever becomes of this command.
    void ExitAfterGiveUp() {
        if (!serviceRequested_ || !exitOnStop_ || !link_.port.IsOpen()) return;
        try {
            Transact(link_, "Exit\r", "", 20);
        } catch (const CSerialException& exception) {
            BREVANT_TRACE("Handle Exception, Message %s\n", exception.GetErrorMessage().c_str());
        }
    }

    // Wakes the logger and takes it out of whatever mode it was in (the first step of the
    // retrieval and of the default reset).
    void WakeUp() {
        Phase(WakingPhase);
        Command("\r", "", 100);
        Wait(150);
        Guarded("Exit\r", "", 20);
        Wait(150);
    }

    // Back to normal operation, and the port closed (the last step of the same two). After a
    // give-up too: a logger left in service mode does not measure, so "Exit" goes out whenever
    // service mode was asked for, its result not counted.
    void LeaveServiceModeAndClose() {
        if (outcome_.linkError == LinkOk) {
            Command("Exit\r", "", 20);
        } else {
            ExitAfterGiveUp();
        }
        Progress(100);
        Wait(100);
        FlushAndClose();
        Progress(0);
    }

    // The whole reply of the last command into the operation's model, as one configuration
    // text. Returns how many of its lines set a setting.
    int ParseReply() {
        const std::size_t length = std::strlen(link_.receiveBuffer);
        if (length > 0) outcome_.replyReceived = true;
        SettingLineCounter counter;
        ParseConfigurationText(model_, link_.receiveBuffer, length, &counter);
        return counter.lines;
    }

    void EmptyReply() const { std::memset(link_.receiveBuffer, 0, ReceiveBufferSize); }

    // Opens the port with 8N1, no flow control, and the timeouts every operation uses (at the
    // real timing 10 ms between bytes, 100 ms in all).
    void OpenPortAt(const std::string& port, const std::string& baud);

    void FlushAndClose() const {
        link_.port.Flush();
        link_.port.Close();
    }

    // Runs the operation's steps and then its ending: a failure of the serial layer, anything
    // else that escapes (memory, a thread resource: it must not end the program from a
    // worker) or a stop request ends the steps. A stop closes the port; a failure leaves it.
    template <typename Steps>
    void Run(Steps steps) {
        try {
            steps();
        } catch (const OperationStopped&) {
            Stopped();
        } catch (const CSerialException& exception) {
            if (link_.stop != nullptr && link_.stop->Requested()) {
                Stopped();
            } else {
                BREVANT_TRACE("Handle Exception, Message %s\n",
                              exception.GetErrorMessage().c_str());
                // A line that failed once may still carry this (a timeout, not a lost device).
                ExitAfterGiveUp();
                const LinkFailure failure =
                    DescribeLinkFailure(exception.m_dwError, portName_, link_.port.DevicePath());
                outcome_.linkError = failure.linkError;
                outcome_.linkErrorCause = failure.cause;
            }
        } catch (const std::exception& exception) {
            BREVANT_TRACE("Handle Exception, Message %s\n", exception.what());
            outcome_.linkError = LinkCommunicationError;
        }
    }

    // The ending: the error box (none for a stop), any further box, the bit cleared, and the
    // front end told, in that order.
    void Finish(BusyBit bit, const std::string& extraCaption = "",
                const std::string& extraText = "");

private:
    void Stopped();

    const LinkContext& link_;
    ConfigurationModel& model_;
    OperationFrontEnd& frontEnd_;
    OperationOutcome outcome_;
    std::string portName_;  // as the user chose it, for the messages
    std::string baudRate_;  // the rate the port was last opened at
    bool serviceRequested_ = false;
    bool exitOnStop_ = true;
};

}  // namespace brevant::detail
