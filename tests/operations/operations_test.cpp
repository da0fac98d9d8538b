// The retrieval, the upload and the default reset against the logger simulator on a
// pseudo-terminal, through the runner the desktop and the command line use. One run of each
// operation keeps the logger's real timing; the rest compress the protocol's waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/operationrunner.h"
#include "link/serialport.h"
#include "model/configlines.h"
#include "model/configtext.h"
#include "tests/operations/simulatorlog.h"
#include "tests/support/setuptext.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;

// Records what an operation shows, and what BusyFlags held at each moment, so that the order
// of events (box dismissed before the bit is cleared, completion last) can be checked.
class RecordingFrontEnd : public OperationFrontEnd {
public:
    struct Box {
        std::string caption, text;
        uint32_t busyWhileShown;
    };

    void ShowProgress(int position) override {
        std::lock_guard<std::mutex> hold(mutex_);
        progress.push_back(position);
    }
    void ShowPhase(const std::string& phase, int done, int total) override {
        std::lock_guard<std::mutex> hold(mutex_);
        phases.push_back(PhaseText(phase, done, total));
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes.push_back({caption, text, BusyFlags.load()});
    }
    void OperationFinished(const OperationOutcome& result) override {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome = result;
        busyAtFinish = BusyFlags.load();
        finished = true;
        done_.notify_all();
    }

    bool WaitFinished(std::chrono::seconds limit = 120s) {
        std::unique_lock<std::mutex> hold(mutex_);
        return done_.wait_for(hold, limit, [&] { return finished; });
    }

    std::vector<int> progress;
    std::vector<std::string> phases;
    std::vector<Box> boxes;
    OperationOutcome outcome;
    uint32_t busyAtFinish = 0xFFFFFFFF;
    bool finished = false;

private:
    std::mutex mutex_;
    std::condition_variable done_;
};

using test::LogTexts;
using test::LogTextsEndingWith;
using test::LogTextsOfAtLeast;
using test::RetrievalCommands;
using test::SetupText;

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

using Starter = StartResult (OperationRunner::*)(const ConfigurationModel&, OperationFrontEnd&);
constexpr Starter Retrieval = &OperationRunner::StartRetrieval;
constexpr Starter Upload = &OperationRunner::StartUpload;
constexpr Starter DefaultReset = &OperationRunner::StartDefaultReset;

class Operations : public ::testing::Test {
protected:
    void SetUp() override {
        logger.Start();
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);
        ApplyDefaults(model);
        model.PcCom.Port = "COM250";
        model.PcCom.BaudRate = std::to_string(logger.LineSpeed());
        ASSERT_EQ(BusyFlags.load(), 0u);
    }
    void TearDown() override {
        LoggerPort.Close();
        logger.Stop();
    }

    // Starts the operation on the model, waits for its end and hands its result to the model,
    // as the model's owner does when the completion arrives.
    void Run(Starter start, RecordingFrontEnd& fe, OperationRunner& runner) {
        ASSERT_TRUE((runner.*start)(model, fe));
        ASSERT_TRUE(fe.WaitFinished());
        runner.Join();
        ApplyOperationResult(fe.outcome, model);
    }
    void Run(Starter start, RecordingFrontEnd& fe) { Run(start, fe, runner); }

    void Retrieve() {
        RecordingFrontEnd fe;
        Run(Retrieval, fe);
        ASSERT_TRUE(fe.boxes.empty()) << fe.boxes[0].text;
    }

    sim::LoggerSimulator logger;
    ConfigurationModel model;
    OperationRunner runner{LinkTiming::Compressed()};
    OperationRunner realTimeRunner{LinkTiming::Real()};
};

