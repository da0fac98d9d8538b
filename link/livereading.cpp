#include "link/livereading.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <thread>

#include "base/comport.h"
#include "base/narrowtext.h"
#include "base/numbers.h"
#include "base/trace.h"
#include "link/linkerror.h"
#include "link/operations.h"
#include "link/serialport.h"

namespace brevant {

namespace {

// Blanks, tabs, CR, LF, vertical tab and form feed.
constexpr const char WhiteSpace[] = " \t\r\n\v\f";

// The date's pattern. A scanf width counts a sign too, so "+5.3.24" passes as a date.
constexpr const char DatePattern[] = "%02d.%02d.%4d%n";

// Where the date at the start of the line ends; nothing when the line begins with none.
std::optional<std::size_t> DateEnd(const std::string& line) {
    int day = 0, month = 0, year = 0, end = -1;
    if (std::sscanf(line.c_str(), DatePattern, &day, &month, &year, &end) != 3 || end < 0)
        return std::nullopt;
    return static_cast<std::size_t>(end);
}

// The field before the next separator, or the whole rest when none is left; taken off rest
// with its separator.
std::string TakeField(std::string_view& rest, char separator) {
    const std::size_t end = rest.find(separator);
    const std::string field(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return field;
}

// The wait between two reads; a stop request ends it at once.
void WaitBetweenReads(const LinkContext& link) {
    const std::chrono::milliseconds duration = link.timing.Scaled(100);
    if (link.stop != nullptr)
        link.stop->SleepFor(duration);
    else
        std::this_thread::sleep_for(duration);
}

}  // namespace

std::vector<std::string> LiveDataColumns(const ConfigurationModel& model) {
    std::vector<std::string> columns;
    for (int k = 0; k < OutputChannels; ++k) {
        const OutputChannel& output = model.Outputs[k];
        if (output.Input != "0") columns.push_back(output.Alias);
        if (output.Min == 1) columns.emplace_back("Min");
        if (output.Max == 1) columns.emplace_back("Max");
        if (output.Sdev == 1) columns.emplace_back("Stdev");
    }
    return columns;
}

void LiveLineAssembler::Append(const char* bytes, std::size_t count) {
    count = std::min(count, LiveReadBytes);
    // A read's text ends at its first zero byte: a measurement line holds none.
    const void* zero = std::memchr(bytes, '\0', count);
    if (zero != nullptr) count = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    pending_ += FromNarrowText(std::string_view(bytes, count));
    if (pending_.size() > LivePendingLimit && pending_.find("\r\n") == std::string::npos) {
        dropped_ += pending_.size();
        pending_.clear();
    }
}

std::vector<std::string> LiveLineAssembler::TakeLines() {
    std::vector<std::string> lines;
    if (pending_.find("\r\n") == std::string::npos) return lines;
    pending_.erase(0, pending_.find_first_not_of(WhiteSpace));
    for (std::size_t end; (end = pending_.find("\r\n")) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        const std::size_t first = line.find_first_not_of(WhiteSpace);
        if (first == std::string::npos) {
            line.clear();
        } else {
            line.erase(line.find_last_not_of(WhiteSpace) + 1);
            line.erase(0, first);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool BeginsWithDate(const std::string& line) {
    return DateEnd(line).has_value();
}

char LiveSeparator(const std::string& dataFormat, const std::string& line) {
    if (dataFormat == "Default") return ' ';
    if (dataFormat == "CSV") return ',';
    // The other formats ("2", "3", or a value the logger reported that we do not know) have no
    // separator of their own: a comma right after the date makes the line comma-separated,
    // anything else blank-separated. Only the place right after the date decides, so that a
    // value written with a decimal comma cannot turn a blank-separated line into commas.
    const std::optional<std::size_t> end = DateEnd(line);
    return end && *end < line.size() && line[*end] == ',' ? ',' : ' ';
}

LiveRow SplitLiveRow(const std::string& line, char separator, std::size_t dataColumns) {
    LiveRow row(2 + dataColumns);
    std::string_view rest = line;
    row[0] = TakeField(rest, separator);
    row[1] = TakeField(rest, separator);  // no blanks skipped: a second blank leaves it empty
    for (std::size_t k = 0; k < dataColumns && !rest.empty(); ++k) {
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        row[2 + k] = TakeField(rest, separator);
    }
    return row;
}

LiveSettings LiveSettings::From(const ConfigurationModel& model) {
    return {model.PcCom.Port, model.PcCom.BaudRate, model.System.DataFormat,
            LiveDataColumns(model)};
}

void ReadLive(const LinkContext& link, const LiveSettings& settings, LiveFrontEnd& frontEnd) {
    frontEnd.ReadingStarted(settings.columns);
    const auto stopped = [&link] {
        return link.BusyWord().load() != BusyLiveView ||
               (link.stop != nullptr && link.stop->Requested());
    };
    int linkError = LinkOk;
    std::string cause;
    try {
        // An unreadable port name or rate opens nothing: port 0 is in no map, rate 0 no speed.
        link.port.Open(ParseComPortName(settings.port).value_or(0),
                       ParseDecimal<uint32_t>(settings.baudRate).value_or(0), CSerialPort::NoParity,
                       8, CSerialPort::OneStopBit, CSerialPort::NoFlowControl, false);
        SerialTimeouts timeouts;
        timeouts.ReadInterval = link.timing.readIntervalMs;
        timeouts.ReadTotalConstant = link.timing.readTotalMs;
        link.port.SetTimeouts(timeouts);

        LiveLineAssembler pending;
        char* buffer = link.receiveBuffer;
        while (!stopped()) {
            // Everything waiting in the driver: a logger at full speed fills more than one
            // read between two passes, and what the driver cannot hold is lost.
            std::size_t received = 0;
            do {
                received = link.port.Read(buffer, LiveReadBytes);
                pending.Append(buffer, received);
                if (const std::size_t dropped = pending.TakeDroppedBytes())
                    frontEnd.TextDropped(dropped);
                for (const std::string& line : pending.TakeLines()) {
                    frontEnd.LineReceived(line);
                    if (BeginsWithDate(line)) {
                        frontEnd.RowReceived(SplitLiveRow(line,
                                                          LiveSeparator(settings.dataFormat, line),
                                                          settings.columns.size()));
                    }
                }
            } while (received == LiveReadBytes && !stopped());
            WaitBetweenReads(link);
        }
        link.port.Flush();
        link.port.Close();
    } catch (const CSerialException& exception) {
        BREVANT_TRACE("Handle Exception, Message %s\n", exception.GetErrorMessage().c_str());
        const LinkFailure failure =
            DescribeLinkFailure(exception.m_dwError, settings.port, link.port.DevicePath());
        linkError = failure.linkError;
        cause = failure.cause;
    } catch (const std::exception& exception) {
        // Memory or the like: it must not end the program from a worker.
        BREVANT_TRACE("Handle Exception, Message %s\n", exception.what());
        linkError = LinkCommunicationError;
    }

    if (linkError != LinkOk) {
        if (stopped()) {
            // The user has already ended the reading, and may be waiting for its end: no box.
            // The port is given up, as at a normal end.
            link.port.Close();
        } else {
            // The port stays as it is; the next open closes it first.
            // The cause, where one is known, on a line of its own beneath the message.
            const std::string text = LinkErrorText(linkError);
            frontEnd.ShowMessageBox(ErrorCaption, cause.empty() ? text : text + "\n" + cause);
        }
    }
    // Also after a stop request alone (the runner's own, at exit), so the word is left clean.
    // No other reading can have set the bit meanwhile: a live start waits for this one's end.
    link.BusyWord().fetch_and(~static_cast<uint32_t>(BusyLiveView));
    frontEnd.ReadingFinished(linkError, cause);
}

}  // namespace brevant
