// The simulated logger through its device, as the PC sees it: service mode, queries, lines it
// takes, its line speed, measurement lines and every fault mode.
#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <set>
#include <thread>

#include "model/configtext.h"
#include "simterminal.h"
#include "tools/loggersim/loggersim.h"

namespace brevant::sim {
namespace {

using namespace std::chrono_literals;
using test::Terminal;

// What a line that was taken gets back: an empty line, then OK.
const std::string Ok = "\r\nOK\r\n";
// The whole reply to Service; EnterServiceMode and several tests compare against it exactly.
const std::string ServiceReply = "Service mode started\r\nOK\r\n";

// Writes the model as setup-file text; comparing two such texts compares every setting the writer
// emits.
std::string SetupText(const ConfigurationModel& model) {
    StringSink sink;
    WriteConfigurationText(model, sink);
    return sink.bytes;
}

// Waits for a condition the simulator reaches on its own thread.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = 5s) {
    // The condition is tried before the deadline is checked, so a condition that already holds
    // succeeds whatever the timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Each test gets a started simulator and a terminal open on its device at 115200; the logger
// begins outside service mode.
class LoggerSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        logger.Start();
        terminal = std::make_unique<Terminal>(logger.DevicePath(), 115200);
    }

    // The program's way in: wake-up, leave any old mode, service mode.
    void EnterServiceMode() {
        // The reply read must be exactly ServiceReply, so neither the lone CR nor Exit may produce
        // any output in this state.
        terminal->Send("\r");
        terminal->Send("Exit\r");
        terminal->Send("Service\r");
        ASSERT_EQ(terminal->ReadUntil("OK\r\n"), ServiceReply);
    }

    // Reads up to the first OK line; a refused line ends in ERROR instead, so those tests read
    // through the terminal directly.
    std::string Ask(const std::string& command) {
        terminal->Send(command);
        return terminal->ReadUntil("OK\r\n");
    }

    LoggerSimulator logger;
    std::unique_ptr<Terminal> terminal;
};

TEST_F(LoggerSimTest, ServiceCommandEntersServiceModeAndExitLeavesIt) {
    EXPECT_FALSE(logger.InServiceMode());
    EnterServiceMode();
    EXPECT_TRUE(logger.InServiceMode());
    terminal->Send("Exit\r");
    // Exit gets no reply to wait for, so the test polls the simulator's state instead.
    EXPECT_TRUE(Eventually([&] { return !logger.InServiceMode(); }));

    const std::vector<LoggedCommand> log = logger.CommandLog();
    // Four commands: CR, Exit, Service, and the final Exit; Service is at index 2.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2].text, "Service\r");
    EXPECT_EQ(log[2].lineSpeed, 115200);
    EXPECT_FALSE(log[2].garbled);
}

TEST_F(LoggerSimTest, QueriesOutsideServiceModeGoUnanswered) {
    terminal->Send("Config1?\r");
    // Waiting for the log entry proves the query was read before Service is sent, so any answer to
    // the query would arrive first.
    ASSERT_TRUE(logger.WaitForCommand("Config1?\r", 5s));
    // The next reply that arrives is the one to "Service": the query had none.
    EXPECT_EQ(Ask("Service\r"), ServiceReply);
}

struct QueryCase {
    const char* query;
    std::vector<const char*> lines;  // each must stand in the reply as a whole line
};

