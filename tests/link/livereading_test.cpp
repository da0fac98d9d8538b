// The live view's reading: its pure parts (columns, lines, the date test, the row split) from
// tables, and the reading itself against the logger simulator in normal mode, through the
// runner the desktop uses.
#include "link/livereading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/linkerror.h"
#include "link/operationrunner.h"
#include "link/serialport.h"
#include "tests/support/ptypeer.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// ---- the columns ---------------------------------------------------------------------

struct ColumnsCase {
    const char* name;
    std::function<void(ConfigurationModel&)> outputs;
    Lines columns;
};

// Each case starts from a defaulted model, changes some outputs, and expects the columns that
// follow date and time. The expected lists show the pattern: an output whose input is "0"
// contributes no alias. The next three numbers each add Min, Max or Stdev when set to 1. A vector
// or polynomial output adds nothing. For example, {"A1",1,1,1,0,"","Temp"} gives Temp, Min, Max,
// Stdev.
TEST(LiveDataColumns, FollowTheOutputsInOrder) {
    const ColumnsCase cases[] = {
        {"a new document has only date and time", [](ConfigurationModel&) {}, {}},
        {"an output with an input gives its alias",
         [](ConfigurationModel& m) { m.Outputs[0] = {"A1", 0, 0, 0, 0, "", "Temp"}; },
         {"Temp"}},
        {"statistics come without an input",
         [](ConfigurationModel& m) { m.Outputs[2] = {"0", 1, 0, 1, 0, "", "Unused"}; },
         {"Min", "Stdev"}},
        {"each output's columns in turn, an empty alias kept",
         [](ConfigurationModel& m) {
             // OUT5 is set before OUT1, yet its columns come last in the expectation: the order
             // follows the output's index, not the order of assignment. Its empty alias still
             // takes a column.
             m.Outputs[4] = {"D1", 0, 1, 0, 0, "", ""};
             m.Outputs[0] = {"A1", 1, 1, 1, 0, "", "Temp"};
         },
         {"Temp", "Min", "Max", "Stdev", "", "Max"}},
        {"vector and polynomial play no part",
         [](ConfigurationModel& m) { m.Outputs[0] = {"0", 0, 0, 0, 1, "P3", "Wind"}; },
         {}},
        {"only OUT1 to OUT32",
         [](ConfigurationModel& m) {
             // Index 31 is OUT32, the last output listed; index 32 lies beyond it, so its alias
             // and all three statistics are expected to be absent.
             m.Outputs[31] = {"A1", 0, 0, 0, 0, "", "Last"};
             m.Outputs[32] = {"A2", 1, 1, 1, 0, "", "Beyond"};
         },
         {"Last"}},
    };
    // A fresh model per case, with defaults applied first, so that only the case's own outputs
    // differ; the first case shows the defaults alone add no columns.
    for (const ColumnsCase& c : cases) {
        ConfigurationModel model;
        ApplyDefaults(model);
        c.outputs(model);
        EXPECT_EQ(LiveDataColumns(model), c.columns) << c.name;
    }
}

// ---- lines ---------------------------------------------------------------------------

struct LinesCase {
    // The case's name is streamed with each failed check, so a failure names its case.
    const char* name;
    // Each string is one call to Append, so a case can split a line across reads as the serial
    // port might.
    Lines reads;
    // Every line taken out over all reads, in order.
    Lines lines;
    std::string pending;  // what waits for its line break afterwards
};