TEST_F(Operations, RetrievalReproducesTheLoggersConfiguration) {
    RecordingFrontEnd fe;
    Run(Retrieval, fe, realTimeRunner);

    EXPECT_TRUE(fe.boxes.empty());
    EXPECT_EQ(fe.outcome.linkError, LinkOk);
    EXPECT_EQ(fe.busyAtFinish, 0u);
    EXPECT_FALSE(LoggerPort.IsOpen());
    EXPECT_EQ(fe.progress,
              (std::vector<int>{3, 5, 10, 20, 40, 47, 54, 59, 66, 70, 75, 80, 90, 95, 100, 0}));
    std::vector<std::string> phases = {"Waking the logger"};
    for (int query = 1; query <= 10; ++query)
        phases.push_back("Reading the logger's configuration " + std::to_string(query) + " of 10");
    EXPECT_EQ(fe.phases, phases);

    const ConfigurationModel logged = logger.Configuration();
    EXPECT_EQ(SetupText(model), SetupText(logged));
    // What the logger reports beyond a setup file's lines.
    EXPECT_EQ(model.System.SN, logged.System.SN);
    EXPECT_EQ(model.System.Firmware.rfind("Version", 0), 0u);
    EXPECT_FALSE(model.PcCom.Device.empty());
    for (int c = 0; c < AnalogChannels; ++c)
        EXPECT_EQ(model.Analog[c].Sensor, logged.Analog[c].Sensor);
    EXPECT_NE(model.SerialDriverList[1].Number, 0);
    EXPECT_EQ(model.SerialDriverList[1].Kind, 1);
    EXPECT_FALSE(model.SerialDriverList[1].Name.empty());

    const std::vector<std::string> sent = LogTextsOfAtLeast(logger, RetrievalCommands.size());
    EXPECT_EQ(sent, RetrievalCommands);
    EXPECT_FALSE(logger.InServiceMode());
}

TEST_F(Operations, UploadSendsTheConfigurationInTheLoggersOrderAndTheLoggerKeepsIt) {
    // A configuration the logger does not have yet, with the clock typed on the system form.
    ConfigurationModel sent = logger.Configuration();
    sent.PcCom = model.PcCom;
    sent.System.Name = "Upload test";
    sent.System.MeasInterval = 30;
    sent.Analog[9].Range = "625";
    sent.Outputs[4].Alias = "Level";
    sent.Polys[15] = {1.0f, 2.0f, 0.5f, 0.0f};
    sent.Modem.SmsNumbers[1] = "+49170000002";
    sent.Modem.ModemPIN = "4711";
    sent.System.SetTime = 1;
    sent.System.Date = {"24", "12", "2026"};
    sent.System.Time = {"18", "30", "05"};
    sent.System.EWS = 1;
    model = sent;

    RecordingFrontEnd fe;
    Run(Upload, fe, realTimeRunner);
    EXPECT_TRUE(fe.boxes.empty()) << fe.boxes[0].text;
    EXPECT_EQ(fe.busyAtFinish, 0u);
    EXPECT_EQ(model.PcCom.BaudRate, sent.System.Serial1);
    EXPECT_FALSE(LoggerPort.IsOpen());

    namespace L = configlines;
    const ConfigurationModel& m = sent;
    std::vector<std::string> want = {"\r", "Exit\r", "Service\r"};
    auto line = [&](const std::string& text, const char* end = "\r") {
        want.push_back(text + end);
    };
    line(L::Ews(0));
    line(L::Line("Name", m));
    line(L::Line("MeasInterval", m));
    line(L::Line("MeasDelay", m));
    line(L::Line("RepInterval", m));
    line(L::Line("LogInterval", m));
    line(L::Line("Serial1", m));
    line(L::Line("DataFormat", m));
    line(L::Line("RS485Address", m));
    line(L::Line("RS485", m));
    line(L::Line("ModemInterval", m));
    line(L::Line("ModemOnTime", m));
    line(L::Line("ModemOnDuration", m));
    line(L::Line("ModemPIN", m));
    line("ModemNumber    ");
    for (const char* key : {"APN", "IP", "EmailFrom", "EmailTo", "UserName", "Password",
                            "TimeServer", "TimeZone", "Ftp"}) {
        line(L::Line(key, m));
    }
    for (int c = 1; c <= 20; ++c) line(L::Analog(m, c));
    for (int c = 1; c <= 8; ++c) line(L::Digital(m, c));
    for (int c = 1; c <= 19; ++c) line(L::Internal(m, c));
    for (int c = 1; c <= 8; ++c) line(L::Serial(m, c));
    for (int c = 1; c <= 32; ++c) line(L::Output(m, c));
    for (int c = 1; c <= 16; ++c) line(L::Warning(m, c));
    for (int c = 16; c >= 1; --c) line(L::Poly(m, c));
    for (const char* key : {"IPConnect", "IPConfig", "UserNameConfig", "PasswordConfig",
                            "UserNameApn", "PasswordApn", "SmsCenter"}) {
        line(L::Line(key, m));
    }
    line("EWS 0", "\r\n");
    for (int n = 1; n <= 16; ++n) line(L::SmsNumber(m.Modem, n));
    line("Date 24.12.2026", "\r\n");
    line("Time 18:30:05", "\r\n");
    line(L::Line("Serial2", m));
    const std::size_t switched = want.size();
    want.insert(want.end(), {"\r", "SaveConfig\r", "EWS 1\r\n", "\r", "SaveConfig\r", "Exit\r"});

    EXPECT_EQ(LogTextsOfAtLeast(logger, want.size()), want);
    const std::vector<sim::LoggedCommand> log = logger.CommandLog();
    for (const sim::LoggedCommand& c : log) {
        EXPECT_FALSE(c.garbled) << c.text;
        EXPECT_EQ(c.text.rfind("Vref", 0), std::string::npos);
    }
    ASSERT_EQ(log.size(), want.size());
    EXPECT_EQ(log[switched].lineSpeed, std::stoi(m.System.Serial2));

    // One count a configuration line, the clock's included: from the first EWS 0 to the time.
    const int lines = static_cast<int>(switched) - 1 - 3;
    std::vector<std::string> phases = {"Waking the logger"};
    for (int k = 1; k <= lines; ++k)
        phases.push_back("Sending " + std::to_string(k) + " of " + std::to_string(lines));
    phases.push_back("Storing the configuration in the logger");
    EXPECT_EQ(fe.phases, phases);

    ConfigurationModel kept = logger.Configuration();
    EXPECT_EQ(kept.System.Name, "Upload test");
    kept.System.Vref = sent.System.Vref;  // never sent: the logger measures its own
    EXPECT_EQ(SetupText(kept), SetupText(sent));
    EXPECT_EQ(kept.System.Date.Day, "24");
}

