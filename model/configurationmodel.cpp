#include "model/configurationmodel.h"

namespace brevant {

const std::array<const char*, InternalChannels> InternalInputNames = {
    "V3V",  "VRTC", "VPOWER", "VOUT", "VMAIN", "PA",  "GSM",  "RG10M",    "RG1H",    "RG6H",
    "RG24H", "A-B", "IIN13",  "IIN14", "TD",   "QNH", "ACCU", "SUM1_24H", "SUM2_24H",
};

namespace {

// The steps both resets share; the retrieval reset then changes a few of them.
void ResetChannels(ConfigurationModel& m, bool keepInternalNames) {
    for (AnalogInput& a : m.Analog) {
        a.Measure = 0;
        a.Ratio = 0;
        a.Vect = 0;
        a.Range = "2500";
        a.Polarity = "BIP";
        a.Sensor.clear();
        a.Poly = "P1";
        a.Output = "O0";
    }
    for (DigitalInput& d : m.Digital) {
        d.Measure = 0;
        d.Type = "FREQ";
        d.Sensor.clear();
        d.Poly = "P1";
        d.Output = "O0";
    }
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
    for (SerialInput& s : m.Serial) {
        s.Measure = 0;
        s.Com = "COM1";
        s.BaudRate = "115200";
        s.Bits = "8";
        s.Parity = "None";
        s.StopBits = "1";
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
        e.Type = "NONE";
        e.LogInt.clear();
        e.ModemInt.clear();
        e.Alarm.clear();
        e.Units.clear();
    }
}

void ClearSensorLibrary(ConfigurationModel& m) {
    for (SensorDefinition& s : m.SensorLibrary) {  // Type and Vect stay
        s.Kind.clear();
        s.Name.clear();
        s.Polarity = "BIP";
        s.Range = "2500";
        s.Ratio = 0;
        s.A0 = s.A1 = s.A2 = s.A3 = 0.0f;
        s.Channels.fill(0);
    }
}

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
    s.Serial1 = "115200";
    s.Serial2 = "115200";
    s.DataFormat = "Default";
    if (!keepRS485Address) s.RS485Address.clear();

    ModemSettings& md = m.Modem;
    for (std::string* text : {&md.ModemPIN, &md.ModemNumber, &md.APN, &md.IP, &md.EmailFrom,
                              &md.EmailTo, &md.UserName, &md.Password, &md.TimeServer,
                              &md.SmsCenter, &md.IPConnect, &md.IPConfig, &md.UserNameConfig,
                              &md.PasswordConfig, &md.UserNameApn, &md.PasswordApn}) {
        text->clear();
    }
    md.ModemMode = "EMAIL";
}

}  // namespace

void ApplyDefaults(ConfigurationModel& m) {
    ResetChannels(m, false);
    ClearSensorLibrary(m);
    for (Polynomial& p : m.Polys) p = Polynomial{};
    m.Polys[0].A1 = 1.0f;
    ResetNumbers(m);
    ResetTexts(m, false);
    m.PcCom.Port.clear();
    m.PcCom.BaudRate = "115200";
    m.PcCom.SetSystemTime = 0;
}

void ApplyRetrievalReset(ConfigurationModel& m) {
    const int32_t setTime = m.System.SetTime;
    ResetChannels(m, true);
    for (SerialInput& s : m.Serial) s.Driver = "0";
    for (Polynomial& p : m.Polys) p = Polynomial{};
    ResetNumbers(m);
    m.System.Vref = 0.0f;
    m.System.SetTime = setTime;
    ResetTexts(m, true);
    for (std::string& n : m.Modem.SmsNumbers) n.clear();
}

}  // namespace brevant