// The pending text after a whole line is "\n": the assembler keeps the LF of the last CR LF
// pending. The next text's leading white space, that LF included, is then trimmed, which is why an
// empty line whose CR LF straddles two reads yields no line. A byte above 0x7F is read as Latin-1
// and comes out in UTF-8, so 0xB0 becomes the degree sign.
TEST(LiveLineAssembler, TakesOutTheLinesAsTheReadsBringThem) {
    const LinesCase cases[] = {
        {"a line split across reads",
         {"05.03.2024 12:0", "0:00 1.5\r", "\n"},
         {"05.03.2024 12:00:00 1.5"},
         "\n"},
        {"several lines in one read", {"one\r\ntwo\r\nthree\r\n"}, {"one", "two", "three"}, "\n"},
        {"an empty line between two", {"one\r\n\r\ntwo\r\n"}, {"one", "", "two"}, "\n"},
        {"white space at both ends goes", {" \t one \t two \v\f\r\n"}, {"one \t two"}, "\n"},
        {"a lone CR or LF ends no line", {"a\rb\nc\r\n"}, {"a\rb\nc"}, "\n"},
        {"bytes after a zero byte are ignored",
         {std::string("one\r\n\0two\r\n", 11), "three\r\n"},
         {"one", "three"},
         "\n"},
        {"text never ended stays pending", {"12:00", ":00"}, {}, "12:00:00"},
        {"the rest after the last line break stays", {"one\r\ntw"}, {"one"}, "\ntw"},
        // Line breaks that open the pending text count as its leading white space.
        {"line breaks at the start are no lines", {"\r\n\r\none\r\n"}, {"one"}, "\n"},
        {"an empty line whose break comes in the next read is white space",
         {"one\r\n", "\r\ntwo\r\n"},
         {"one", "two"},
         "\n"},
        {"8-bit bytes are Latin-1 characters",
         {"20.1 \xB0"
          "C\r\n"},
         {"20.1 \u00B0C"},
         "\n"},
    };
    // A new assembler per case, so no pending text carries over between cases.
    for (const LinesCase& c : cases) {
        LiveLineAssembler assembler;
        Lines lines;
        // Lines are taken after every Append, so a case sees a line only once its CR LF has
        // arrived in some read.
        for (const std::string& read : c.reads) {
            assembler.Append(read.data(), read.size());
            for (std::string& line : assembler.TakeLines()) lines.push_back(std::move(line));
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(assembler.PendingText(), c.pending) << c.name;
    }
}

// One Append longer than LiveReadBytes keeps only its first LiveReadBytes bytes. The CR LF at the
// end is cut off with the extra 100 bytes, no line results, and exactly LiveReadBytes x's stay
// pending.
TEST(LiveLineAssembler, TakesAtMostOneReadsBytes) {
    const std::string read = std::string(LiveReadBytes + 100, 'x') + "\r\n";
    LiveLineAssembler assembler;
    assembler.Append(read.data(), read.size());
    EXPECT_TRUE(assembler.TakeLines().empty());
    EXPECT_EQ(assembler.PendingText(), std::string(LiveReadBytes, 'x'));
}

// ---- the date test -------------------------------------------------------------------

TEST(BeginsWithDate, ReadsTheDateAsTheLoggersPatternDoes) {
    const struct {
        const char* line;
        bool date;
    } cases[] = {
        {"05.03.2024 12:00:00 1.5", true},
        {"05.03.2024,12:00:00,1.5", true},
        {"5.3.24", true},
        {"05. 03.  2024 12:00:00", true},  // blanks before each number
        {"05.03.20241", true},             // the year takes 4 digits; the rest follows it
        {"05.03.2024abc", true},
        {"105.03.2024", false},  // three digits: the point is not where it must be
        {"05.103.2024", false},
        {"05.03.", false},
        {"05-03-2024", false},
        {"12:00:00 05.03.2024", false},
        {"Logger started", false},
        {"", false},
    };
    // The line is quoted in the failure message so that the empty case can be told apart.
    for (const auto& c : cases) EXPECT_EQ(BeginsWithDate(c.line), c.date) << '"' << c.line << '"';
}

// ---- the row split -------------------------------------------------------------------

struct SplitCase {
    const char* name;
    const char* dataFormat;
    const char* line;
    // The number of value columns; every expected row holds date, time and exactly this many
    // values, padded with empty strings or cut.
    std::size_t dataColumns;
    // The expected row: date first, then time, then the values in the order they stand in the
    // line.
    LiveRow row;
};

// The cases show how each separator is treated. With blanks, date and time are split at single
// blanks, so a second blank leaves the time empty, while any run of blanks before a value is
// skipped. With commas, a blank before a value is skipped but one after it is kept, as in "1.5 ".
// Format "2" picks commas only when a comma follows the date, so "1,5" in a blank-separated line
// stays one value.
TEST(SplitLiveRow, FillsTheRowByTheSeparatorOfTheDataFormat) {
    const SplitCase cases[] = {
        {"blanks, values after several blanks",
         "Default",
         "05.03.2024 12:00:00   1.5  20.1",
         2,
         {"05.03.2024", "12:00:00", "1.5", "20.1"}},
        {"commas, a blank before a value",
         "CSV",
         "05.03.2024,12:00:00,1.5, 20.1",
         2,
         {"05.03.2024", "12:00:00", "1.5", "20.1"}},
        {"two blanks between date and time leave the time empty",
         "Default",
         "05.03.2024  12:00:00 1.5",
         2,
         {"05.03.2024", "", "12:00:00", "1.5"}},
        {"values beyond the data columns are dropped",
         "Default",
         "05.03.2024 12:00:00 1 2 3 4",
         2,
         {"05.03.2024", "12:00:00", "1", "2"}},
        {"columns the line does not reach stay empty",
         "CSV",
         "05.03.2024,12:00:00,1.5",
         3,
         {"05.03.2024", "12:00:00", "1.5", "", ""}},
        {"values are kept as received",
         "CSV",
         "05.03.2024,12:00:00,1.5 ,-",
         2,
         {"05.03.2024", "12:00:00", "1.5 ", "-"}},
        {"no data columns", "Default", "05.03.2024 12:00:00 1.5", 0, {"05.03.2024", "12:00:00"}},
        {"a comma right after the date splits at commas in format 2",
         "2",
         "05.03.2024,12:00:00,1.5, 20.1",
         2,
         {"05.03.2024", "12:00:00", "1.5", "20.1"}},
        {"otherwise format 3 splits at blanks",
         "3",
         "05.03.2024 12:00:00 1.5 20.1",
         2,
         {"05.03.2024", "12:00:00", "1.5", "20.1"}},
        {"decimal commas do not make a blank line comma-separated",
         "2",
         "05.03.2024 12:00:00 1,5 20,1",
         2,
         {"05.03.2024", "12:00:00", "1,5", "20,1"}},
    };
    for (const SplitCase& c : cases) {
        // The separator is chosen from the data format and from the line itself, so a format such
        // as "2" can give different separators for different lines.
        EXPECT_EQ(SplitLiveRow(c.line, LiveSeparator(c.dataFormat, c.line), c.dataColumns), c.row)
            << c.name;
    }
}

// ---- the reading against the simulator ------------------------------------------------

// Records what the reading reports, with BusyFlags at the moments that matter.
class RecordingLiveFrontEnd : public LiveFrontEnd {
public:
    // One message box as shown, with the busy flags read at the moment of showing, to check which
    // bits were still set then.
    struct Box {
        std::string caption, text;
        // The value of BusyFlags when the box was shown.
        uint32_t busyWhileShown;
    };

    // Every callback changes the recorded state through Record, under the mutex, so the test
    // thread can read and wait while the runner's worker calls in.
    void ReadingStarted(const std::vector<std::string>& columns) override {
        Record([&] { columns_ = columns; });
    }
    void LineReceived(const std::string& line) override {
        Record([&] { lines_.push_back(line); });
    }
    void RowReceived(const LiveRow& row) override {
        Record([&] { rows_.push_back(row); });
    }
    void TextDropped(std::size_t bytes) override {
        Record([&] { dropped_ += bytes; });
    }
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        // BusyFlags is read inside the callback, so the tests can check that the live-view bit is
        // still set while the box is shown.
        Record([&] { boxes_.push_back({caption, text, BusyFlags.load()}); });
    }
    void ReadingFinished(int linkError, const std::string& cause) override {
        Record([&] {
            linkError_ = linkError;
            cause_ = cause;
            // Read during the finish callback, so a check for 0 proves the bit was cleared before
            // ReadingFinished was called.
            busyAtFinish_ = BusyFlags.load();
            finished_ = true;
        });
    }

    // Each waits for its event up to a deadline; false when it did not come.
    bool WaitForLine(const std::string& line) {
        // The predicate is checked under the mutex, first at once and then after each
        // notification, so an event recorded before the wait began still counts.
        return WaitUntil(
            [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
    }
    bool WaitForRows(std::size_t count) {
        return WaitUntil([&] { return rows_.size() >= count; });
    }
    bool WaitFinished() {
        return WaitUntil([&] { return finished_; });
    }

    // Each getter returns a copy made under the mutex, never a reference into state that the
    // worker may still change.
    Lines Columns() { return Get(columns_); }
    std::size_t DroppedBytes() { return Get(dropped_); }
    Lines ReceivedLines() { return Get(lines_); }
    std::vector<LiveRow> Rows() { return Get(rows_); }
    std::vector<Box> Boxes() { return Get(boxes_); }
    bool Finished() { return Get(finished_); }
    int LinkErrorAtFinish() { return Get(linkError_); }
    std::string CauseAtFinish() { return Get(cause_); }
    uint32_t BusyAtFinish() { return Get(busyAtFinish_); }

private:
    template <typename Change>
    void Record(Change change) {
        // The change and the notification happen under one lock, so a waiter cannot check its
        // condition, miss the change, and then sleep through it.
        std::lock_guard<std::mutex> hold(mutex_);
        change();
        changed_.notify_all();
    }
    template <typename Condition>
    bool WaitUntil(Condition condition) {
        std::unique_lock<std::mutex> hold(mutex_);
        // wait_for with a predicate returns the predicate's value at the end: false only if 20 s
        // pass without the condition becoming true.
        return changed_.wait_for(hold, 20s, condition);
    }
    template <typename T>
    T Get(const T& value) {
        std::lock_guard<std::mutex> hold(mutex_);
        return value;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    Lines columns_;
    Lines lines_;
    std::vector<LiveRow> rows_;
    std::vector<Box> boxes_;
    std::size_t dropped_ = 0;
    bool finished_ = false;
    // -1 marks that no finish has been recorded, since LinkOk and the other codes are what a real
    // finish reports.
    int linkError_ = -1;
    std::string cause_;
    // All bits set, so a check that the flags were 0 at finish fails unless ReadingFinished
    // actually ran.
    uint32_t busyAtFinish_ = 0xFFFFFFFF;
};

// The end of an operation, for the runner's other starts.
class OperationEnd : public OperationFrontEnd {
public:
    void ShowProgress(int) override {}
    // Only the text is kept; a retrieval test prints the first one when it expects none.
    void ShowMessageBox(const std::string&, const std::string& text) override {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes_.push_back(text);
    }
    // The outcome is stored and finished_ is set under the mutex before notifying, so
    // WaitFinished's predicate sees both at once.
    void OperationFinished(const OperationOutcome& outcome) override {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome_ = outcome;
        finished_ = true;
        done_.notify_all();
    }
    bool WaitFinished() {
        std::unique_lock<std::mutex> hold(mutex_);
        // A longer limit than the live front end's 20 s, since a whole retrieval must finish
        // within it.
        return done_.wait_for(hold, 60s, [&] { return finished_; });
    }
    Lines Boxes() {
        std::lock_guard<std::mutex> hold(mutex_);
        return boxes_;
    }
    OperationOutcome Outcome() {
        std::lock_guard<std::mutex> hold(mutex_);
        return outcome_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    Lines boxes_;
    OperationOutcome outcome_;
    bool finished_ = false;
};

// The name the model uses; each fixture maps it with test::MapPorts to the simulator's device
// path.
constexpr char LoggerPortName[] = "COM250";

// A defaulted model aimed at COM250 at the simulator's own line speed, so the port opens at the
// rate the simulator sends at.
ConfigurationModel ModelFor(const sim::LoggerSimulator& logger) {
    ConfigurationModel model;
    ApplyDefaults(model);
    model.PcCom.Port = LoggerPortName;
    model.PcCom.BaudRate = std::to_string(logger.LineSpeed());
    return model;
}

class LiveReading : public ::testing::Test {
protected:
    void SetUp() override {
        // The busy word must start clear; a bit left by an earlier test would make every start
        // here report Busy.
        ASSERT_EQ(BusyFlags.load(), 0u);
        logger.Start();
        test::MapPorts(std::string(LoggerPortName) + "=" + logger.DevicePath());
        model = ModelFor(logger);
        // Two outputs with inputs give two data columns, Temp and Hum, and so rows of four fields.
        model.Outputs[0] = {"A1", 0, 0, 0, 0, "", "Temp"};
        model.Outputs[1] = {"A2", 0, 0, 0, 0, "", "Hum"};
        // "Default" splits rows at blanks.
        model.System.DataFormat = "Default";
    }
    void TearDown() override {
        // The worker is asked to stop and joined before the port and the simulator go, so no read
        // still runs on a closed device.
        runner.RequestStop();
        runner.Join();
        LoggerPort.Close();
        logger.Stop();
        // Every test must leave the busy word clear, whether its reading was stopped, failed or
        // ended.
        EXPECT_EQ(BusyFlags.load(), 0u);
    }

    sim::LoggerSimulator logger;
    ConfigurationModel model;
    // The front ends outlive the runner's worker: TearDown joins it before they go.
    RecordingLiveFrontEnd live;
    RecordingLiveFrontEnd next;
    OperationEnd operation;
    // Compressed timing shortens the runner's waits so the tests run quickly.
    OperationRunner runner{LinkTiming::Compressed()};
};

TEST_F(LiveReading, ShowsEveryLineAndSplitsDataLinesAndOnlyListens) {
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    logger.Print(
        "Logger started\r\n05.03.2024 12:00:00   1.5  20.1\r\n05.03.2024 12:00:10 1.6 20.2\r\n");
    // Two rows for three lines, since "Logger started" does not begin with a date and adds no row.
    ASSERT_TRUE(live.WaitForRows(2));

    EXPECT_EQ(live.Columns(), (Lines{"Temp", "Hum"}));
    EXPECT_EQ(live.ReceivedLines(), (Lines{"Logger started", "05.03.2024 12:00:00   1.5  20.1",
                                           "05.03.2024 12:00:10 1.6 20.2"}));
    EXPECT_EQ(live.Rows(), (std::vector<LiveRow>{{"05.03.2024", "12:00:00", "1.5", "20.1"},
                                                 {"05.03.2024", "12:00:10", "1.6", "20.2"}}));

    // While it reads, it holds the word: nothing else starts.
    EXPECT_EQ(runner.StartRetrieval(model, operation).status, StartStatus::Busy);
    // A second live reading is refused too, and its front end gets nothing.
    EXPECT_EQ(runner.StartLiveReading(model, next).status, StartStatus::Busy);
    // Only the live-view bit is set while the reading runs.
    EXPECT_EQ(BusyFlags.load(), uint32_t{BusyLiveView});

    // The check right after shows the bit is already clear when StopLiveReading returns, before
    // the reading reports its finish.
    runner.StopLiveReading();
    EXPECT_EQ(BusyFlags.load(), 0u);
    ASSERT_TRUE(live.WaitFinished());
    // After the join, the worker has closed the port.
    runner.Join();
    EXPECT_EQ(live.LinkErrorAtFinish(), LinkOk);
    EXPECT_TRUE(live.Boxes().empty());
    EXPECT_EQ(live.BusyAtFinish(), 0u);
    EXPECT_FALSE(LoggerPort.IsOpen());
    // The simulator logged no command, so the reading only received.
    EXPECT_TRUE(logger.CommandLog().empty()) << "the live view sends nothing to the logger";
}

TEST_F(LiveReading, LineOfASlowLoggerArrivesInPiecesAndIsShownOnceWhole) {
    // At 300 bd a byte takes 33 ms, longer than a whole read here: each read brings a byte or
    // none, so the line comes in about thirty pieces.
    sim::FaultOptions faults;
    // At 300 baud each byte arrives separately, which tests that a line is shown only once it is
    // whole, not piece by piece.
    faults.slowBaud = 300;
    logger.SetFaults(faults);
    // CSV splits at commas, so the blank before 20.1 is dropped in the row but kept in the shown
    // line.
    model.System.DataFormat = "CSV";
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    logger.Print("05.03.2024,12:00:00,1.5, 20.1\r\n");
    ASSERT_TRUE(live.WaitForRows(1));
    EXPECT_EQ(live.ReceivedLines(), (Lines{"05.03.2024,12:00:00,1.5, 20.1"}));
    EXPECT_EQ(live.Rows(), (std::vector<LiveRow>{{"05.03.2024", "12:00:00", "1.5", "20.1"}}));
}

TEST_F(LiveReading, LineBeginningWithALetterIsShownAndAddsNoRow) {
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    // The first line holds a date, but not at its start, so BeginsWithDate rejects it: it is shown
    // but makes no row.
    logger.Print("Battery low 05.03.2024 12:00:00\r\n05.03.2024 12:00:00 1.5 20.1\r\n");
    ASSERT_TRUE(live.WaitForRows(1));
    EXPECT_EQ(live.ReceivedLines().front(), "Battery low 05.03.2024 12:00:00");
    EXPECT_EQ(live.Rows(), (std::vector<LiveRow>{{"05.03.2024", "12:00:00", "1.5", "20.1"}}));
}

TEST_F(LiveReading, TextWithoutLineBreaksIsDroppedPastTheLimitAndLinesGoOn) {
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    // A logger at the wrong speed sends noise without CR LF, for as long as it runs.
    const std::string noise(LivePendingLimit + 4096, 'x');
    logger.Print(noise);
    logger.Print("\r\n05.03.2024 12:00:00 1.5 20.1\r\n");
    ASSERT_TRUE(live.WaitForRows(1));
    // More than the limit is dropped, yet never more than the noise; the data line after it still
    // comes through.
    EXPECT_GT(live.DroppedBytes(), LivePendingLimit);
    EXPECT_LE(live.DroppedBytes(), noise.size());
    // What was not dropped of the noise ends at the CR LF, as one line, short of the limit.
    const Lines lines = live.ReceivedLines();
    ASSERT_EQ(lines.size(), 2u);
    // What is left of the noise becomes the first line, and with the dropped count it adds up to
    // the noise size, so no byte is both dropped and shown.
    EXPECT_EQ(lines[0].size() + live.DroppedBytes(), noise.size());
    EXPECT_EQ(lines[1], "05.03.2024 12:00:00 1.5 20.1");
}

// The simulator's hang-up closes its pseudo-terminal, whose device then goes away, as an
// unplugged adapter's does.
TEST_F(LiveReading, HangUpWhileReadingNamesTheDeviceThatWentAwayAndFreesTheWord) {
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    logger.Print("Logger started\r\n");
    ASSERT_TRUE(live.WaitForLine("Logger started"));
    // The device path is taken before the hang-up, because the cause the box shows names it.
    const std::string device = logger.DevicePath();
    logger.HangUp();
    ASSERT_TRUE(live.WaitFinished());

    const auto boxes = live.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, ErrorCaption);
    const std::string cause =
        "COM250 (" + device + "): the device went away during the operation (unplugged?)";
    EXPECT_EQ(boxes[0].text, std::string(PortNotFoundMessage) + "\n" + cause);
    // The box is shown before the bit is cleared, and the flags are clear by the time
    // ReadingFinished runs.
    EXPECT_EQ(boxes[0].busyWhileShown, uint32_t{BusyLiveView}) << "the bit goes after the box";
    EXPECT_EQ(live.LinkErrorAtFinish(), LinkPortNotFound);
    EXPECT_EQ(live.CauseAtFinish(), cause);
    EXPECT_EQ(live.BusyAtFinish(), 0u);
}

TEST_F(LiveReading, PortHeldByAnotherProgramEndsWithPortInUse) {
    // Another port holds the simulator's device open, so the reading's own open fails with port in
    // use before any line is read.
    CSerialPort otherProgram;
    otherProgram.Open(logger.DevicePath(), static_cast<uint32_t>(logger.LineSpeed()));
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    ASSERT_TRUE(live.WaitFinished());

    const auto boxes = live.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, ErrorCaption);
    EXPECT_EQ(boxes[0].text, PortInUseMessage);
    EXPECT_EQ(live.LinkErrorAtFinish(), LinkPortInUse);
    EXPECT_EQ(live.BusyAtFinish(), 0u);
    EXPECT_TRUE(live.ReceivedLines().empty());
}

TEST_F(LiveReading, PortThatIsNotThereEndsWithPortNotFoundAndSaysWhichPort) {
    model.PcCom.Port = "COM251";  // in no map
    // The start still succeeds; the failure comes from the worker as a box and the finish.
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    ASSERT_TRUE(live.WaitFinished());
    ASSERT_EQ(live.Boxes().size(), 1u);
    EXPECT_EQ(live.Boxes()[0].text,
              std::string(PortNotFoundMessage) +
                  "\nCOM251 is not a serial port of this PC (no device is assigned to it).");
    EXPECT_EQ(live.LinkErrorAtFinish(), LinkPortNotFound);
    EXPECT_EQ(live.CauseAtFinish(),
              "COM251 is not a serial port of this PC (no device is assigned to it).");
    EXPECT_EQ(live.BusyAtFinish(), 0u);
}

TEST_F(LiveReading, StartRightAfterStopWaitsForTheEndingReadingAndReadsOn) {
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    logger.Print("first\r\n");
    ASSERT_TRUE(live.WaitForLine("first"));

    // Stop is not waited for here: the next start must itself wait for the ending reading.
    runner.StopLiveReading();
    ASSERT_TRUE(runner.StartLiveReading(model, next));
    // The start returned only after the first reading had closed the port and ended.
    EXPECT_TRUE(live.Finished());
    EXPECT_EQ(live.LinkErrorAtFinish(), LinkOk);
    EXPECT_TRUE(live.Boxes().empty());

    logger.Print("second\r\n05.03.2024 12:00:00 1.5 20.1\r\n");
    ASSERT_TRUE(next.WaitForRows(1));
    EXPECT_EQ(next.ReceivedLines(), (Lines{"second", "05.03.2024 12:00:00 1.5 20.1"}));
    EXPECT_TRUE(next.Boxes().empty());
    // The second reading has set the live-view bit again.
    EXPECT_EQ(BusyFlags.load(), uint32_t{BusyLiveView});
    // After the stop, the first front end received nothing more; the new lines went to the second.
    EXPECT_EQ(live.ReceivedLines(), (Lines{"first"}));
}

TEST_F(LiveReading, RetrievalStartedRightAfterStopGetsThePortOnceTheReadingHasClosedIt) {
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    logger.Print("first\r\n");
    ASSERT_TRUE(live.WaitForLine("first"));

    runner.StopLiveReading();
    // The retrieval starts right after the stop and must find the port already closed by the
    // ending reading.
    ASSERT_TRUE(runner.StartRetrieval(model, operation));
    ASSERT_TRUE(operation.WaitFinished());
    // gtest builds the streamed message only when the check fails, so the first box is read only
    // when the list is non-empty.
    EXPECT_TRUE(operation.Boxes().empty()) << operation.Boxes()[0];
    EXPECT_EQ(operation.Outcome().linkError, LinkOk);
    EXPECT_TRUE(live.Finished());
    EXPECT_TRUE(live.Boxes().empty());
}

TEST_F(LiveReading, StopRequestAloneEndsTheReadingAndClearsItsBit) {
    // How a program that ends, or the command line's Ctrl-C, stops whatever runs.
    ASSERT_TRUE(runner.StartLiveReading(model, live));
    logger.Print("first\r\n");
    ASSERT_TRUE(live.WaitForLine("first"));
    // RequestStop alone, without StopLiveReading, must still end the reading with LinkOk and clear
    // its bit.
    runner.RequestStop();
    ASSERT_TRUE(live.WaitFinished());
    EXPECT_EQ(live.LinkErrorAtFinish(), LinkOk);
    EXPECT_TRUE(live.Boxes().empty());
    EXPECT_EQ(live.BusyAtFinish(), 0u);
    runner.Join();
    EXPECT_FALSE(LoggerPort.IsOpen());
}

// Both formats are run against the simulator's own configuration and the lines it prints at its 30
// ms interval.
TEST(LiveReadingOfTheSimulatorsOwnLines, EveryDataColumnGetsAValue) {
    for (const char* format : {"Default", "CSV"}) {
        ASSERT_EQ(BusyFlags.load(), 0u);
        ConfigurationModel configuration = sim::BuiltInConfiguration();
        configuration.System.DataFormat = format;
        sim::LoggerSimulator logger(configuration);
        logger.SetMeasurementInterval(30ms);
        logger.Start();
        test::MapPorts(std::string(LoggerPortName) + "=" + logger.DevicePath());
        ConfigurationModel model = logger.Configuration();
        // The simulator's own configuration supplies the outputs and the format; only the PC port
        // settings come from ModelFor.
        model.PcCom = ModelFor(logger).PcCom;

        // live is declared before the runner, so the runner is destroyed first.
        RecordingLiveFrontEnd live;  // outlives the runner, which joins its worker
        OperationRunner runner{LinkTiming::Compressed()};
        ASSERT_TRUE(runner.StartLiveReading(model, live));
        // Three rows are needed, so that the checks below cover more than one measurement.
        ASSERT_TRUE(live.WaitForRows(3)) << format;
        runner.StopLiveReading();
        ASSERT_TRUE(live.WaitFinished());
        runner.Join();

        // The columns reported at the start give the expected number of values per row.
        const std::size_t dataColumns = live.Columns().size();
        EXPECT_GE(dataColumns, 5u) << format;
        for (const LiveRow& row : live.Rows()) {
            ASSERT_EQ(row.size(), 2 + dataColumns);
            EXPECT_TRUE(BeginsWithDate(row[0])) << format << ": " << row[0];
            // A time of eight characters, as in "12:00:00".
            EXPECT_EQ(row[1].size(), 8u) << format << ": " << row[1];
            // Every value column must be filled: the simulator's lines give every data column a
            // value in both formats.
            for (std::size_t k = 2; k < row.size(); ++k)
                EXPECT_FALSE(row[k].empty()) << format << ": column " << k;
        }
        EXPECT_TRUE(live.Boxes().empty()) << format;
    }
}

}  // namespace
}  // namespace brevant