TEST_F(Operations, RetrieveSendRetrieveGivesTheSameSetupFile) {
    Retrieve();
    const std::string first = SetupText(model);

    // As a technician does: open the saved file in a new document and send it.
    ConfigurationModel fromFile;
    ApplyDefaults(fromFile);
    for (std::size_t start = 0, lf; (lf = first.find('\n', start)) != std::string::npos;
         start = lf + 1) {
        ParseConfigurationText(fromFile, first.data() + start, lf + 1 - start);
    }
    fromFile.PcCom = model.PcCom;
    model = fromFile;
    RecordingFrontEnd fe;
    Run(Upload, fe);
    ASSERT_TRUE(fe.boxes.empty()) << fe.boxes[0].text;

    model.PcCom.BaudRate = std::to_string(logger.LineSpeed());
    Retrieve();
    EXPECT_EQ(SetupText(model), first);
}

TEST_F(Operations, DefaultResetTakesTheLoggersDefaultsIntoTheModel) {
    model.System.Name = "before the reset";
    RecordingFrontEnd fe;
    Run(DefaultReset, fe, realTimeRunner);
    EXPECT_TRUE(fe.boxes.empty());
    EXPECT_EQ(fe.busyAtFinish, 0u);
    EXPECT_EQ(fe.progress, (std::vector<int>{3, 10, 20, 50, 70, 90, 100, 0}));
    EXPECT_EQ(fe.phases,
              (std::vector<std::string>{"Waking the logger",
                                        "Resetting the logger to its default configuration"}));
    EXPECT_TRUE(Contains(LogTexts(logger), "SetDefaultConfig\r"));
    EXPECT_EQ(model.System.Name, logger.Configuration().System.Name);
    EXPECT_NE(model.System.Name, "before the reset");
    EXPECT_FALSE(LoggerPort.IsOpen());
}

TEST_F(Operations, SilentLoggerLeavesTheOwnersModelAsItWasAndSaysSo) {
    sim::FaultOptions faults;
    faults.silent = true;
    logger.SetFaults(faults);
    model.System.Name = "the user's station";
    model.Modem.SmsNumbers[0] = "+49170000001";
    const std::string before = SetupText(model);

    RecordingFrontEnd fe;
    Run(Retrieval, fe);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0].caption, "Error Message");
    EXPECT_EQ(fe.boxes[0].text, "No Response from Datalogger");
    EXPECT_EQ(fe.boxes[0].busyWhileShown, static_cast<uint32_t>(BusyRetrieve));
    EXPECT_EQ(fe.busyAtFinish, 0u);
    EXPECT_EQ(fe.outcome.linkError, LinkNoResponse);
    EXPECT_FALSE(fe.outcome.replyReceived);
    EXPECT_FALSE(LoggerPort.IsOpen());

    EXPECT_EQ(SetupText(model), before);
    // The operation's own copy was reset as the retrieval does it.
    ConfigurationModel reset = model;
    ApplyRetrievalReset(reset);
    ASSERT_TRUE(fe.outcome.model);
    EXPECT_EQ(SetupText(*fe.outcome.model), SetupText(reset));
    // No query goes out once service mode was refused; the logger may have entered it all the
    // same, so "Exit" ends the give-up.
    EXPECT_EQ(LogTextsOfAtLeast(logger, 6),
              (std::vector<std::string>{"\r", "Exit\r", "Service\r", "Service\r", "Service\r",
                                        "Exit\r"}));
}