TEST_F(LoggerSimTest, EachQueryReportsItsShareOfTheConfigurationClosedByOK) {
    const QueryCase cases[] = {
        {"?\r", {"SN 22110517", "Version 3.14.2 2023-11-02"}},
        {"SerialDriver?\r",
         {"SerialDriverList", "1,1,WEATHER_STATION", "2,0,TA", "8,1,RADAR_LEVEL"}},
        {"Config1?\r",
         {"a 1, M=1, V=0, P=2, O=1, A=PT100", "a 3, M=1, V=1, P=4, O=3, A=WindVane",
          "a 9, M=1, U=1, G=2, R=1, P=5, O=4, A=Barometer",
          "a 20, M=0, U=0, G=1, R=0, P=1, O=0, A="}},
        {"Config2?\r",
         {"d 1, M=1, C=1, P=7, O=6, A=Rain", "d 3, M=1, T=1, P=1, O=8, A=Sunshine",
          "i 12, B=O1, C=O2, P=1, O=10, A=A-B", "i 19, B=0, C=0, P=1, O=0, A=SUM2_24H"}},
        {"Config3?\r",
         {"s 1, M=1, C=2, S=19200, B=8, P=None, T=1, D=WEATHER_STATION, A=0",
          "s 8, M=0, C=1, S=115200, B=8, P=None, T=1, D=NONE, A="}},
        {"Config4?\r",
         {"o 1, I=A1, N=1, X=1, S=0, V=0, P=1, A=AirTemp",
          "o 12, I=S1_TA, N=0, X=0, S=0, V=0, P=1, A=AirTempWS",
          "o 32, I=0, N=0, X=0, S=0, V=0, P=1, A="}},
        {"Config5?\r",
         {"p 2, 0=-245.9, 1=0.2357, 2=0, 3=0", "p 9, 0=-0.05, 1=1, 2=0.001, 3=1e-008",
          "p 16, 0=0, 1=0, 2=0, 3=0"}},
        {"EarlyWarning?\r",
         {"e 1, I=O5, T=MORE, L=60, M=300, A=2.5, U=m, B=0000000000000011",
          "e 4, I=O5, T=MORE10M, L=120, M=600, A=1.8, U=m, B=1000000000000010", "EWS 1",
          "SmsNumber 1 +15550101", "SmsNumber 16 "}},
        {"Modem?\r",
         {"ModemInterval 1.000 hr", "ModemOnTime 6:30:00", "ModemOnDuration 10 min",
          "ModemPIN 1234", "ModemNumber +15550199", "Ftp 1", "TimeZone 1",
          "PasswordApn sample-apn-pw"}},
        {"System?\r",
         {"Name Millbrook Weir", "MeasInterval 60 sec", "MeasDelay 5 sec", "LogInterval 600 sec",
          "RepInterval 3600 sec", "Vref 2500.000 mV", "Serial1 9600 bps", "Serial2 115200 bps",
          "DataFormat 0", "RS485Address 12", "RS485 1"}},
    };
    // One service session serves every query in turn; each reply must end in the bare OK line.
    EnterServiceMode();
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string reply = Ask(c.query);
        ASSERT_GE(reply.size(), Ok.size());
        EXPECT_EQ(reply.substr(reply.size() - Ok.size()), Ok);
        for (const char* line : c.lines) {
            // Prefixing "\n" lets a line at the very start of the reply match the same pattern as
            // the lines after it.
            EXPECT_NE(("\n" + reply).find("\n" + std::string(line) + "\r\n"), std::string::npos)
                << line;
        }
    }
}

// True when text has the shape: each '9' of it a digit, every other character itself.
bool HasShape(const std::string& text, const std::string& shape) {
    // For shape "99:99", "12:05" passes, "1:205" fails at the colon and "12:5a" fails at the
    // letter.
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i]))
                            : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Keeps empty parts: splitting "a\r\n" on "\r\n" gives "a" and "".
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos;
         start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

TEST_F(LoggerSimTest, GeneralQueryReportsTheClockAndTheDeviceCode) {
    EnterServiceMode();
    const std::string reply = Ask("?\r");
    const std::vector<std::string> lines = Split(reply, "\r\n");
    // Five data lines, OK, and the empty part after OK's CR LF make seven.
    ASSERT_EQ(lines.size(), 7u) << reply;
    EXPECT_EQ(lines[0], "SN 22110517");
    EXPECT_EQ(lines[1].rfind("Version ", 0), 0u);
    EXPECT_TRUE(HasShape(lines[2], "Date 99.99.9999")) << lines[2];
    EXPECT_TRUE(HasShape(lines[3], "Time 99:99:99")) << lines[3];
    EXPECT_TRUE(HasShape(lines[4], "SystemOnTime 99:99:99")) << lines[4];
    EXPECT_EQ(lines[5], "OK");
    EXPECT_EQ(lines[6], "");

    ConfigurationModel model;
    // Parsing the reply sets the PC port's device from the code in the reply; the simulator
    // reports the device whose code is "05".
    ParseConfigurationText(model, reply.data(), reply.size());
    EXPECT_EQ(model.PcCom.Device, DeviceNameForCode("05"));
}

