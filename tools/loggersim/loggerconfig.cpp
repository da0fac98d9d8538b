// The simulated logger's configurations: its factory defaults, the richer built-in one it
// starts with, and the serial drivers its firmware knows.
#include "tools/loggersim/loggersim.h"

namespace brevant::sim {

namespace {

// The identity a simulated logger reports: device code "05" in the fifth and sixth places.
constexpr const char* SimulatedSerialNumber = "22110517";
constexpr const char* SimulatedFirmware = "Version 3.14.2 2023-11-02";

// A driver's name and the values it reports, in the order in which SerialDrivers numbers them.
struct DriverDefinition {
    const char* name;
    std::vector<const char*> values;
};

// Built once, on first use, as a function-local static. The order of drivers and of their values
// fixes the numbers that SerialDrivers hands out.
const std::vector<DriverDefinition>& DriverCatalogue() {
    static const std::vector<DriverDefinition> catalogue = {
        {"WEATHER_STATION", {"TA", "RH", "PA", "WS", "WD", "RAIN"}},
        {"RADAR_LEVEL", {"LEVEL", "DISTANCE", "QUALITY"}},
        {"SDI12", {"V1", "V2", "V3", "V4"}},
        {"MODBUS_RTU", {"REG1", "REG2", "REG3", "REG4"}},
        {"NMEA_GPS", {"LAT", "LON", "ALT"}},
        {"SHAFT_ENCODER", {"LEVEL"}},
    };
    return catalogue;
}

// channel is 1-based, so channel 9 writes Analog[8]. Marks the input as measured and names its
// sensor, polynomial and output; every other field keeps what it had.
void SetAnalog(ConfigurationModel& m, int channel, const char* sensor, const char* poly,
               const char* output) {
    AnalogInput& a = m.Analog[channel - 1];
    a.Measure = 1;
    a.Sensor = sensor;
    a.Poly = poly;
    a.Output = output;
}

// 1-based like SetAnalog. min, max and sdev default to 0, so a call that leaves them out clears
// them.
void SetOutput(ConfigurationModel& m, int channel, const char* input, const char* alias,
               int min = 0, int max = 0, int sdev = 0) {
    OutputChannel& o = m.Outputs[channel - 1];
    o.Input = input;
    o.Alias = alias;
    o.Min = min;
    o.Max = max;
    o.Sdev = sdev;
}

// Clears every target first and then sets the listed ones, which are 1-based, so {2, 16} sets T[1]
// and T[15].
void SetWarning(ConfigurationModel& m, int rule, const char* input, const char* type,
                const char* logInt, const char* modemInt, const char* alarm, const char* units,
                std::initializer_list<int> targets) {
    WarningRule& e = m.Warnings[rule - 1];
    e.Input = input;
    e.Type = type;
    e.LogInt = logInt;
    e.ModemInt = modemInt;
    e.Alarm = alarm;
    e.Units = units;
    e.T.fill(0);
    for (int t : targets) e.T[t - 1] = 1;
}

}  // namespace

// Starts from ApplyDefaults and overrides what a freshly reset logger reports.
ConfigurationModel DefaultConfiguration() {
    ConfigurationModel m;
    ApplyDefaults(m);
    // ApplyDefaults leaves these to the previous document; a logger has values of its own.
    for (WarningRule& e : m.Warnings) e.T.fill(0);
    for (std::string& number : m.Modem.SmsNumbers) number.clear();
    m.System.EWS = 0;
    m.System.Firmware = SimulatedFirmware;
    m.System.SN = SimulatedSerialNumber;

    // Every input passes its value through unchanged until a calibration is set.
    for (Polynomial& p : m.Polys) p = Polynomial{0.0f, 1.0f, 0.0f, 0.0f};
    for (SerialInput& s : m.Serial) s.Driver = "NONE";

    // Serial2 is the speed of the PC link. SpeedFromConfiguration in the simulator reads it, so a
    // logger built from these defaults serves at 115200.
    SystemSettings& s = m.System;
    s.MeasInterval = 60;
    s.MeasDelay = 0;
    s.LogInterval = 600;
    s.RepInterval = 3600;
    s.Vref = 2500.0f;
    s.Serial1 = "9600";
    s.Serial2 = "115200";
    s.DataFormat = "Default";

    ModemSettings& modem = m.Modem;
    modem.ModemInterval = 1.0f;
    modem.ModemOnTime = {0, 0};
    modem.ModemOnDuration = 10;
    modem.ModemMode = "EMAIL";
    return m;
}

// Builds on DefaultConfiguration and fills in a sample of each section. The simulator's
// parameterless constructor starts from this configuration.
ConfigurationModel BuiltInConfiguration() {
    ConfigurationModel m = DefaultConfiguration();

    SystemSettings& s = m.System;
    s.Name = "Millbrook Weir";
    s.MeasInterval = 60;
    s.MeasDelay = 5;
    s.LogInterval = 600;
    s.RepInterval = 3600;
    s.Serial1 = "9600";
    s.Serial2 = "115200";
    s.DataFormat = "Default";
    s.RS485 = 1;
    s.RS485Address = "12";
    s.EWS = 1;

    // Sample values of a simulated device: they unlock nothing.
    ModemSettings& modem = m.Modem;
    modem.ModemInterval = 1.0f;
    modem.ModemOnTime = {6, 30};
    modem.ModemOnDuration = 10;
    modem.ModemPIN = "1234";
    modem.ModemNumber = "+15550199";
    modem.APN = "internet.example";
    modem.IP = "192.0.2.10";
    modem.EmailFrom = "millbrook@example.org";
    modem.EmailTo = "data@example.org";
    modem.UserName = "millbrook";
    modem.Password = "sample-mail-pw";
    modem.TimeServer = "time.example.org";
    modem.TimeZone = 1;
    modem.ModemMode = "FTP";
    modem.SmsCenter = "+15550100";
    modem.IPConnect = "192.0.2.20:21";
    modem.IPConfig = "192.0.2.21:5000";
    modem.UserNameConfig = "config";
    modem.PasswordConfig = "sample-config-pw";
    modem.UserNameApn = "apn-user";
    modem.PasswordApn = "sample-apn-pw";
    modem.SmsNumbers[0] = "+15550101";
    modem.SmsNumbers[1] = "+15550102";
    modem.SmsNumbers[2] = "+15550103";

    // Analog inputs: both formats, a vector input, a ratiometric unipolar one.
    SetAnalog(m, 1, "PT100", "P2", "O1");
    SetAnalog(m, 2, "Humidity", "P3", "O2");
    SetAnalog(m, 3, "WindVane", "P4", "O3");
    // Array indices are the channel minus one, so Analog[2] is channel 3, the wind vane set just
    // above.
    m.Analog[2].Vect = 1;
    SetAnalog(m, 9, "Barometer", "P5", "O4");
    // Channel 9 is unipolar and ratiometric with range "1250". Channel 10 keeps the default
    // polarity and only gets range "312".
    m.Analog[8].Polarity = "UNIP";
    m.Analog[8].Range = "1250";
    m.Analog[8].Ratio = 1;
    SetAnalog(m, 10, "LevelProbe", "P6", "O5");
    m.Analog[9].Range = "312";

    // Digital inputs: one of each measuring mode.
    const struct {
        int channel;
        const char* type;
        const char* sensor;
        const char* poly;
        const char* output;
    } digital[] = {
        {1, "COUNT", "Rain", "P7", "O6"},
        {2, "FREQ", "Anemometer", "P8", "O7"},
        {3, "TIME", "Sunshine", "P1", "O8"},
    };
    for (const auto& d : digital) {
        // The table's channel numbers are 1-based as well.
        DigitalInput& in = m.Digital[d.channel - 1];
        in.Measure = 1;
        in.Type = d.type;
        in.Sensor = d.sensor;
        in.Poly = d.poly;
        in.Output = d.output;
    }

    // Internal inputs: the supply voltage, a difference of two outputs, an hourly rain sum.
    m.Internal[2].Output = "O9";
    m.Internal[11].Input1 = "O1";
    m.Internal[11].Input2 = "O2";
    m.Internal[11].Output = "O10";
    m.Internal[8].Input1 = "O6";
    m.Internal[8].Output = "O11";

    SerialInput& weather = m.Serial[0];
    // The two enabled inputs use catalogue drivers, whose values the serial outputs name: S1_TA is
    // TA of WEATHER_STATION on the first input, and S2_LEVEL is LEVEL of RADAR_LEVEL on the
    // second.
    weather = SerialInput{1, "COM2", "19200", "8", "None", "1", "WEATHER_STATION", "0"};
    SerialInput& radar = m.Serial[1];
    radar = SerialInput{1, "COM1", "9600", "8", "Even", "1", "RADAR_LEVEL", "1"};
    SerialInput& spare = m.Serial[2];
    spare = SerialInput{0, "COM1", "1200", "7", "Odd", "2", "SDI12", "3"};

    // Outputs as the logger keeps them: channel references, serial ones with their value.
    SetOutput(m, 1, "A1", "AirTemp", 1, 1, 0);
    SetOutput(m, 2, "A2", "RelHum");
    SetOutput(m, 3, "A3", "WindDir");
    m.Outputs[2].Vect = 1;
    SetOutput(m, 4, "A9", "Pressure");
    SetOutput(m, 5, "A10", "WaterLevel", 1, 1, 0);
    m.Outputs[4].Poly = "P9";
    SetOutput(m, 6, "D1", "Rain");
    SetOutput(m, 7, "D2", "WindSpeed", 0, 1, 1);
    SetOutput(m, 8, "D3", "Sunshine");
    SetOutput(m, 9, "I3", "Battery", 1, 0, 0);
    SetOutput(m, 10, "I12", "TempDiff");
    SetOutput(m, 11, "I9", "Rain1h");
    SetOutput(m, 12, "S1_TA", "AirTempWS");
    SetOutput(m, 13, "S1_RH", "RelHumWS");
    SetOutput(m, 14, "S1_PA", "PressureWS");
    SetOutput(m, 15, "S2_LEVEL", "RadarLevel", 1, 1, 1);

    // Calibrations, P9 with a cubic term small enough to need an exponent.
    m.Polys[1] = {-245.9f, 0.2357f, 0.0f, 0.0f};
    m.Polys[2] = {0.0f, 0.04f, 0.0f, 0.0f};
    m.Polys[3] = {0.0f, 0.144f, 0.0f, 0.0f};
    m.Polys[4] = {500.0f, 0.4f, 0.0f, 0.0f};
    m.Polys[5] = {0.0f, 0.002f, 0.0f, 0.0f};
    m.Polys[6] = {0.0f, 0.2f, 0.0f, 0.0f};
    m.Polys[7] = {0.3f, 0.765f, 0.0f, 0.0f};
    m.Polys[8] = {-0.05f, 1.0f, 0.001f, 1e-8f};
    // Calibrations past P9 are reset to Polynomial{} rather than kept as the identity set by the
    // defaults.
    for (int p = 9; p < Polynomials; ++p) m.Polys[p] = Polynomial{};

    // Each rule names an output, a type, two interval strings, an alarm level, a unit and its
    // targets. Rule 3 leaves both intervals empty.
    SetWarning(m, 1, "O5", "MORE", "60", "300", "2.5", "m", {1, 2});
    SetWarning(m, 2, "O11", "RG1H", "60", "600", "20", "mm", {1, 3});
    SetWarning(m, 3, "O9", "LESS", "", "", "11.5", "V", {1});
    SetWarning(m, 4, "O5", "MORE10M", "120", "600", "1.8", "m", {2, 16});
    return m;
}

// Flattens the catalogue into one list whose numbers run across all drivers: each driver is
// flagged 1 and its values are flagged 0. WEATHER_STATION gets 1, its six values 2 to 7, and
// RADAR_LEVEL 8.
std::vector<SerialDriverEntry> SerialDrivers() {
    std::vector<SerialDriverEntry> entries;
    int32_t number = 1;
    for (const DriverDefinition& driver : DriverCatalogue()) {
        entries.push_back({number++, 1, driver.name});
        for (const char* value : driver.values) entries.push_back({number++, 0, value});
    }
    return entries;
}

}  // namespace brevant::sim
