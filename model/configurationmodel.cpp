/*
 * Resets a ConfigurationModel in two ways: ApplyDefaults for a new document and
 * ApplyRetrievalReset before a retrieval's replies are parsed. Both are built from the same
 * helpers (ResetChannels, ResetNumbers, ResetTexts), whose bool parameters keep the parts a
 * retrieval must preserve. The retrieval reset then overwrites a few of the helpers' results, so
 * its steps must stay in their order. Default texts are the constants below, each looked up in its
 * vocabulary set at compile time.
 */
#include "model/configurationmodel.h"

namespace brevant {

namespace {

// Defaults that are values of a set are taken from it; a text the set does not hold would not
// compile.
constexpr const char* DefaultRange = Member(AnalogRanges, "2500");
constexpr const char* DefaultPolarity = Member(Polarities, "BIP");
constexpr const char* DefaultDigitalType = Member(DigitalTypes, "FREQ");
constexpr const char* DefaultSerialPort = Member(SerialInputPorts, "COM1");
constexpr const char* DefaultSerialBaudRate = Member(SerialInputBaudRates, "115200");
constexpr const char* DefaultDataBits = Member(SerialDataBits, "8");
constexpr const char* DefaultParity = Member(SerialParities, "None");
constexpr const char* DefaultStopBits = Member(SerialStopBits, "1");
constexpr const char* DefaultWarningType = Member(WarningTypes, "NONE");
constexpr const char* DefaultLoggerBaudRate = Member(LoggerBaudRates, "115200");
constexpr const char* DefaultDataFormat = Member(DataFormats, "Default");
constexpr const char* DefaultModemMode = Member(ModemModes, "EMAIL");
constexpr const char* DefaultPcBaudRate = Member(PcBaudRates, "115200");

// The steps both resets share; the retrieval reset then changes a few of them.
void ResetChannels(ConfigurationModel& m, bool keepInternalNames) {
    // Every channel starts on polynomial P1 and output O0; ApplyDefaults gives P1 an A1 of 1 and
    // the other coefficients 0.
    for (AnalogInput& a : m.Analog) {
        a.Measure = 0;
        a.Ratio = 0;
        a.Vect = 0;
        a.Range = DefaultRange;
        a.Polarity = DefaultPolarity;
        a.Sensor.clear();
        a.Poly = "P1";
        a.Output = "O0";
    }
    for (DigitalInput& d : m.Digital) {
        d.Measure = 0;
        d.Type = DefaultDigitalType;
        d.Sensor.clear();
        d.Poly = "P1";
        d.Output = "O0";
    }
    // An index loop, because the name comes from InternalInputNames[i]. Internal holds 32 slots
    // but there are only 19 names, so slots 20 to 32 get an empty name.
    for (std::size_t i = 0; i < m.Internal.size(); ++i) {
        InternalInput& in = m.Internal[i];
        if (!keepInternalNames) {
            in.Sensor = i < InternalInputNames.size() ? InternalInputNames[i] : "";
        }
        in.Poly = "P1";
        in.Output = "O0";
        in.Input1 = "0";
        in.Input2 = "0";
    }
    // Serial and Outputs are reset over their full capacity (16 and 64 slots), not just the 8 and
    // 32 in use.
    for (SerialInput& s : m.Serial) {
        s.Measure = 0;
        s.Com = DefaultSerialPort;
        s.BaudRate = DefaultSerialBaudRate;
        s.Bits = DefaultDataBits;
        s.Parity = DefaultParity;
        s.StopBits = DefaultStopBits;
        s.Driver.clear();
        s.Address.clear();
    }
    for (OutputChannel& o : m.Outputs) {
        o.Input = "0";
        o.Min = 0;
        o.Max = 0;
        o.Sdev = 0;
        o.Vect = 0;
        o.Poly = "P1";
        o.Alias.clear();
    }
    for (WarningRule& e : m.Warnings) {  // T1..T16 stay
        e.Input = "0";
        e.Type = DefaultWarningType;
        e.LogInt.clear();
        e.ModemInt.clear();
        e.Alarm.clear();
        e.Units.clear();
    }
}

// Only ApplyDefaults calls this; a retrieval keeps the library. Zeroing Channels leaves every
// sensor offered on no channel.
void ClearSensorLibrary(ConfigurationModel& m) {
    for (SensorDefinition& s : m.SensorLibrary) {  // Type and Vect stay
        s.Kind.clear();
        s.Name.clear();
        s.Polarity = DefaultPolarity;
        s.Range = DefaultRange;
        s.Ratio = 0;
        s.A0 = s.A1 = s.A2 = s.A3 = 0.0f;
        s.Channels.fill(0);
    }
}

// Vref becomes 2500 here and SetTime becomes 0; ApplyRetrievalReset then replaces both afterwards.
void ResetNumbers(ConfigurationModel& m) {
    SystemSettings& s = m.System;
    s.Vref = 2500.0f;
    s.MeasInterval = 0;
    s.MeasDelay = 0;
    s.LogInterval = 0;
    s.RepInterval = 0;
    s.RS485 = 0;
    s.SetTime = 0;
    ModemSettings& md = m.Modem;
    md.ModemInterval = 0.0f;
    md.ModemOnTime = ModemOnTimeValue{};
    md.ModemOnDuration = 0;
    md.TimeZone = 0;
}

void ResetTexts(ConfigurationModel& m, bool keepRS485Address) {
    SystemSettings& s = m.System;
    s.Name.clear();
    s.SN.clear();
    s.Serial1 = DefaultLoggerBaudRate;
    s.Serial2 = DefaultLoggerBaudRate;
    s.DataFormat = DefaultDataFormat;
    if (!keepRS485Address) s.RS485Address.clear();

    ModemSettings& md = m.Modem;
    // Clears sixteen modem texts through pointers. SmsNumbers is not in the list, so ApplyDefaults
    // leaves them, and ApplyRetrievalReset clears them itself.
    for (std::string* text :
         {&md.ModemPIN, &md.ModemNumber, &md.APN, &md.IP, &md.EmailFrom, &md.EmailTo, &md.UserName,
          &md.Password, &md.TimeServer, &md.SmsCenter, &md.IPConnect, &md.IPConfig,
          &md.UserNameConfig, &md.PasswordConfig, &md.UserNameApn, &md.PasswordApn}) {
        text->clear();
    }
    md.ModemMode = DefaultModemMode;
}

}  // namespace

// The polynomials are zeroed before P1's A1 is set; in the other order, the reset would undo the
// 1.
void ApplyDefaults(ConfigurationModel& m) {
    ResetChannels(m, false);
    ClearSensorLibrary(m);
    for (Polynomial& p : m.Polys) p = Polynomial{};
    m.Polys[0].A1 = 1.0f;
    ResetNumbers(m);
    ResetTexts(m, false);
    // PcCom.Device is not touched.
    m.PcCom.Port.clear();
    m.PcCom.BaudRate = DefaultPcBaudRate;
    m.PcCom.SetSystemTime = 0;
}

void ApplyRetrievalReset(ConfigurationModel& m) {
    // SetTime is saved before ResetNumbers zeroes it and restored afterwards; reading it any later
    // would save the 0.
    const int32_t setTime = m.System.SetTime;
    ResetChannels(m, true);
    // Must follow ResetChannels, which clears Driver; each slot ends as "0", not empty.
    for (SerialInput& s : m.Serial) s.Driver = "0";
    // Unlike ApplyDefaults, A1 is not set to 1, so P1 is all zero as well. The sensor library and
    // PcCom are left as they are.
    for (Polynomial& p : m.Polys) p = Polynomial{};
    ResetNumbers(m);
    // Overrides the 2500 set by ResetNumbers just above.
    m.System.Vref = 0.0f;
    m.System.SetTime = setTime;
    ResetTexts(m, true);
    for (std::string& n : m.Modem.SmsNumbers) n.clear();
}

}  // namespace brevant