TEST_F(LoggerSimTest, SerialDriverReportListsEveryDriverAfterItsHeading) {
    EnterServiceMode();
    const std::string reply = Ask("SerialDriver?\r");
    // The program drops the first 16 characters and takes each longer line as an entry.
    ASSERT_EQ(reply.substr(0, 18), "SerialDriverList\r\n");
    // The heading, a column line, one line per entry of SerialDrivers() in its order, then OK
    // without the empty line before it.
    std::string expected = "SerialDriverList\r\nNr,Kind,Name\r\n";
    for (const SerialDriverEntry& e : SerialDrivers()) {
        expected += std::to_string(e.Number) + "," + std::to_string(e.Kind) + "," + e.Name + "\r\n";
    }
    EXPECT_EQ(reply, expected + "OK\r\n");
}

TEST_F(LoggerSimTest, RetrievalOfEveryQueryReproducesTheLoggerConfiguration) {
    EnterServiceMode();
    ConfigurationModel retrieved;
    // The replies are parsed, in the order a retrieval sends them, onto a model prepared by
    // ApplyDefaults and then ApplyRetrievalReset.
    ApplyDefaults(retrieved);
    ApplyRetrievalReset(retrieved);
    for (const char* query :
         {"?\r", "SerialDriver?\r", "Config1?\r", "Config2?\r", "Config3?\r", "Config4?\r",
          "Config5?\r", "EarlyWarning?\r", "Modem?\r", "System?\r"}) {
        const std::string reply = Ask(query);
        ASSERT_FALSE(reply.empty()) << query;
        ParseConfigurationText(retrieved, reply.data(), reply.size());
    }
    const ConfigurationModel logger_ = logger.Configuration();
    // Besides the setup text, the fields after this are compared one by one.
    EXPECT_EQ(SetupText(retrieved), SetupText(logger_));
    EXPECT_EQ(retrieved.System.SN, logger_.System.SN);
    EXPECT_EQ(retrieved.System.Firmware, logger_.System.Firmware);
    EXPECT_EQ(retrieved.Modem.ModemNumber, logger_.Modem.ModemNumber);
    for (int c = 0; c < AnalogChannels; ++c)
        EXPECT_EQ(retrieved.Analog[c].Sensor, logger_.Analog[c].Sensor);
    for (int c = 0; c < DigitalChannels; ++c)
        EXPECT_EQ(retrieved.Digital[c].Sensor, logger_.Digital[c].Sensor);
    for (int c = 0; c < InternalChannels; ++c) {
        EXPECT_EQ(retrieved.Internal[c].Sensor, logger_.Internal[c].Sensor);
    }
    EXPECT_EQ(retrieved.System.Date.Year, logger_.System.Date.Year);
}

TEST_F(LoggerSimTest, ConfigurationLinesAreAppliedAndAcknowledged) {
    EnterServiceMode();
    // Lines end in CR or in CR LF; the blank value after ModemNumber clears it.
    const std::string lines[] = {"MeasInterval 120\r",    "a 11, M=1, G=3\r",
                                 "SmsNumber 12 0123\r\n", "EWS 0\r\n",
                                 "ModemPIN 9876\r",       "o 16, I=S2_DISTANCE, N=1, A=Gap\r",
                                 "ModemNumber    \r",     "SaveConfig\r"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Ask(line), Ok);
    }
    const ConfigurationModel m = logger.Configuration();
    EXPECT_EQ(m.System.MeasInterval, 120);
    // "a 11" is channel index 10, and G=3 reads back as the range "625".
    EXPECT_EQ(m.Analog[10].Measure, 1);
    EXPECT_EQ(m.Analog[10].Range, "625");
    EXPECT_EQ(m.Modem.SmsNumbers[11], "0123");
    EXPECT_EQ(m.System.EWS, 0);
    EXPECT_EQ(m.Modem.ModemPIN, "9876");
    // "o 16" is index 15; N=1 sets Min and A= sets the alias.
    EXPECT_EQ(m.Outputs[15].Input, "S2_DISTANCE");
    EXPECT_EQ(m.Outputs[15].Min, 1);
    EXPECT_EQ(m.Outputs[15].Alias, "Gap");
    EXPECT_EQ(m.Modem.ModemNumber, "");
}

