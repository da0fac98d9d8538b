/*
 * Tests ApplyDefaults and ApplyRetrievalReset on ConfigurationModel. Records flattens every table
 * and settings group into one string per record, so whole models can be compared and a mismatch
 * names its record. Edited sets values away from their defaults. The tests check a fresh model's
 * defaults, which fields an edited model keeps through ApplyDefaults while the rest match a fresh
 * model, the clearing of sensor names, and where the retrieval reset keeps or clears values unlike
 * a new document.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model/configurationmodel.h"

namespace brevant {
namespace {

// Every stored value, one record per line and every record of every table, so that comparing
// two models names the record where they differ.
std::vector<std::string> Records(const ConfigurationModel& m) {
    // Records are added in a fixed table order, so two results line up index by index.
    std::vector<std::string> out;
    // Prefixes the table name and index, giving for example "Analog[3]
    // 1|1|1|312|UNIP|PT100|P3|O4".
    auto add = [&out](const char* table, std::size_t i, const std::ostringstream& fields) {
        out.push_back(std::string(table) + "[" + std::to_string(i) + "] " + fields.str());
    };
    for (std::size_t i = 0; i < m.Analog.size(); ++i) {
        const AnalogInput& a = m.Analog[i];
        std::ostringstream f;
        // The '|' separators keep empty strings visible as "||", so a cleared field still changes
        // the record.
        f << a.Measure << '|' << a.Ratio << '|' << a.Vect << '|' << a.Range << '|' << a.Polarity
          << '|' << a.Sensor << '|' << a.Poly << '|' << a.Output;
        add("Analog", i, f);
    }
    for (std::size_t i = 0; i < m.Digital.size(); ++i) {
        const DigitalInput& d = m.Digital[i];
        std::ostringstream f;
        f << d.Measure << '|' << d.Type << '|' << d.Sensor << '|' << d.Poly << '|' << d.Output;
        add("Digital", i, f);
    }
    for (std::size_t i = 0; i < m.Internal.size(); ++i) {
        const InternalInput& n = m.Internal[i];
        std::ostringstream f;
        f << n.Sensor << '|' << n.Poly << '|' << n.Output << '|' << n.Input1 << '|' << n.Input2;
        add("Internal", i, f);
    }
    for (std::size_t i = 0; i < m.Serial.size(); ++i) {
        const SerialInput& s = m.Serial[i];
        std::ostringstream f;
        f << s.Measure << '|' << s.Com << '|' << s.BaudRate << '|' << s.Bits << '|' << s.Parity
          << '|' << s.StopBits << '|' << s.Driver << '|' << s.Address;
        add("Serial", i, f);
    }
    for (std::size_t i = 0; i < m.Outputs.size(); ++i) {
        const OutputChannel& o = m.Outputs[i];
        std::ostringstream f;
        f << o.Input << '|' << o.Min << '|' << o.Max << '|' << o.Sdev << '|' << o.Vect << '|'
          << o.Poly << '|' << o.Alias;
        add("Outputs", i, f);
    }
    for (std::size_t i = 0; i < m.Warnings.size(); ++i) {
        const WarningRule& e = m.Warnings[i];
        std::ostringstream f;
        f << e.Input << '|' << e.Type << '|' << e.LogInt << '|' << e.ModemInt << '|' << e.Alarm
          << '|' << e.Units << '|';
        // The flags are written without separators, so the 16 warning flags form one string of
        // digits.
        for (int32_t t : e.T) f << t;
        add("Warnings", i, f);
    }
    for (std::size_t i = 0; i < m.Polys.size(); ++i) {
        const Polynomial& p = m.Polys[i];
        std::ostringstream f;
        f << p.A0 << '|' << p.A1 << '|' << p.A2 << '|' << p.A3;
        add("Polys", i, f);
    }
    for (std::size_t i = 0; i < m.SensorLibrary.size(); ++i) {
        const SensorDefinition& s = m.SensorLibrary[i];
        std::ostringstream f;
        f << s.Kind << '|' << s.Name << '|' << s.Polarity << '|' << s.Range << '|' << s.Type << '|'
          << s.Ratio << '|' << s.Vect << '|' << s.A0 << '|' << s.A1 << '|' << s.A2 << '|' << s.A3
          << '|';
        for (int32_t c : s.Channels) f << c;
        add("SensorLibrary", i, f);
    }
    for (std::size_t i = 0; i < m.SerialDriverList.size(); ++i) {
        const SerialDriverEntry& d = m.SerialDriverList[i];
        std::ostringstream f;
        f << d.Number << '|' << d.Kind << '|' << d.Name;
        add("SerialDriverList", i, f);
    }
    std::ostringstream ports;
    // The port flags form a single record under index 0.
    for (int32_t p : m.AvailablePorts) ports << p;
    add("AvailablePorts", 0, ports);
    const SystemSettings& s = m.System;
    std::ostringstream system;
    system << s.Name << '|' << s.SN << '|' << s.Firmware << '|' << s.MeasInterval << '|'
           << int(s.MeasDelay) << '|' << s.LogInterval << '|' << s.RepInterval << '|' << s.Vref
           << '|' << s.Serial1 << '|' << s.Serial2 << '|' << s.DataFormat << '|' << s.RS485 << '|'
           << s.RS485Address << '|' << s.EWS << '|' << s.Date.Day << '.' << s.Date.Month << '.'
           << s.Date.Year << '|' << s.Time.Hour << ':' << s.Time.Minute << ':' << s.Time.Second
           << '|' << s.SetTime;
    add("System", 0, system);
    const ModemSettings& d = m.Modem;
    std::ostringstream modem;
    modem << d.ModemInterval << '|' << d.ModemOnTime.Hour << ':' << d.ModemOnTime.Minute << '|'
          << d.ModemOnDuration << '|' << d.ModemPIN << '|' << d.ModemNumber << '|' << d.APN << '|'
          << d.IP << '|' << d.EmailFrom << '|' << d.EmailTo << '|' << d.UserName << '|'
          << d.Password << '|' << d.TimeServer << '|' << d.TimeZone << '|' << d.ModemMode << '|'
          << d.SmsCenter << '|' << d.IPConnect << '|' << d.IPConfig << '|' << d.UserNameConfig
          << '|' << d.PasswordConfig << '|' << d.UserNameApn << '|' << d.PasswordApn;
    // Each SMS number is appended after its own separator, so clearing any one of them changes the
    // record.
    for (const std::string& number : d.SmsNumbers) modem << '|' << number;
    add("Modem", 0, modem);
    std::ostringstream pc;
    pc << m.PcCom.Port << '|' << m.PcCom.BaudRate << '|' << m.PcCom.SetSystemTime << '|'
       << m.PcCom.Device;
    add("PcCom", 0, pc);
    return out;
}

// A model with every value away from its default, as after editing or a retrieval.
ConfigurationModel Edited() {
    // Starts from the defaults so that any field not set below still has a defined value.
    ConfigurationModel m;
    ApplyDefaults(m);
    // The aggregate follows the field order of Records: Measure, Ratio, Vect, Range, Polarity,
    // Sensor, Poly, Output.
    for (AnalogInput& a : m.Analog) a = {1, 1, 1, "312", "UNIP", "PT100", "P3", "O4"};
    for (DigitalInput& d : m.Digital) d = {1, "COUNT", "Rain", "P2", "O5"};
    for (InternalInput& i : m.Internal) i = {"X", "P2", "O6", "O1", "O2"};
    for (SerialInput& s : m.Serial) s = {1, "COM2", "9600", "7", "Even", "2", "WXT", "3"};
    for (OutputChannel& o : m.Outputs) o = {"A3_PT100", 1, 1, 1, 1, "P4", "Temp"};
    for (WarningRule& e : m.Warnings) {
        e.Input = "O3";
        e.Type = "MORE";
        e.LogInt = e.ModemInt = e.Alarm = e.Units = "x";
        e.T.fill(1);
    }
    for (Polynomial& p : m.Polys) p = {1.5f, 2.5f, 3.5f, 4.5f};
    for (SensorDefinition& s : m.SensorLibrary) {
        s.Kind = "analog";
        s.Name = "PT100";
        s.Polarity = "unipolar";
        s.Range = "1250mV";
        s.Type = "COUNT";
        s.Ratio = s.Vect = 1;
        s.A0 = s.A1 = s.A2 = s.A3 = 7.0f;
        s.Channels.fill(1);
    }
    SystemSettings& s = m.System;
    // The order is Name, SN, Firmware, the intervals, Vref, the serial speeds, DataFormat, RS485,
    // RS485Address, EWS, Date, Time, SetTime; 2499.5 differs from the default Vref of 2500.
    s = {"Station",
         "1234050007",
         "Version 2.1",
         60,
         5,
         600,
         3600,
         2499.5f,
         "9600",
         "19200",
         "CSV",
         1,
         "7",
         1,
         {"05", "03", "2024"},
         {"12", "00", "00"},
         1};
    ModemSettings& md = m.Modem;
    md.ModemInterval = 2.0f;
    md.ModemOnTime = {6, 30};
    md.ModemOnDuration = 10;
    // Sets every string field of the modem settings to "v" through pointers, so none keeps an
    // empty default.
    for (std::string* t :
         {&md.ModemPIN, &md.ModemNumber, &md.APN, &md.IP, &md.EmailFrom, &md.EmailTo, &md.UserName,
          &md.Password, &md.TimeServer, &md.SmsCenter, &md.IPConnect, &md.IPConfig,
          &md.UserNameConfig, &md.PasswordConfig, &md.UserNameApn, &md.PasswordApn}) {
        *t = "v";
    }
    md.TimeZone = 2;
    md.ModemMode = "FTP";
    md.SmsNumbers.fill("0123");
    // The fields are Port, BaudRate, SetSystemTime and Device.
    m.PcCom = {"COM3", "9600", 1, "Aquarel16"};
    m.SerialDriverList[1] = {12, 1, "WXT"};
    m.AvailablePorts[3] = 1;
    return m;
}

TEST(ApplyDefaults, FreshModelGetsTheNewDocumentValues) {
    ConfigurationModel m;
    ApplyDefaults(m);
    for (const AnalogInput& a : m.Analog) {
        EXPECT_EQ(a.Measure, 0);
        EXPECT_EQ(a.Range, "2500");
        EXPECT_EQ(a.Polarity, "BIP");
        EXPECT_EQ(a.Poly, "P1");
        EXPECT_EQ(a.Output, "O0");
    }
    for (const DigitalInput& d : m.Digital) EXPECT_EQ(d.Type, "FREQ");
    EXPECT_EQ(m.Internal[0].Sensor, "V3V");
    // The defaults name internal entries up to index 18 and leave index 19 empty.
    EXPECT_EQ(m.Internal[12].Sensor, "IIN13");
    EXPECT_EQ(m.Internal[13].Sensor, "IIN14");
    EXPECT_EQ(m.Internal[18].Sensor, "SUM2_24H");
    EXPECT_EQ(m.Internal[19].Sensor, "");
    // Unused internal inputs take "0" as their source.
    EXPECT_EQ(m.Internal[31].Input1, "0");
    EXPECT_EQ(m.Serial[15].BaudRate, "115200");
    EXPECT_EQ(m.Serial[0].Driver, "");
    EXPECT_EQ(m.Outputs[63].Input, "0");
    EXPECT_EQ(m.Warnings[0].Type, "NONE");
    // Only polynomial 0 is the identity; for the others only the coefficient sum is checked to be
    // zero.
    EXPECT_EQ(m.Polys[0].A0, 0.0f);
    EXPECT_EQ(m.Polys[0].A1, 1.0f);
    for (int p = 1; p < 16; ++p) {
        EXPECT_EQ(m.Polys[p].A0 + m.Polys[p].A1 + m.Polys[p].A2 + m.Polys[p].A3, 0.0f) << p;
    }
    EXPECT_EQ(m.System.Vref, 2500.0f);
    EXPECT_EQ(m.System.Serial1, "115200");
    EXPECT_EQ(m.System.DataFormat, "Default");
    EXPECT_EQ(m.Modem.ModemMode, "EMAIL");
    EXPECT_EQ(m.PcCom.BaudRate, "115200");
    // The last library entry, index 49, also gets the BIP and 2500 defaults.
    EXPECT_EQ(m.SensorLibrary[49].Polarity, "BIP");
    EXPECT_EQ(m.SensorLibrary[49].Range, "2500");
}

TEST(ApplyDefaults, KeepsWhatSurvivesANewDocumentAndResetsTheRest) {
    const ConfigurationModel before = Edited();
    ConfigurationModel m = before;
    ApplyDefaults(m);

    // Survivors.
    EXPECT_EQ(m.System.Date.Year, "2024");
    EXPECT_EQ(m.System.Time.Hour, "12");
    EXPECT_EQ(m.System.Firmware, "Version 2.1");
    EXPECT_EQ(m.System.EWS, 1);
    EXPECT_EQ(m.PcCom.Device, "Aquarel16");
    EXPECT_EQ(m.Modem.SmsNumbers, before.Modem.SmsNumbers);
    for (const WarningRule& e : m.Warnings) EXPECT_EQ(e.T, before.Warnings[0].T);
    EXPECT_EQ(m.SensorLibrary[7].Type, "COUNT");
    EXPECT_EQ(m.SensorLibrary[7].Vect, 1);
    EXPECT_EQ(m.SerialDriverList[1].Name, "WXT");
    EXPECT_EQ(m.AvailablePorts[3], 1);

    // Everything else is back at its default: the model is a new one's, survivors apart.
    ConfigurationModel expected;
    ApplyDefaults(expected);
    expected.System.Date = before.System.Date;
    expected.System.Time = before.System.Time;
    expected.System.Firmware = before.System.Firmware;
    expected.System.EWS = before.System.EWS;
    expected.PcCom.Device = before.PcCom.Device;
    expected.Modem.SmsNumbers = before.Modem.SmsNumbers;
    for (std::size_t i = 0; i < expected.Warnings.size(); ++i) {
        expected.Warnings[i].T = before.Warnings[i].T;
    }
    for (std::size_t i = 0; i < expected.SensorLibrary.size(); ++i) {
        expected.SensorLibrary[i].Type = before.SensorLibrary[i].Type;
        expected.SensorLibrary[i].Vect = before.SensorLibrary[i].Vect;
    }
    expected.SerialDriverList = before.SerialDriverList;
    expected.AvailablePorts = before.AvailablePorts;
    const std::vector<std::string> got = Records(m);
    const std::vector<std::string> want = Records(expected);
    // Stops before the loop if the counts differ, so it never reads past either vector.
    ASSERT_EQ(got.size(), want.size());
    // Compares record by record, so a failure names the table and index that differ.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]);

    // Spot checks on fields the record comparison already covers, e.g. analog sensor, output alias
    // and library kind reset to empty.
    EXPECT_EQ(m.Analog[4].Sensor, "");
    EXPECT_EQ(m.Internal[0].Sensor, "V3V");
    EXPECT_EQ(m.Serial[0].Driver, "");
    EXPECT_EQ(m.Outputs[0].Alias, "");
    EXPECT_EQ(m.Warnings[0].Units, "");
    EXPECT_EQ(m.SensorLibrary[0].Kind, "");
    EXPECT_EQ(m.SensorLibrary[0].Channels[0], 0);
    EXPECT_EQ(m.System.Name, "");
    EXPECT_EQ(m.System.SN, "");
    EXPECT_EQ(m.System.MeasDelay, 0);
    EXPECT_EQ(m.System.RS485Address, "");
    EXPECT_EQ(m.System.SetTime, 0);
    EXPECT_EQ(m.Modem.ModemNumber, "");
    EXPECT_EQ(m.Modem.PasswordApn, "");
    EXPECT_EQ(m.Modem.ModemOnTime.Minute, 0u);
    EXPECT_EQ(m.PcCom.Port, "");
    EXPECT_EQ(m.PcCom.BaudRate, "115200");
    EXPECT_EQ(m.PcCom.SetSystemTime, 0);
    EXPECT_EQ(m.Polys[3].A2, 0.0f);
    EXPECT_EQ(m.Polys[0].A1, 1.0f);
}

// Sensor names are cleared in the library and in every analog and digital input.
TEST(ApplyDefaults, ClearsTheSensorNamesOfTheLibraryAndOfEveryInput) {
    ConfigurationModel m = Edited();
    ApplyDefaults(m);
    for (const SensorDefinition& s : m.SensorLibrary) EXPECT_EQ(s.Name, "");
    for (const AnalogInput& a : m.Analog) EXPECT_EQ(a.Sensor, "");
    for (const DigitalInput& d : m.Digital) EXPECT_EQ(d.Sensor, "");
}

TEST(ApplyRetrievalReset, DiffersFromANewDocumentWhereTheRetrievalNeedsIt) {
    const ConfigurationModel before = Edited();
    ConfigurationModel m = before;
    ApplyRetrievalReset(m);

    // Internal quantity names stay, but their sources go back to "0".
    EXPECT_EQ(m.Internal[0].Sensor, "X");  // quantity names stay
    EXPECT_EQ(m.Internal[0].Input1, "0");
    // Drivers become "0" here, where ApplyDefaults leaves them empty.
    for (const SerialInput& s : m.Serial) EXPECT_EQ(s.Driver, "0");
    // Every polynomial is zeroed, including P1, which ApplyDefaults sets to the identity.
    for (const Polynomial& p : m.Polys) EXPECT_EQ(p.A0 + p.A1 + p.A2 + p.A3, 0.0f);  // P1 too
    // Vref becomes 0 here, not the 2500 of a new document.
    EXPECT_EQ(m.System.Vref, 0.0f);
    // The RS485 address and the PC-side connection settings keep their edited values.
    EXPECT_EQ(m.System.RS485Address, "7");
    // The SMS numbers are cleared, which ApplyDefaults keeps.
    for (const std::string& n : m.Modem.SmsNumbers) EXPECT_EQ(n, "");
    EXPECT_EQ(m.SensorLibrary[0].Name, "PT100");  // the PC's catalogue stays
    EXPECT_EQ(m.PcCom.Port, "COM3");
    EXPECT_EQ(m.PcCom.BaudRate, "9600");
    EXPECT_EQ(m.PcCom.SetSystemTime, 1);
    EXPECT_EQ(m.System.SetTime, 1);

    // As with a new document.
    for (const DigitalInput& d : m.Digital) EXPECT_EQ(d.Type, "FREQ");
    EXPECT_EQ(m.Analog[9].Range, "2500");
    EXPECT_EQ(m.System.Name, "");
    EXPECT_EQ(m.System.MeasInterval, 0);
    EXPECT_EQ(m.System.Firmware, "Version 2.1");
    EXPECT_EQ(m.System.EWS, 1);
    EXPECT_EQ(m.Warnings[2].T, before.Warnings[2].T);
    EXPECT_EQ(m.Modem.Password, "");
    EXPECT_EQ(m.Modem.ModemMode, "EMAIL");
    EXPECT_EQ(m.SerialDriverList[1].Name, "WXT");
}

}  // namespace
}  // namespace brevant
