// The live view's reading: the logger's measurement lines, received while it runs normally,
// taken out of the byte stream and split into table rows. Only listens: nothing is sent to the
// logger. The pure parts (columns, lines, the date test, the row split) are here for the
// desktop and for tests; ReadLive is the worker body that OperationRunner runs.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "link/linkcontext.h"
#include "model/configurationmodel.h"

namespace brevant {

// Bytes taken from the line in one read. A pass reads again at once while a read comes back
// full, so it takes all that is waiting: at 115200 bps a pass finds about 2.3 kB.
inline constexpr std::size_t LiveReadBytes = 4096;
// The most text kept while waiting for a line break; a logger at the wrong speed, or one that
// sends none, would otherwise fill the memory.
inline constexpr std::size_t LivePendingLimit = 64 * 1024;

// The headings of the data columns, after "Date" and "Time": for OUT1 to OUT32 in turn, the
// alias when an input is assigned (Input not "0"), then "Min", "Max" and "Stdev" as flagged.
// The statistics columns come even without an input.
std::vector<std::string> LiveDataColumns(const ConfigurationModel& model);

// One table row: [0] Date, [1] Time, [2 + k] data column k. Always sized to the table's
// columns; cells the line did not reach are empty.
using LiveRow = std::vector<std::string>;

// The received text not yet ended by CR LF, and the lines taken out of it.
class LiveLineAssembler {
public:
    // Appends one read's bytes: those before the first zero byte, at most LiveReadBytes, each
    // byte read as the Latin-1 character of its code. Past LivePendingLimit without a CR LF
    // the pending text is dropped, and TakeDroppedBytes says how much.
    void Append(const char* bytes, std::size_t count);
    // Takes out every line ended by CR LF, trimmed at both ends; an empty line counts. When
    // there is one, white space at the front of the pending text goes first, so line breaks
    // that open the pending text are no lines. The LF of each CR LF stays at the front of the
    // rest, to go with the next line's white space.
    std::vector<std::string> TakeLines();
    const std::string& PendingText() const { return pending_; }
    void Clear() { pending_.clear(); }
    // The bytes dropped since the last call.
    std::size_t TakeDroppedBytes() { return std::exchange(dropped_, 0); }

private:
    std::string pending_;
    std::size_t dropped_ = 0;
};

// Whether the line begins with a date as "%02d.%02d.%4d" reads it: at most 2 digits, a point,
// at most 2 digits, a point, at most 4 digits, white space allowed before each number.
bool BeginsWithDate(const std::string& line);

// The separator of a data line: a blank for DataFormat "Default", a comma for "CSV"; the other
// formats take it from the line (a comma right after the date, else a blank).
char LiveSeparator(const std::string& dataFormat, const std::string& line);

// Splits a data line into a row of 2 + dataColumns cells: the date before the first separator,
// the time before the next (no blanks skipped, so two blanks give an empty time), then each
// value with its leading blanks removed, up to the next separator or the end of the line.
// Values beyond the data columns are dropped; values are kept as received.
LiveRow SplitLiveRow(const std::string& line, char separator, std::size_t dataColumns);

// What a reading needs of the model, copied when it starts.
struct LiveSettings {
    std::string port;      // "COMn"
    std::string baudRate;  // decimal
    std::string dataFormat;
    std::vector<std::string> columns;  // the data columns' headings

    static LiveSettings From(const ConfigurationModel& model);
};

// How the reading reaches its front end (the desktop, a test). Called on the reading's thread.
// Right after stopping a reading, its owner may wait for it to end (a new start does), so
// every call but ShowMessageBox must not wait for the owner's thread: post it there; the
// order of the calls is the order of the lines.
class LiveFrontEnd {
public:
    virtual ~LiveFrontEnd() = default;
    // The reading has begun: the table's data columns become these, without rows.
    virtual void ReadingStarted(const std::vector<std::string>& columns) = 0;
    // Every line taken out, empty ones too: the last-line box shows it.
    virtual void LineReceived(const std::string& line) = 0;
    // A line that begins with a date, as the new top row.
    virtual void RowReceived(const LiveRow& row) = 0;
    // Text without a line break passed LivePendingLimit and was dropped.
    virtual void TextDropped(std::size_t bytes) = 0;
    // An error message box; returns when the user has dismissed it. Called only while the
    // reading still holds its bit, so no start is waiting for it.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text) = 0;
    // The reading's last act, after its port was closed (or failed) and its bit cleared:
    // LinkOk when it ended as stopped, else the failure's LinkError (5, 6 or 7) and the line
    // beneath the box that says why (DescribeLinkFailure; "" for a port in use). A failure after
    // the reading was stopped shows no box.
    virtual void ReadingFinished(int linkError, const std::string& cause) = 0;
};

// The worker body. Expects BusyLiveView set; reads while BusyFlags equals BusyLiveView and no
// stop is requested, then flushes and closes the port. A failure of the port (open, setup,
// read, a hang-up) shows its LinkError message unless the reading was already stopped. Ends
// with BusyLiveView cleared and ReadingFinished.
void ReadLive(const LinkContext& link, const LiveSettings& settings, LiveFrontEnd& frontEnd);

}  // namespace brevant