TEST_F(LoggerSimTest, EveryLineOfASetupFileIsAcknowledgedAndApplied) {
    ConfigurationModel fresh;
    ApplyDefaults(fresh);
    EnterServiceMode();
    // The default model's text and then the built-in model's text are replayed line by line; after
    // each, the logger's setup text must equal the text replayed, so every line written is taken
    // back unchanged.
    for (const ConfigurationModel& model : {fresh, BuiltInConfiguration()}) {
        const std::string text = SetupText(model);
        // Split leaves an empty part after the final CR LF, which is skipped.
        for (const std::string& line : Split(text, "\r\n")) {
            if (line.empty()) continue;
            SCOPED_TRACE(line);
            ASSERT_EQ(Ask(line + "\r"), Ok);
        }
        EXPECT_EQ(SetupText(logger.Configuration()), text);
    }
}

TEST_F(LoggerSimTest, LinesTheLoggerCannotTakeAreRefusedAndChangeNothing) {
    EnterServiceMode();
    const std::string before = SetupText(logger.Configuration());
    // Each line must get ERROR back and leave both the setup text and the line speed as they were.
    for (const char* line : {"Bogus 1\r", "SN 99010001\r", "Version 9.9\r", "MeasInterval abc\r",
                             "a 99, M=1\r", "o 2, A=North,East\r", "Serial2 14400\r",
                             "Date 31.02.2024\r", "Time 25:00:00\r", "OK\r"}) {
        SCOPED_TRACE(line);
        terminal->Send(line);
        EXPECT_EQ(terminal->ReadUntil("ERROR\r\n"), "\r\nERROR\r\n");
    }
    EXPECT_EQ(SetupText(logger.Configuration()), before);
    // Serial2 14400 was refused, so the speed stays at 115200.
    EXPECT_EQ(logger.LineSpeed(), 115200);
}

TEST_F(LoggerSimTest, DateAndTimeLinesSetTheLoggerClock) {
    EnterServiceMode();
    // A one-digit day and month are taken and reported back with leading zeros.
    EXPECT_EQ(Ask("Date 5.3.2024\r"), Ok);
    EXPECT_EQ(Ask("Time 12:00:00\r\n"), Ok);
    const std::string reply = Ask("?\r");
    EXPECT_NE(reply.find("Date 05.03.2024\r\n"), std::string::npos) << reply;
    // Only up to the tens of seconds is checked, since the clock runs on between setting it and
    // the query.
    EXPECT_NE(reply.find("Time 12:00:0"), std::string::npos) << reply;
    EXPECT_EQ(logger.Configuration().System.Date.Year, "2024");
}

TEST_F(LoggerSimTest, SetDefaultConfigRestoresTheLoggerDefaultsAndReportsThem) {
    EnterServiceMode();
    const std::string reply = Ask("SetDefaultConfig\r");
    ASSERT_GE(reply.size(), Ok.size());
    EXPECT_EQ(reply.substr(reply.size() - Ok.size()), Ok);

    const ConfigurationModel defaults = DefaultConfiguration();
    EXPECT_EQ(SetupText(logger.Configuration()), SetupText(defaults));
    // The serial number is not reset along with the defaults.
    EXPECT_EQ(logger.Configuration().System.SN, BuiltInConfiguration().System.SN);

    // The program parses the reply on top of what it holds: it must carry every default.
    ConfigurationModel program = BuiltInConfiguration();
    ParseConfigurationText(program, reply.data(), reply.size());
    EXPECT_EQ(SetupText(program), SetupText(defaults));
}

