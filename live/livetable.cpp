#include "live/livetable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>

#include "base/filereplace.h"
#include "base/trace.h"

namespace brevant {

namespace {

constexpr int DateColumn = 0;
constexpr int TimeColumn = 1;
constexpr int FirstDataColumn = 2;

// New rows go into blocks of this size; a longer row gets a block of its own size. Small enough
// that a short table stays small, large enough that the block list stays short.
constexpr std::size_t BlockBytes = 64 * 1024;

std::size_t LengthBytes(std::size_t length) {
    std::size_t bytes = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++bytes;
    }
    return bytes;
}

char* WriteLength(char* out, std::size_t length) {
    while (length >= 0x80) {
        *out++ = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *out++ = static_cast<char>(length);
    return out;
}

std::size_t ReadLength(const char*& in) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) return length;
    }
}

QVariant Alignment(int column) {
    // An int, as Qt's own item classes hand the alignment over.
    const Qt::Alignment horizontal = column < FirstDataColumn ? Qt::AlignLeft : Qt::AlignRight;
    return static_cast<int>(horizontal | Qt::AlignVCenter);
}

}  // namespace

LiveTableModel::LiveTableModel(QObject* parent)
    : QAbstractTableModel(parent), headings_{"Date", "Time"} {}

LiveTableModel::~LiveTableModel() = default;

void LiveTableModel::SetDataColumns(const std::vector<std::string>& dataColumns) {
    beginResetModel();
    headings_.assign({"Date", "Time"});
    headings_.insert(headings_.end(), dataColumns.begin(), dataColumns.end());
    // A long reading's rows can take a lot of memory: it goes back, not only the rows.
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    std::vector<const char*>().swap(rowStarts_);
    blockBytes_ = 0;
    next_ = nullptr;
    room_ = 0;
    shownRows_ = 0;
    endResetModel();
}

void LiveTableModel::Clear() {
    SetDataColumns(std::vector<std::string>(headings_.begin() + FirstDataColumn, headings_.end()));
}

void LiveTableModel::AppendRow(const LiveRow& row) {
    StoreRow(row);
    ShowStoredRows();
}

void LiveTableModel::AppendRows(const std::vector<LiveRow>& rows) {
    for (const LiveRow& row : rows) StoreRow(row);
    ShowStoredRows();
}

void LiveTableModel::ShowStoredRows() {
    // The view counts only the shown rows, so rows stored before the insertion is announced
    // change nothing it sees.
    if (paused_ || shownRows_ == rowStarts_.size()) return;
    beginInsertRows(QModelIndex(), 0, static_cast<int>(rowStarts_.size() - shownRows_ - 1));
    shownRows_ = rowStarts_.size();
    endInsertRows();
}

void LiveTableModel::StoreRow(const LiveRow& row) {
    const std::size_t columns = headings_.size();
    const std::size_t given = std::min(row.size(), columns);
    std::size_t bytes = columns - given;  // a missing cell is a zero length
    for (std::size_t c = 0; c < given; ++c) bytes += LengthBytes(row[c].size()) + row[c].size();

    if (bytes > room_) {
        const std::size_t size = std::max(bytes, BlockBytes);
        blocks_.emplace_back(new char[size]);  // no need to zero what is written next
        blockBytes_ += size;
        next_ = blocks_.back().get();
        room_ = size;
    }
    rowStarts_.push_back(next_);
    char* out = next_;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string_view cell = c < given ? std::string_view(row[c]) : std::string_view();
        out = WriteLength(out, cell.size());
        if (!cell.empty()) std::memcpy(out, cell.data(), cell.size());
        out += cell.size();
    }
    next_ = out;
    room_ -= bytes;
}

void LiveTableModel::SetPaused(bool paused) {
    paused_ = paused;
    // What arrived meanwhile appears at once, newest on top, as one insertion.
    ShowStoredRows();
}

std::size_t LiveTableModel::StoredRows() const {
    return rowStarts_.size();
}

std::string_view LiveTableModel::Cell(std::size_t storedRow, std::size_t column) const {
    if (storedRow >= rowStarts_.size() || column >= headings_.size()) return {};
    const char* in = rowStarts_[storedRow];
    for (std::size_t c = 0;; ++c) {
        const std::size_t length = ReadLength(in);
        if (c == column) return std::string_view(in, length);
        in += length;
    }
}

std::size_t LiveTableModel::MemoryBytes() const {
    return blockBytes_ + blocks_.capacity() * sizeof(blocks_[0]) +
           rowStarts_.capacity() * sizeof(rowStarts_[0]);
}

int LiveTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shownRows_);
}

int LiveTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headings_.size());
}