TEST_F(Operations, RetrievalThatFailsHalfWayLeavesTheOwnersModelByteForByte) {
    sim::FaultOptions faults;
    faults.silentFrom = "Config3?\r";
    logger.SetFaults(faults);
    const ConfigurationModel logged = logger.Configuration();
    model.System.Name = "edited before the retrieval";
    model.Outputs[3].Alias = "Level";
    const std::string before = SetupText(model);

    RecordingFrontEnd fe;
    Run(Retrieval, fe);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0].text, "No Response from Datalogger");
    EXPECT_EQ(SetupText(model), before);

    // What arrived is in the outcome (what retrieve --keep-partial saves): blocks 1 and 2
    // whole, and nothing after block 3 was asked for.
    ASSERT_TRUE(fe.outcome.model);
    EXPECT_TRUE(fe.outcome.replyReceived);
    EXPECT_EQ(configlines::Analog(*fe.outcome.model, 20), configlines::Analog(logged, 20));
    EXPECT_EQ(configlines::Digital(*fe.outcome.model, 8), configlines::Digital(logged, 8));
    const std::vector<std::string> sent = LogTextsEndingWith(logger, "Exit\r");
    EXPECT_FALSE(Contains(sent, "Config4?\r"));
    // Given up in service mode, the retrieval still leaves it, so the logger measures again.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "Config3?\r");
    EXPECT_EQ(sent.back(), "Exit\r");
    EXPECT_FALSE(LoggerPort.IsOpen());
    EXPECT_EQ(fe.progress.back(), 0);
}

TEST_F(Operations, PortHeldByAnotherProgramIsReportedAndTheModelKept) {
    CSerialPort other;
    other.Open(logger.DevicePath(), logger.LineSpeed());
    model.System.Name = "kept";

    RecordingFrontEnd fe;
    Run(Retrieval, fe);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0].text, "COM port used by another application");
    EXPECT_EQ(fe.outcome.linkError, LinkPortInUse);
    EXPECT_EQ(model.System.Name, "kept");
    EXPECT_EQ(fe.busyAtFinish, 0u);
    EXPECT_TRUE(logger.CommandLog().empty());
}

// Every failure says what is known beneath the box: where nothing answered, or which port or
// device is missing, in place of a baud rate that is not to blame.
TEST_F(Operations, EachFailureNamesItsCauseBeneathTheBox) {
    const std::string missing = "/dev/ttyUSB-not-plugged-in";
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM250=" + logger.DevicePath() + " COM33=" + missing).c_str(), 1);
    sim::FaultOptions silent;
    silent.silent = true;
    const std::string baud = model.PcCom.BaudRate;
    const struct {
        const char* name;
        std::string port;
        bool silentLogger;
        int linkError;
        std::string box;
        std::string cause;
    } cases[] = {
        {"silent logger", "COM250", true, LinkNoResponse, "No Response from Datalogger",
         "No answer on COM250 (" + logger.DevicePath() + ") at " + baud +
             " baud. Check the cable, the logger's power and the PC baud rate."},
        {"device not there", "COM33", false, LinkPortNotFound, "COM port not found",
         "COM33: " + missing + " is not there (unplugged?)"},
        {"port not mapped", "COM251", false, LinkPortNotFound, "COM port not found",
         "COM251 is not a serial port of this PC (no device is assigned to it)."},
        {"no port chosen", "", false, LinkPortNotFound, "COM port not found",
         "No COM port is chosen."},
    };
    for (const auto& c : cases) {
        logger.SetFaults(c.silentLogger ? silent : sim::FaultOptions());
        model.PcCom.Port = c.port;
        for (Starter start : {Retrieval, Upload, DefaultReset}) {
            SCOPED_TRACE(std::string(c.name) + (start == Retrieval ? ", retrieval"
                                                : start == Upload  ? ", upload"
                                                                   : ", default reset"));
            RecordingFrontEnd fe;
            Run(start, fe);
            ASSERT_EQ(fe.boxes.size(), 1u);
            EXPECT_EQ(fe.boxes[0].text, c.box);
            EXPECT_EQ(fe.outcome.linkError, c.linkError);
            EXPECT_EQ(fe.outcome.linkErrorCause, c.cause);
        }
    }
}