TEST_F(LoggerSimTest, Serial2ChangesTheLineSpeedAfterItsReplyAndTheOldSpeedIsNoise) {
    EnterServiceMode();
    EXPECT_EQ(Ask("Serial2 9600\r"), Ok);  // still at the old speed
    // The switch happens on the simulator's thread after the OK has gone out, so it is awaited.
    ASSERT_TRUE(Eventually([&] { return logger.LineSpeed() == 9600; }));

    // Sent at 115200 while the logger listens at 9600, so it arrives garbled; the terminal changes
    // speed only after the simulator has logged it.
    terminal->Send("?\r");
    ASSERT_TRUE(logger.WaitForCommand("?\r", 5s));
    terminal->SetSpeed(9600);
    terminal->Send("System?\r");
    const std::string reply = terminal->ReadUntil("OK\r\n");
    // The garbled query got no reply: the first text back is the system block.
    EXPECT_EQ(reply.rfind("Name Millbrook Weir\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("Serial2 9600 bps\r\n"), std::string::npos);

    const std::vector<LoggedCommand> log = logger.CommandLog();
    ASSERT_GE(log.size(), 2u);
    // The garbled query is second to last; the last entry is System? at the new speed.
    const LoggedCommand& garbled = log[log.size() - 2];
    EXPECT_EQ(garbled.text, "?\r");
    EXPECT_TRUE(garbled.garbled);
    EXPECT_EQ(garbled.lineSpeed, 9600);
    EXPECT_FALSE(log.back().garbled);
}

// A measurement line: date, time and the data columns of the built-in outputs (15 values and
// 10 statistics), all separated by the one separator, ended by CR LF.
bool IsMeasurementLine(const std::string& line, char separator) {
    // For example, with ' ' as separator, "05.03.2024 12:00:00 1.5 …" splits into 27 fields; a
    // field such as "1.5x" fails because strtod stops before its end.
    if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) return false;
    const std::vector<std::string> fields =
        Split(line.substr(0, line.size() - 2), std::string(1, separator));
    // Date and time, then the 15 values and 10 statistics.
    if (fields.size() != 2 + 25) return false;
    if (!HasShape(fields[0], "99.99.9999") || !HasShape(fields[1], "99:99:99")) return false;
    for (std::size_t k = 2; k < fields.size(); ++k) {
        char* end = nullptr;
        std::strtod(fields[k].c_str(), &end);
        if (fields[k].empty() || *end != '\0') return false;
    }
    return true;
}

TEST_F(LoggerSimTest, NormalModePrintsMeasurementLinesSeparatedByBlanksOrCommas) {
    // Measurement lines come only outside service mode, and the fixture leaves the logger there.
    logger.SetMeasurementInterval(30ms);
    std::set<std::string> values;
    for (int n = 0; n < 3; ++n) {
        const std::string line = terminal->ReadUntil("\r\n");
        ASSERT_TRUE(IsMeasurementLine(line, ' ')) << line;
        // Drops the date, the time and the separators after each (10 + 1 + 8 + 1 = 20 characters),
        // keeping the data columns.
        values.insert(line.substr(20));
    }
    EXPECT_GT(values.size(), 1u) << "the values never change";

    // Lines sent before the logger heard "Service" come first.
    terminal->Send("Service\r");
    ASSERT_FALSE(terminal->ReadUntil(ServiceReply).empty());
    EXPECT_EQ(Ask("DataFormat 1\r"), Ok);
    terminal->Send("Exit\r");
    ASSERT_TRUE(Eventually([&] { return !logger.InServiceMode(); }));
    // Lines from before service mode may still be on their way; the next ones use commas.
    ASSERT_TRUE(Eventually([&] {
        const std::string line = terminal->ReadUntil("\r\n");
        return IsMeasurementLine(line, ',');
    }));
}

TEST_F(LoggerSimTest, UnreadMeasurementLinesAreDroppedSoTheLoggerNeverStalls) {
    // TIOCINQ gives the number of bytes waiting to be read on the terminal's descriptor.
    auto unread = [&] {
        int bytes = 0;
        ioctl(terminal->Descriptor(), TIOCINQ, &bytes);
        return bytes;
    };
    logger.SetMeasurementInterval(2ms);
    // Nobody reads: the lines pile up, then the oldest are lost as on a real port.
    ASSERT_TRUE(Eventually([&] { return unread() > 2500; }));
    // Falling below 1000 after passing 2500 shows the old bytes were thrown away, not that the
    // writer blocked.
    ASSERT_TRUE(Eventually([&] { return unread() < 1000; }));
    terminal->Send("Service\r");
    // The Service reply must get through within 2 s despite the backlog.
    EXPECT_FALSE(terminal->ReadUntil(ServiceReply, 2s).empty());
}

TEST_F(LoggerSimTest, ReopeningTheDeviceFindsTheLoggerStillServing) {
    terminal.reset();
    // Reopening before service mode and again after it: the logger keeps its mode, so Service is
    // answered on the new terminal without the wake-up steps.
    terminal = std::make_unique<Terminal>(logger.DevicePath(), 115200);
    EnterServiceMode();
    terminal.reset();
    terminal = std::make_unique<Terminal>(logger.DevicePath(), 115200);
    EXPECT_EQ(Ask("Service\r"), ServiceReply);
}

TEST_F(LoggerSimTest, HangUpClosesTheLineUnderThePC) {
    // HangUp closes the device under the open terminal; ReadUntilHangUp reports whether the
    // terminal saw that happen.
    logger.HangUp();
    EXPECT_TRUE(terminal->ReadUntilHangUp());
}

// ---- Faults ---------------------------------------------------------------------------------

struct AnswerCase {
    const char* name;
    FaultOptions faults;
    std::vector<std::string> commands;
    int acknowledgements;  // how many of them are answered
};

// Takes a captureless lambda as a function pointer, so each case can build its options inline in
// the array's initialiser.
FaultOptions Faults(void (*set)(FaultOptions&)) {
    FaultOptions f;
    set(f);
    return f;
}

TEST_F(LoggerSimTest, FaultsDecideWhichCommandsAreAnswered) {
    // With answerOnAttempt = 2, only a command's repeat is answered: of MeasInterval 61,
    // SaveConfig, SaveConfig and MeasInterval 62, only the second SaveConfig gets an OK.
    // neverAcknowledge matches the line's start, "SmsNumber 3 ".
    const AnswerCase cases[] = {
        {"silent",
         Faults([](FaultOptions& f) { f.silent = true; }),
         {"SaveConfig\r", "Service\r"},
         0},
        {"stop after two",
         Faults([](FaultOptions& f) { f.stopAfterCommands = 2; }),
         {"SaveConfig\r", "SaveConfig\r", "SaveConfig\r", "Name X\r"},
         2},
        {"never acknowledge SMS 3",
         Faults([](FaultOptions& f) { f.neverAcknowledge = {"SmsNumber 3 "}; }),
         {"SmsNumber 2 +1\r", "SmsNumber 3 +2\r", "SmsNumber 4 +3\r"},
         2},
        {"second attempt",
         Faults([](FaultOptions& f) { f.answerOnAttempt = 2; }),
         {"MeasInterval 61\r", "SaveConfig\r", "SaveConfig\r", "MeasInterval 62\r"},
         1},
    };
    EnterServiceMode();
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        logger.SetFaults(c.faults);
        logger.ClearCommandLog();
        for (const std::string& command : c.commands) terminal->Send(command);
        // Faults act as each command is read, so every command must be logged before the faults
        // are cleared.
        ASSERT_TRUE(Eventually([&] { return logger.CommandLog().size() == c.commands.size(); }));
        // Faults apply to the commands received while they were set; this one is answered.
        logger.SetFaults({});
        std::string expected;
        for (int n = 0; n < c.acknowledgements; ++n) expected += Ok;
        terminal->Send("Service\r");
        // The case's answers arrive before the Service reply, so the expected text is that many
        // OKs followed by ServiceReply.
        EXPECT_EQ(terminal->ReadUntil(ServiceReply), expected + ServiceReply);
    }
    const ConfigurationModel m = logger.Configuration();
    // Index 1 is SMS 2, which was taken; MeasInterval stays 60 because neither of its lines was
    // answered.
    EXPECT_EQ(m.Modem.SmsNumbers[1], "+1");
    EXPECT_EQ(m.Modem.SmsNumbers[2], "+15550103") << "an unheard line must not be applied";
    EXPECT_EQ(m.System.MeasInterval, 60);
}