QVariant LiveTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    if (role == Qt::TextAlignmentRole) return Alignment(index.column());
    if (role != Qt::DisplayRole) return {};
    // Row 0 is the newest shown row; rows stored while paused lie beyond it.
    const std::string_view cell = Cell(shownRows_ - 1 - static_cast<std::size_t>(index.row()),
                                       static_cast<std::size_t>(index.column()));
    return QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
}

QVariant LiveTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || static_cast<std::size_t>(section) >= headings_.size()) return {};
        if (role == Qt::TextAlignmentRole) return Alignment(section);
        if (role != Qt::DisplayRole) return {};
        return QString::fromStdString(headings_[static_cast<std::size_t>(section)]);
    }
    if (role != Qt::DisplayRole || section < 0 || static_cast<std::size_t>(section) >= shownRows_)
        return {};
    // A row's number in arrival order stays with it while newer rows push it down.
    return static_cast<qulonglong>(shownRows_ - static_cast<std::size_t>(section));
}

namespace {

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string SystemReason(int error) {
    return std::system_category().message(error);
}

// Cells as RFC 4180 quotes them: a cell holding a comma, a quote or a line break goes in
// quotes, with its quotes doubled.
void AppendCsvCell(std::string& out, std::string_view cell) {
    if (cell.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(cell);
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Lines end with CR LF, as RFC 4180 has it and as the program's setup files end theirs:
// spreadsheet programs read either ending, and plain editors on the PCs these files are
// often taken to show CR LF lines as lines.
constexpr std::string_view CsvLineEnd = "\r\n";

}  // namespace

std::string SaveLiveTableCsv(const LiveTableModel& table, const std::string& path) {
    // An exported table is an ordinary document: a new file gets the usual mode.
    FileReplacement file;
    if (std::string reason = file.Begin(path); !reason.empty()) return reason;

    // Written in pieces: a long reading's table would otherwise be held twice in memory.
    const std::vector<std::string>& headings = table.Headings();
    const std::size_t columns = headings.size();
    std::string chunk;
    chunk.reserve(128 * 1024);
    for (std::size_t c = 0; c < columns; ++c) {
        if (c > 0) chunk += ',';
        AppendCsvCell(chunk, headings[c]);
    }
    chunk += CsvLineEnd;
    for (std::size_t row = 0, rows = table.StoredRows(); row < rows; ++row) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (c > 0) chunk += ',';
            AppendCsvCell(chunk, table.Cell(row, c));
        }
        chunk += CsvLineEnd;
        if (chunk.size() >= 64 * 1024) {
            file.Write(chunk);
            chunk.clear();
        }
    }
    file.Write(chunk);
    return file.Commit();
}

LineRecorder::~LineRecorder() {
    Close();
}

std::string LineRecorder::Open(const std::string& path) {
    Close();
    // "e": the file is not handed on to programs this one starts.
    file_ = std::fopen(path.c_str(), "ae");
    if (file_ == nullptr) {
        const int error = errno;
        BREVANT_TRACE("fopen %s failed: %s\n", path.c_str(), SystemReason(error).c_str());
        return "cannot record to " + Quoted(path) + ": " + SystemReason(error);
    }
    path_ = path;
    return "";
}

std::string LineRecorder::Record(const std::string& line,
                                 std::chrono::system_clock::time_point at) {
    if (file_ == nullptr) return "no file is open for recording";
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    const auto sinceEpoch = at.time_since_epoch();
    seconds whole = duration_cast<seconds>(sinceEpoch);
    if (whole > sinceEpoch) whole -= seconds(1);  // rounds down before 1970 too
    const auto millis = duration_cast<milliseconds>(sinceEpoch - whole).count();
    const std::time_t time = static_cast<std::time_t>(whole.count());
    std::tm local{};
    localtime_r(&time, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d\t", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));

    std::string record = stamp;
    // One line of the file per received line: a lone CR or LF inside the line (only CR LF ends
    // one) would otherwise break it in two.
    for (const char c : line) record += (c == '\r' || c == '\n') ? ' ' : c;
    record += '\n';
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() ||
        std::fflush(file_) != 0) {
        const int error = errno;
        std::clearerr(file_);
        BREVANT_TRACE("recording to %s failed: %s\n", path_.c_str(), SystemReason(error).c_str());
        return "cannot record to " + Quoted(path_) + ": " + SystemReason(error);
    }
    return "";
}

void LineRecorder::Close() {
    if (file_ == nullptr) return;
    // Every line was flushed as it was recorded: nothing is left to fail here.
    std::fclose(file_);
    file_ = nullptr;
    path_.clear();
}

}  // namespace brevant
