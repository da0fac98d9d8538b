// A logger on a pseudo-terminal: plays the logger's side of the serial protocol for tests,
// demos and training, with fault modes that real loggers and cables show.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant::sim {

struct FaultOptions {
    bool silent = false;         // answers nothing at all
    int stopAfterCommands = -1;  // >= 0: answers that many commands, then nothing
    std::string silentFrom;      // on this command (e.g. "Config3?\r") send part of the
                                 // reply, without its closing OK, then answer nothing
    std::vector<std::string>
        neverAcknowledge;         // command prefixes (e.g. "SmsNumber 3 ") never answered
    bool echo = false;            // echoes every command before its reply
    bool noise = false;           // bursts of control and 8-bit bytes inside replies
    bool oversizedReply = false;  // replies to the configuration queries exceed 10000 bytes
    bool okOnly = false;          // answers the configuration queries with "OK" and no line
    int driverLines = -1;         // >= 0: the serial-driver report holds this many lines
    int slowBaud = 0;             // > 0: reply bytes paced as at this rate (10 bits a byte)
    std::string hangUpDuring;     // close the line in the middle of this command's reply
    int answerOnAttempt = 1;      // a command is answered only the Nth time it comes in a row
    // The lines of this setting (a key such as "Name", a channel such as "o 12", or
    // "SmsNumber 3") are acknowledged with OK, but the logger keeps its old value.
    std::string ignoreKey;
};

struct LoggedCommand {
    std::chrono::steady_clock::time_point time;
    std::string text;      // as received, terminator included
    int lineSpeed = 0;     // the logger's line speed when it came
    bool garbled = false;  // the PC's line speed did not match: the logger saw noise
};

// The configuration a simulator starts with when no setup file is given: several measured
// analog and digital inputs with sensors, serial inputs with drivers, outputs with aliases,
// polynomials, warning rules, SMS numbers and modem settings.
ConfigurationModel BuiltInConfiguration();

// The logger's own defaults, which "SetDefaultConfig" restores (it keeps the serial number,
// the firmware and the PC link's speed, so the PC stays connected). A setup file given to the
// simulator is laid over these.
ConfigurationModel DefaultConfiguration();

// The serial drivers the logger knows, in the order of its "SerialDriver?" report: each driver
// (Kind 1) is followed by the values it delivers (Kind 0), numbered from 1.
std::vector<SerialDriverEntry> SerialDrivers();

// A received command as it may be printed: control bytes escaped ("\r"), PIN and password
// values masked.
std::string PrintableCommand(const std::string& text);

// The logger's side of the serial line. In normal mode it prints measurement lines and hears
// only "Service". In service mode it answers the queries, each reply closed by "\r\nOK":
//   "?"              SN, Version, Date, Time, SystemOnTime
//   "SerialDriver?"  a 16-character heading, a column line, then "Number,Kind,Name" lines
//   "Config1?"       analog inputs          "Config2?"  digital and internal inputs
//   "Config3?"       serial inputs          "Config4?"  outputs
//   "Config5?"       polynomials
//   "EarlyWarning?"  warning rules, "EWS" and the SMS numbers
//   "Modem?"         the modem lines, "ModemNumber" with its value included
//   "System?"        Name, the intervals, Vref, Serial1/2, DataFormat, RS485Address, RS485
// and takes every configuration line the project's parser reads without complaint, with
// "\r\nOK\r\n"; anything else gets "\r\nERROR\r\n".
class LoggerSimulator {
public:
    LoggerSimulator();  // starts from BuiltInConfiguration()
    explicit LoggerSimulator(const ConfigurationModel& initial);
    ~LoggerSimulator();  // Stop()
    LoggerSimulator(const LoggerSimulator&) = delete;
    LoggerSimulator& operator=(const LoggerSimulator&) = delete;

    // Opens the pseudo-terminal and serves it on a thread of its own. With a linkPath, the
    // device is also reachable by that path (a symbolic link the simulator removes on Stop).
    void Start(const std::string& linkPath = "");
    void Stop();
    std::string DevicePath() const;  // the terminal device, e.g. /dev/pts/7

    void SetFaults(const FaultOptions& faults);  // takes effect with the next command
    void SetMeasurementInterval(std::chrono::milliseconds interval);  // normal-mode lines
    void HangUp();                                                    // closes its side now
    // Puts these bytes on the line as they stand, at the line's pace, as the logger prints
    // in normal mode: for tests that need exact measurement lines or messages.
    void Print(const std::string& bytes);

    std::vector<LoggedCommand> CommandLog() const;
    void ClearCommandLog();
    // Waits until a command with this exact text was received; false at the deadline.
    bool WaitForCommand(const std::string& text, std::chrono::milliseconds timeout) const;

    ConfigurationModel Configuration() const;  // the logger's own, as it stands
    bool InServiceMode() const;
    int LineSpeed() const;       // the logger's current speed, bps
    uint64_t BytesSent() const;  // every byte put on the line so far

    // Called on the simulator's thread for every command as it is logged (the program prints
    // them). Set it before Start.
    void SetCommandObserver(std::function<void(const LoggedCommand&)> observer);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace brevant::sim