TEST_F(LoggerSimTest, IgnoredSettingIsAcknowledgedButKeepsItsOldValue) {
    EnterServiceMode();
    const ConfigurationModel before = logger.Configuration();
    FaultOptions f;
    f.ignoreKey = "o 1";  // output 1 only: not output 12
    logger.SetFaults(f);
    // Acknowledged like any other line, yet output 1 keeps its old alias.
    EXPECT_EQ(Ask("o 1, I=A1, N=0, X=0, S=0, V=0, P=1, A=Ignored\r"), Ok);
    EXPECT_EQ(Ask("o 12, I=A1, N=0, X=0, S=0, V=0, P=1, A=Taken\r"), Ok);
    f.ignoreKey = "Name";
    logger.SetFaults(f);
    EXPECT_EQ(Ask("Name Ignored\r"), Ok);
    EXPECT_EQ(Ask("MeasInterval 90\r"), Ok);

    const ConfigurationModel m = logger.Configuration();
    EXPECT_EQ(m.Outputs[0].Alias, before.Outputs[0].Alias);
    EXPECT_EQ(m.Outputs[11].Alias, "Taken");
    EXPECT_EQ(m.System.Name, before.System.Name);
    EXPECT_EQ(m.System.MeasInterval, 90);
}

TEST_F(LoggerSimTest, SilentFromSendsPartOfTheReplyThenNothing) {
    EnterServiceMode();
    FaultOptions f;
    f.silentFrom = "Config3?\r";
    logger.SetFaults(f);
    // Config2 is answered in full so that its reply is out of the way before the fault begins.
    Ask("Config2?\r");
    terminal->Send("Config3?\r");
    terminal->Send("Config4?\r");
    // Waiting until Config4 is logged keeps the fault set while both commands are read.
    ASSERT_TRUE(logger.WaitForCommand("Config4?\r", 5s));
    logger.SetFaults({});
    terminal->Send("Service\r");
    const std::string rest = terminal->ReadUntil(ServiceReply);
    ASSERT_GT(rest.size(), ServiceReply.size());
    const std::string partial = rest.substr(0, rest.size() - ServiceReply.size());
    // What came before the Service reply starts with Config3's first line but holds no OK.
    EXPECT_EQ(partial.rfind("s 1, M=1", 0), 0u) << partial;
    EXPECT_EQ(partial.find("OK"), std::string::npos);
    EXPECT_EQ(partial.find("o 1,"), std::string::npos) << "Config4 must go unanswered";
}