TEST_F(Operations, UnacknowledgedSmsNumberEndsItsBlockAndIsListedAlone) {
    ConfigurationModel sent = logger.Configuration();
    sent.PcCom = model.PcCom;
    model = sent;
    sim::FaultOptions faults;
    faults.neverAcknowledge = {"SmsNumber 3 "};
    logger.SetFaults(faults);

    RecordingFrontEnd fe;
    Run(Upload, fe);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0].caption, "Commands with no response");
    EXPECT_EQ(fe.boxes[0].text, configlines::SmsNumber(sent.Modem, 3) + "\r");
    const std::vector<std::string> log = LogTexts(logger);
    EXPECT_FALSE(Contains(log, configlines::SmsNumber(sent.Modem, 4) + "\r"));
    EXPECT_TRUE(Contains(log, "SaveConfig\r"));
}

TEST_F(Operations, ClockLinesComeFromTheFormOrFromThePcClock) {
    ConfigurationModel sent = logger.Configuration();
    sent.PcCom = model.PcCom;
    sent.PcCom.SetSystemTime = 1;
    sent.System.SetTime = 1;
    sent.System.Date = {"", "12", "2026"};  // incomplete: the PC's clock gives the date
    sent.System.Time = {"7", "05", "09"};
    model = sent;

    auto today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return "Date " + std::to_string(local.tm_mday) + "." + std::to_string(local.tm_mon + 1) +
               "." + std::to_string(local.tm_year + 1900) + "\r";
    };
    const std::string before = today();
    RecordingFrontEnd fe;
    Run(Upload, fe);
    const std::string after = today();

    const std::vector<std::string> log = LogTexts(logger);
    const auto date = std::find_if(log.begin(), log.end(),
                                   [](const std::string& c) { return c.rfind("Date ", 0) == 0; });
    ASSERT_NE(date, log.end());
    EXPECT_TRUE(*date == before || *date == after) << *date;
    ASSERT_NE(date + 1, log.end());
    EXPECT_EQ(*(date + 1), "Time 7:05:09\r\n");
    const std::vector<int>& p = fe.progress;
    const auto at95 = std::find(p.begin(), p.end(), 95);
    ASSERT_NE(at95, p.end());
    EXPECT_EQ(std::vector<int>(at95, at95 + 4), (std::vector<int>{95, 96, 97, 98}));
}

TEST_F(Operations, WithoutAClockSettingNoClockLineIsSent) {
    ConfigurationModel sent = logger.Configuration();
    sent.PcCom = model.PcCom;
    sent.PcCom.SetSystemTime = 0;
    sent.System.SetTime = 0;
    model = sent;

    RecordingFrontEnd fe;
    Run(Upload, fe);
    for (const std::string& c : LogTexts(logger)) {
        EXPECT_NE(c.rfind("Date ", 0), 0u) << c;
        EXPECT_NE(c.rfind("Time ", 0), 0u) << c;
    }
    const std::vector<int>& p = fe.progress;
    const auto at95 = std::find(p.begin(), p.end(), 95);
    ASSERT_NE(at95, p.end());
    ASSERT_NE(at95 + 1, p.end());
    EXPECT_EQ(*(at95 + 1), 98);
}

TEST_F(Operations, UnacknowledgedSecretsAreListedMasked) {
    ConfigurationModel sent = logger.Configuration();
    sent.PcCom = model.PcCom;
    sent.Modem.ModemPIN = "4711";
    sent.Modem.Password = "s3cret";
    model = sent;
    sim::FaultOptions faults;
    faults.neverAcknowledge = {"ModemPIN ", "Password ", "MeasInterval "};
    logger.SetFaults(faults);

    RecordingFrontEnd fe;
    Run(Upload, fe);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0].text,
              configlines::Line("MeasInterval", sent) + "\rModemPIN ****\rPassword ****\r");
}

// The simulator's hang-up closes its pseudo-terminal, whose device then goes away, as an
// unplugged adapter's does: no baud rate is to blame.
TEST_F(Operations, HangUpDuringAReplyNamesTheDeviceThatWentAway) {
    sim::FaultOptions faults;
    faults.hangUpDuring = "Config2?\r";
    logger.SetFaults(faults);

    const std::string device = logger.DevicePath();
    RecordingFrontEnd fe;
    Run(Retrieval, fe);
    ASSERT_EQ(fe.boxes.size(), 1u);
    EXPECT_EQ(fe.boxes[0].text, "COM port not found");
    EXPECT_EQ(fe.outcome.linkErrorCause,
              "COM250 (" + device + "): the device went away during the operation (unplugged?)");
    EXPECT_EQ(fe.busyAtFinish, 0u);
}

