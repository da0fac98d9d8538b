// The one complete logger configuration, with the tables the PC keeps beside it.
// Values are kept as the forms show them ("P3", "UNIP", "9600"); flags are 0 or 1.
// Channels are numbered from 1 and stored at index number - 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/vocabulary.h"

namespace brevant {

// Channels in use; the storage capacities are the array sizes below.
constexpr int AnalogChannels = 20;
constexpr int DigitalChannels = 8;
constexpr int InternalChannels = 19;
constexpr int SerialChannels = 8;
constexpr int OutputChannels = 32;
constexpr int WarningRules = 16;
constexpr int Polynomials = 16;
constexpr int SmsNumberCount = 16;
constexpr int SensorCapacity = 50;
constexpr int SensorChannelFlags = 20;
constexpr int SerialDriverCapacity = 256;
constexpr int PortTableSize = 256;

// AIN1 to AIN8 always measure 2500 mV: they have no range, polarity or ratio of their own, and
// their line carries VECT in place of those. channel is the 1-based number.
constexpr bool HasFixedRange(int channel) {
    return channel >= 1 && channel <= 8;
}

struct AnalogInput {
    int32_t Measure = 0;
    int32_t Ratio = 0;
    int32_t Vect = 0;
    std::string Range;
    std::string Polarity;
    std::string Sensor;
    std::string Poly;
    std::string Output;
};

struct DigitalInput {
    int32_t Measure = 0;
    std::string Type;
    std::string Sensor;
    std::string Poly;
    std::string Output;
};

struct InternalInput {
    std::string Sensor;
    std::string Poly;
    std::string Output;
    std::string Input1;
    std::string Input2;
};

struct SerialInput {
    int32_t Measure = 0;
    std::string Com;
    std::string BaudRate;
    std::string Bits;
    std::string Parity;
    std::string StopBits;
    std::string Driver;
    std::string Address;
};

struct OutputChannel {
    std::string Input;
    int32_t Min = 0;
    int32_t Max = 0;
    int32_t Sdev = 0;
    int32_t Vect = 0;
    std::string Poly;
    std::string Alias;
};

struct WarningRule {
    std::string Input;
    std::string Type;
    std::string LogInt;
    std::string ModemInt;
    std::string Alarm;
    std::string Units;
    std::array<int32_t, 16> T{};  // T[0] is T1, T[15] is T16
};

struct Polynomial {
    float A0 = 0.0f;
    float A1 = 0.0f;
    float A2 = 0.0f;
    float A3 = 0.0f;
};

struct DateText {
    std::string Day;
    std::string Month;
    std::string Year;
};

struct TimeText {
    std::string Hour;
    std::string Minute;
    std::string Second;
};

struct SystemSettings {
    std::string Name;
    std::string SN;
    std::string Firmware;
    int32_t MeasInterval = 0;
    uint8_t MeasDelay = 0;
    int32_t LogInterval = 0;
    int32_t RepInterval = 0;
    float Vref = 0.0f;
    std::string Serial1;
    std::string Serial2;
    std::string DataFormat;
    int32_t RS485 = 0;
    std::string RS485Address;
    int32_t EWS = 0;
    DateText Date;
    TimeText Time;
    int32_t SetTime = 0;
};

struct ModemOnTimeValue {
    uint32_t Hour = 0;
    uint32_t Minute = 0;
};

struct ModemSettings {
    float ModemInterval = 0.0f;
    ModemOnTimeValue ModemOnTime;
    uint32_t ModemOnDuration = 0;
    std::string ModemPIN;
    std::string ModemNumber;
    std::string APN;
    std::string IP;
    std::string EmailFrom;
    std::string EmailTo;
    std::string UserName;
    std::string Password;
    std::string TimeServer;
    int32_t TimeZone = 0;
    std::string ModemMode;
    std::string SmsCenter;
    std::string IPConnect;
    std::string IPConfig;
    std::string UserNameConfig;
    std::string PasswordConfig;
    std::string UserNameApn;
    std::string PasswordApn;
    std::array<std::string, SmsNumberCount> SmsNumbers;  // SmsNumbers[0] is SMS Number1
};

struct PcComSettings {
    std::string Port;  // "COM" and a number, or empty
    std::string BaudRate;
    int32_t SetSystemTime = 0;
    std::string Device;
};

struct SensorDefinition {
    std::string Kind;  // "analog", "digital", or anything else (offered nowhere)
    std::string Name;
    std::string Polarity;
    std::string Range;
    std::string Type;
    int32_t Ratio = 0;
    int32_t Vect = 0;
    float A0 = 0.0f;
    float A1 = 0.0f;
    float A2 = 0.0f;
    float A3 = 0.0f;
    std::array<int32_t, SensorChannelFlags> Channels{};  // Channels[k - 1]: offered on channel k
};

// One line of the logger's serial-driver report. Number 0 ends the list for its readers.
struct SerialDriverEntry {
    int32_t Number = 0;
    int32_t Kind = 0;  // 1 a driver, 0 a value of the driver before it
    std::string Name;
};

struct ConfigurationModel {
    std::array<AnalogInput, 20> Analog;
    std::array<DigitalInput, 8> Digital;
    std::array<InternalInput, 32> Internal;
    std::array<SerialInput, 16> Serial;
    std::array<OutputChannel, 64> Outputs;
    std::array<WarningRule, 16> Warnings;
    std::array<Polynomial, 16> Polys;
    SystemSettings System;
    ModemSettings Modem;
    PcComSettings PcCom;

    std::array<SensorDefinition, SensorCapacity> SensorLibrary;
    std::array<SerialDriverEntry, SerialDriverCapacity> SerialDriverList;
    std::array<int32_t, PortTableSize> AvailablePorts{};  // indexed by COM port number
};

static_assert(InternalInputNames.size() == InternalChannels, "one name per internal input");

// Resets the model for a new document. Leaves Date, Time, Firmware, EWS, Device, the SMS
// numbers, every rule's T1..T16, the sensors' Type and Vect, the serial-driver list and the
// port table as they were, so that they survive a new document.
void ApplyDefaults(ConfigurationModel& model);

// The reset a retrieval applies before it parses the logger's replies: ApplyDefaults, except
// that the internal quantities' names, RS485Address, the sensor library, the PC COM settings
// and SetTime stay, every serial input's Driver becomes "0", every polynomial (P1 included)
// and Vref become 0.0, and the SMS numbers become empty.
void ApplyRetrievalReset(ConfigurationModel& model);

}  // namespace brevant