TEST_F(LoggerSimTest, EchoRepeatsEachCommandBeforeItsReply) {
    EnterServiceMode();
    FaultOptions f;
    f.echo = true;
    logger.SetFaults(f);
    terminal->Send("\r");
    // With echo on, each command comes back before its reply, including the lone CR, which has no
    // reply of its own.
    EXPECT_EQ(Ask("SaveConfig\r"), "\rSaveConfig\r" + Ok);
}

// Printable ASCII plus CR and LF; the noise bytes are anything else.
bool IsLineText(char c) {
    const auto code = static_cast<unsigned char>(c);
    return (code >= 32 && code <= 126) || c == '\r' || c == '\n';
}

TEST_F(LoggerSimTest, NoiseMixesControlAnd8BitBytesIntoRepliesThatFilterOutToTheReply) {
    EnterServiceMode();
    const std::string clean = Ask("Config1?\r");
    FaultOptions f;
    f.noise = true;
    logger.SetFaults(f);
    terminal->Send("Config1?\r");
    auto filtered = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return !IsLineText(c); }),
                   text.end());
        return text;
    };
    // Reads until the filtered text ends in OK, because noise bytes can fall within the raw OK.
    const std::string noisy = terminal->ReadUntilMatch([&](const std::string& text) {
        const std::string f = filtered(text);
        return f.size() >= Ok.size() && f.compare(f.size() - Ok.size(), Ok.size(), Ok) == 0;
    });
    ASSERT_FALSE(noisy.empty());
    EXPECT_TRUE(std::any_of(noisy.begin(), noisy.end(), [](char c) { return !IsLineText(c); }));
    // Removing the noise must give back exactly the clean reply, so noise bytes are only ever
    // added.
    EXPECT_EQ(filtered(noisy), clean);
}

TEST_F(LoggerSimTest, OversizedReplyPassesTenThousandBytesBeforeItsOK) {
    EnterServiceMode();
    FaultOptions f;
    f.oversizedReply = true;
    logger.SetFaults(f);
    const std::string reply = Ask("Config4?\r");
    // More than 10000 bytes come before the first OK.
    EXPECT_GT(reply.find(Ok), 10000u);
    EXPECT_EQ(reply.rfind("o 1, I=A1", 0), 0u);

    ConfigurationModel parsed = logger.Configuration();
    const std::string before = SetupText(parsed);
    // Parsing the reply onto the logger's own configuration must change nothing, so the padding
    // carries no setting.
    ParseConfigurationText(parsed, reply.data(), reply.size());
    EXPECT_EQ(SetupText(parsed), before) << "the padding must not read as configuration";
}