TEST_F(Operations, AStartIsRefusedWhileAnotherOperationRuns) {
    RecordingFrontEnd first;
    ASSERT_TRUE(runner.StartRetrieval(model, first));
    RecordingFrontEnd refused;
    OperationRunner second;
    for (Starter start : {Retrieval, Upload, DefaultReset}) {
        EXPECT_EQ((runner.*start)(model, refused).status, StartStatus::Busy);
        EXPECT_EQ((second.*start)(model, refused).status, StartStatus::Busy);
    }
    EXPECT_EQ(BusyFlags.load(), static_cast<uint32_t>(BusyRetrieve));
    ASSERT_TRUE(first.WaitFinished());
    runner.Join();
    EXPECT_TRUE(refused.boxes.empty());
    EXPECT_TRUE(refused.progress.empty());
    EXPECT_FALSE(refused.finished);
}

// Runners on lines of their own talk to their loggers at once, beside the program's line, each
// admitted by its own word alone: the desktop's BusyFlags never sees them.
TEST_F(Operations, RunnersOnLinesOfTheirOwnRunAtOnceBesideTheProgramsLine) {
    sim::LoggerSimulator second;
    second.Start();
    sim::LoggerSimulator third;
    third.Start();
    setenv("BREVANTSETUP_PORTMAP",
           ("default=off COM250=" + logger.DevicePath() + " COM251=" + second.DevicePath() +
            " COM252=" + third.DevicePath())
               .c_str(),
           1);
    OperationLine lines[2];
    OperationRunner own[2] = {OperationRunner(lines[0], LinkTiming::Compressed()),
                              OperationRunner(lines[1], LinkTiming::Compressed())};
    RecordingFrontEnd fe[3];
    ConfigurationModel models[3] = {model, model, model};
    models[1].PcCom.Port = "COM251";
    models[2].PcCom.Port = "COM252";
    models[2].System.Name = "Third";
    ASSERT_TRUE(runner.StartRetrieval(models[0], fe[0]));
    ASSERT_TRUE(own[0].StartRetrieval(models[1], fe[1]));
    ASSERT_TRUE(own[1].StartUpload(models[2], fe[2]));
    EXPECT_EQ(BusyFlags.load(), static_cast<uint32_t>(BusyRetrieve));
    EXPECT_EQ(lines[0].busy.load(), static_cast<uint32_t>(BusyRetrieve));
    EXPECT_EQ(lines[1].busy.load(), static_cast<uint32_t>(BusyUpload));
    RecordingFrontEnd refused;
    EXPECT_EQ(own[0].StartRetrieval(models[1], refused).status, StartStatus::Busy);

    for (int k = 0; k < 3; ++k) ASSERT_TRUE(fe[k].WaitFinished());
    runner.Join();
    for (OperationRunner& r : own) r.Join();
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(fe[k].boxes.empty()) << k << ": " << fe[k].boxes[0].text;
        EXPECT_EQ(fe[k].outcome.linkError, LinkOk) << k;
    }
    EXPECT_EQ(BusyFlags.load(), 0u);
    EXPECT_EQ(lines[0].busy.load(), 0u);
    EXPECT_EQ(lines[1].busy.load(), 0u);
    EXPECT_FALSE(refused.finished);
    ApplyOperationResult(fe[1].outcome, models[1]);
    EXPECT_EQ(SetupText(models[1]), SetupText(second.Configuration()));
    EXPECT_EQ(third.Configuration().System.Name, "Third");
    third.Stop();
    second.Stop();
}

TEST_F(Operations, AConfigurationWithALineTooLongForTheLoggerIsNotSent) {
    model.Modem.PasswordApn.assign(130, 'p');
    RecordingFrontEnd fe;
    const StartResult started = runner.StartUpload(model, fe);
    EXPECT_EQ(started.status, StartStatus::NotStarted);
    // The secret is not shown, and the user learns which line and why.
    EXPECT_EQ(started.reason,
              "The line \"PasswordApn ****\" is longer than the 127 bytes the logger takes. "
              "Shorten its value; nothing was sent.");
    EXPECT_EQ(BusyFlags.load(), 0u);
    EXPECT_FALSE(runner.Running());
    EXPECT_TRUE(logger.CommandLog().empty());

    model.Outputs[0].Alias.assign(100, 'a');
    model.Modem.PasswordApn.clear();
    EXPECT_EQ(runner.StartUpload(model, fe).reason,
              "The line \"o 1, I=0, N=0, X=0, S=0, V=0, P=1, A=aaa...\" is longer than the 127 "
              "bytes the logger takes. Shorten its value; nothing was sent.");
}

