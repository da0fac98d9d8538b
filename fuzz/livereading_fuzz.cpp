// Feeds arbitrary bytes, cut into reads of arbitrary sizes, to the live view's line assembly and
// splits every line as the live view does, checking what must hold for any stream: lines are
// trimmed and hold no CR LF; the lines with text in them do not depend on how the stream was cut
// into reads (a line split across reads comes out once, whole); every row has the table's
// columns, and no cell holds the separator.
//
// Input: byte 0 the number of data columns (modulo 131: none up to 32 outputs with all three
// statistics), byte 1 the data format, byte 2 the largest read (3 * byte + 1, up to beyond the
// 512 that one read delivers), byte 3 the seed of the read sizes; the rest is the received stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/livereading.h"

namespace {

using namespace brevant;

constexpr const char WhiteSpace[] = " \t\r\n\v\f";

// The lines that hold more than white space, in order.
std::vector<std::string> TextLines(const std::vector<std::string>& lines) {
    std::vector<std::string> text;
    for (const std::string& line : lines) {
        if (!line.empty()) text.push_back(line);
    }
    return text;
}

std::string WithoutLeadingSpace(const std::string& text) {
    const std::size_t first = text.find_first_not_of(WhiteSpace);
    return first == std::string::npos ? std::string() : text.substr(first);
}

void CheckRow(const std::string& line, char separator, std::size_t columns) {
    const LiveRow row = SplitLiveRow(line, separator, columns);
    if (row.size() != 2 + columns) std::abort();
    std::size_t cellBytes = 0;
    for (std::size_t k = 0; k < row.size(); ++k) {
        if (row[k].find(separator) != std::string::npos) std::abort();
        if (k >= 2 && !row[k].empty() && row[k].front() == ' ') std::abort();
        cellBytes += row[k].size();
    }
    if (cellBytes > line.size() || row[0] != line.substr(0, line.find(separator))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const formats[] = {"Default", "CSV", "2", "3", "unknown"};
    if (size < 4) return 0;
    const std::size_t columns = data[0] % 131;
    const std::string format = formats[data[1] % 5];
    const std::size_t largestRead = 3 * std::size_t{data[2]} + 1;
    uint32_t state = data[3];
    const char* stream = reinterpret_cast<const char*>(data) + 4;
    const std::size_t streamSize = size - 4;

    // The reads as cut by the input, and what each one delivers: the bytes before its first
    // zero byte, at most one read's worth.
    LiveLineAssembler cut;
    std::vector<std::string> lines;
    std::string delivered;
    for (std::size_t at = 0; at < streamSize;) {
        state = state * 1103515245u + 12345u;
        const std::size_t count = std::min(1 + (state >> 16) % largestRead, streamSize - at);
        cut.Append(stream + at, count);
        const std::size_t end = std::min(count, LiveReadBytes);
        delivered.append(stream + at, std::find(stream + at, stream + at + end, '\0'));
        at += count;
        for (std::string& line : cut.TakeLines()) lines.push_back(std::move(line));
    }

    // The same bytes in reads as full as they come.
    LiveLineAssembler whole;
    std::vector<std::string> wholeLines;
    for (std::size_t at = 0; at < delivered.size(); at += LiveReadBytes) {
        whole.Append(delivered.data() + at, std::min(LiveReadBytes, delivered.size() - at));
        for (std::string& line : whole.TakeLines()) wholeLines.push_back(std::move(line));
    }
    if (TextLines(lines) != TextLines(wholeLines)) std::abort();
    if (WithoutLeadingSpace(cut.PendingText()) != WithoutLeadingSpace(whole.PendingText()))
        std::abort();

    for (const std::string& line : lines) {
        if (line.find("\r\n") != std::string::npos) std::abort();
        if (!line.empty() && (std::string(WhiteSpace).find(line.front()) != std::string::npos ||
                              std::string(WhiteSpace).find(line.back()) != std::string::npos))
            std::abort();
        const char separator = LiveSeparator(format, line);
        if (separator != ' ' && separator != ',') std::abort();
        if (format == "Default" && separator != ' ') std::abort();
        if (format == "CSV" && separator != ',') std::abort();
        if (BeginsWithDate(line)) {
            // A date is a number: its digit or sign comes first in a trimmed line.
            const char first = line.front();
            if (first != '+' && first != '-' && (first < '0' || first > '9')) std::abort();
        } else if (format != "CSV" && separator != ' ') {
            std::abort();  // only a date decides a comma
        }
        // The row split takes any line and either separator.
        CheckRow(line, separator, columns);
        CheckRow(line, separator == ' ' ? ',' : ' ', columns);
    }
    return 0;
}