TEST_F(LoggerSimTest, DriverLinesFaultReportsThatManyLines) {
    EnterServiceMode();
    FaultOptions f;
    f.driverLines = 300;
    logger.SetFaults(f);
    const std::string reply = Ask("SerialDriver?\r");
    // The heading line, the column line, 300 driver lines, and OK.
    EXPECT_EQ(std::count(reply.begin(), reply.end(), '\n'), 2 + 300 + 1);
    EXPECT_NE(reply.find("\r\n300,"), std::string::npos);
}

TEST_F(LoggerSimTest, SlowLinePacesTheReplyAtItsBaudRate) {
    EnterServiceMode();
    FaultOptions f;
    f.slowBaud = 4800;
    logger.SetFaults(f);
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = Ask("System?\r");
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(reply.empty());
    // 10 bits a byte; the first byte may leave at once.
    const auto floor = std::chrono::duration<double>((reply.size() - 1) * 10.0 / 4800);
    EXPECT_GE(std::chrono::duration<double>(took).count(), floor.count());
}

TEST_F(LoggerSimTest, HangUpDuringACommandCutsItsReplyAndClosesTheLine) {
    EnterServiceMode();
    FaultOptions f;
    f.hangUpDuring = "Config1?\r";
    logger.SetFaults(f);
    terminal->Send("Config1?\r");
    EXPECT_TRUE(terminal->ReadUntilHangUp());
    // Pending holds what arrived before the hang-up: the start of Config1's reply, without its OK.
    EXPECT_EQ(terminal->Pending().rfind("a 1, M=1", 0), 0u);
    EXPECT_EQ(terminal->Pending().find("OK"), std::string::npos);
    struct stat device {};
    EXPECT_NE(stat(logger.DevicePath().c_str(), &device), 0) << "the device should be gone";
}

// ---- The device's paths ---------------------------------------------------------------------

class TemporaryDirectory {
public:
    // Makes a unique directory under TMPDIR, or /tmp if unset; the destructor removes it and
    // everything in it, ignoring errors.
    TemporaryDirectory() {
        std::string pattern = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
        pattern += "/loggersim-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path = pattern;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

TEST(LoggerSimLinkTest, LinkReachesTheDeviceUntilStop) {
    TemporaryDirectory dir;
    const std::string link = dir.path + "/logger";
    LoggerSimulator logger;
    logger.Start(link);
    char target[256] = {};
    // readlink writes no terminator; the zeroed buffer and the size minus one leave room for one.
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), logger.DevicePath());
    {
        Terminal terminal(link, 115200);
        terminal.Send("Service\r");
        EXPECT_EQ(terminal.ReadUntil("OK\r\n"), ServiceReply);
    }
    // Stop removes the link; lstat checks the link itself, not its target.
    logger.Stop();
    struct stat gone {};
    EXPECT_NE(lstat(link.c_str(), &gone), 0);
}

TEST(LoggerSimLinkTest, LinkPathHoldingAFileIsRefusedAndKept) {
    TemporaryDirectory dir;
    const std::string path = dir.path + "/notes.txt";
    std::ofstream(path) << "keep me";
    LoggerSimulator logger;
    // A path that already holds a regular file must be refused without replacing or deleting the
    // file.
    EXPECT_THROW(logger.Start(path), std::runtime_error);
    std::ifstream kept(path);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "keep me");
}

TEST(PrintableCommandTest, EscapesControlBytesAndMasksSecrets) {
    const struct {
        const char* command;
        const char* shown;
    } cases[] = {
        {"Service\r", "Service\\r"},
        {"ModemPIN 1234\r", "ModemPIN ****\\r"},
        {"PasswordApn secret\r\n", "PasswordApn ****\\r\\n"},
        {"Password \r", "Password \\r"},
        {"Name A\x01\xE9\r", "Name A\\x01\\xE9\\r"},
    };
    // CR, LF and other non-printable bytes show as \r, \n and \xHH; the value after a secret key
    // becomes ****, but an empty value stays empty.
    for (const auto& c : cases) EXPECT_EQ(PrintableCommand(c.command), c.shown) << c.command;
}

}  // namespace
}  // namespace brevant::sim