TEST_F(Operations, EditsMadeDuringARetrievalToWhatItDoesNotSetSurviveTheHandOver) {
    // What the forms do while an operation runs: edit and save the owner's model, with no
    // lock. Under ThreadSanitizer this shows that the worker never touches it.
    RecordingFrontEnd fe;
    ASSERT_TRUE(runner.StartRetrieval(model, fe));
    int saves = 0;
    while (runner.Running()) {
        model.Outputs[0].Alias = "typed " + std::to_string(saves++);
        model.PcCom.SetSystemTime = 1;
        model.PcCom.BaudRate = "9600";
        model.System.SetTime = 1;
        StringSink sink;
        WriteConfigurationText(model, sink);  // a File Save at the same time
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(fe.WaitFinished());
    runner.Join();
    ApplyOperationResult(fe.outcome, model);
    EXPECT_GT(saves, 10);
    EXPECT_TRUE(fe.boxes.empty());
    // The retrieval sets the outputs; the PC COM group and Set Time are the user's.
    EXPECT_EQ(model.Outputs[0].Alias, logger.Configuration().Outputs[0].Alias);
    EXPECT_EQ(model.PcCom.SetSystemTime, 1);
    EXPECT_EQ(model.PcCom.BaudRate, "9600");
    EXPECT_EQ(model.System.SetTime, 1);
}

// ---- Stopping ------------------------------------------------------------------------------

// What a stop leaves the logger doing.
enum class LoggerAfterStop {
    Measuring,  // out of service mode, as found
    InService,  // an upload's unsaved lines: kept in service mode
    AsBefore,   // stopped before service mode was asked for
};

struct StopCase {
    const char* name;
    Starter start;
    std::string stopOn;  // the command after which the stop comes
    std::string text;    // what the user is told
    LoggerAfterStop after = LoggerAfterStop::Measuring;
};

// Waits until the logger is (or is not) in service mode; false at the deadline.
bool WaitForServiceMode(const sim::LoggerSimulator& logger, bool inService) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (logger.InServiceMode() != inService) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Starts the operation, stops it once the logger has received stopOn, and checks the stop's
// promises: a quick end as "stopped" with its text, no box, the bit clear, the port closed,
// the owner's model untouched and the logger measuring again unless it holds unsaved lines.
// Returns how long the stop took.
std::chrono::milliseconds StopAndCheck(const StopCase& c, OperationRunner& runner,
                                       sim::LoggerSimulator& logger, ConfigurationModel& model) {
    const std::string before = SetupText(model);
    logger.ClearCommandLog();
    RecordingFrontEnd fe;
    EXPECT_TRUE((runner.*c.start)(model, fe)) << c.name;
    EXPECT_TRUE(logger.WaitForCommand(c.stopOn, 60s)) << c.name << ": " << c.stopOn;
    const auto asked = std::chrono::steady_clock::now();
    runner.RequestStop();
    runner.Join();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    EXPECT_TRUE(fe.finished) << c.name;
    EXPECT_TRUE(fe.outcome.stopped) << c.name << ": " << c.stopOn;
    EXPECT_EQ(fe.outcome.StoppedText(), c.text) << c.name << ": " << c.stopOn;
    EXPECT_TRUE(fe.boxes.empty()) << c.name << ": " << c.stopOn;
    EXPECT_EQ(fe.busyAtFinish, 0u);
    EXPECT_EQ(BusyFlags.load(), 0u);
    EXPECT_FALSE(LoggerPort.IsOpen()) << c.name << ": " << c.stopOn;
    if (c.after != LoggerAfterStop::AsBefore) {
        const bool inService = c.after == LoggerAfterStop::InService;
        // An "Exit" that should not have gone out would be heard by now.
        if (inService) std::this_thread::sleep_for(100ms);
        EXPECT_TRUE(WaitForServiceMode(logger, inService))
            << c.name << ": " << c.stopOn << (inService ? " left" : " kept") << " service mode";
        if (!inService) {
            EXPECT_EQ(LogTexts(logger).back(), "Exit\r") << c.name << ": " << c.stopOn;
        }
    }
    ApplyOperationResult(fe.outcome, model);
    EXPECT_EQ(SetupText(model), before) << c.name << ": " << c.stopOn;
    return took;
}

TEST_F(Operations, EachOperationStopsAtEachOfItsStepsPromptlyAndSaysWhereItStopped) {
    const ConfigurationModel logged = logger.Configuration();
    ASSERT_EQ(logged.System.EWS, 1) << "the store's stop below expects the early warning on";
    const auto asBefore = LoggerAfterStop::AsBefore;
    std::vector<StopCase> cases;
    cases.push_back({"retrieval", Retrieval, "\r", StoppedMessage, asBefore});
    for (const char* q :
         {"Exit\r", "Service\r", "?\r", "SerialDriver?\r", "Config1?\r", "Config2?\r", "Config3?\r",
          "Config4?\r", "Config5?\r", "EarlyWarning?\r", "Modem?\r", "System?\r"}) {
        cases.push_back({"retrieval", Retrieval, q, StoppedMessage});
    }
    cases.push_back({"default reset", DefaultReset, "\r", StoppedMessage, asBefore});
    for (const char* q : {"Exit\r", "Service\r", "SetDefaultConfig\r"})
        cases.push_back({"default reset", DefaultReset, q, StoppedMessage});
    // The upload: before its first line, during its lines, after its store.
    cases.push_back({"upload", Upload, "\r", StoppedNothingSentMessage, asBefore});
    cases.push_back({"upload", Upload, "Service\r", StoppedNothingSentMessage});
    for (const std::string& q :
         {configlines::Line("Name", logged) + "\r", configlines::Analog(logged, 12) + "\r",
          configlines::Poly(logged, 1) + "\r", configlines::SmsNumber(logged.Modem, 1) + "\r",
          configlines::Line("Serial2", logged) + "\r"}) {
        cases.push_back({"upload", Upload, q, StoppedUploadMessage, LoggerAfterStop::InService});
    }
    // The first store keeps the early warning off; the EWS 1 line and a second store follow.
    cases.push_back({"upload", Upload, "SaveConfig\r", StoppedStoredWithoutEwsMessage});
    ConfigurationModel sent = logged;
    sent.PcCom = model.PcCom;
    model = sent;  // so that the upload's lines are the logger's own

    std::chrono::milliseconds slowest{0};
    for (const StopCase& c : cases) {
        // Whatever mode a stop leaves the logger in, the next operation's wake-up ends it.
        slowest = std::max(slowest, StopAndCheck(c, runner, logger, model));
    }
    RecordProperty("slowest_stop_ms", static_cast<int>(slowest.count()));
    std::printf("slowest of %zu stops: %lld ms\n", cases.size(),
                static_cast<long long>(slowest.count()));
    // The promise is about 50 ms; the bound here only catches a stop that is not honoured
    // (an operation runs for seconds), not a slow machine.
    EXPECT_LT(slowest, 2s);

    // With the early warning off, the first store is the whole configuration.
    model.System.EWS = 0;
    StopAndCheck({"upload", Upload, "SaveConfig\r", StoppedStoredMessage}, runner, logger, model);
}

TEST_F(Operations, StopDuringTheLongestWaitAtTheRealTiming) {
    // A silent logger: the retrieval sits in its reads and settle delays.
    sim::FaultOptions faults;
    faults.silent = true;
    logger.SetFaults(faults);
    const std::chrono::milliseconds took = StopAndCheck(
        {"retrieval", Retrieval, "Service\r", StoppedMessage, LoggerAfterStop::AsBefore},
        realTimeRunner, logger, model);
    std::printf("stop at the real timing: %lld ms\n", static_cast<long long>(took.count()));
    EXPECT_LT(took, 2s);
}

TEST_F(Operations, RunnerDestructorStopsAndJoinsARunningWorker) {
    sim::FaultOptions faults;
    faults.silent = true;
    logger.SetFaults(faults);
    RecordingFrontEnd fe;
    {
        OperationRunner scoped;
        ASSERT_TRUE(scoped.StartUpload(model, fe));
        ASSERT_TRUE(logger.WaitForCommand("Service\r", 10s));
    }
    // The worker has returned: its last call came before the destructor did.
    EXPECT_TRUE(fe.finished);
    EXPECT_TRUE(fe.outcome.stopped);
    EXPECT_EQ(fe.outcome.StoppedText(), StoppedNothingSentMessage);
    EXPECT_EQ(BusyFlags.load(), 0u);
    EXPECT_FALSE(LoggerPort.IsOpen());
}

}  // namespace
}  // namespace brevant
