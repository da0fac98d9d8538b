// The live table: the rows of the logger's data lines, stored compactly (one block of text per
// row, not an object per cell), so a day of lines at one a second stays small and the view
// scrolls smoothly. The newest row is shown on top. The table is the source of truth for the
// view, the plot and the CSV export.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>

#include "link/livereading.h"

namespace brevant {

class LiveTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LiveTableModel(QObject* parent = nullptr);
    ~LiveTableModel() override;

    // The columns become "Date", "Time" and these data columns; every row goes.
    void SetDataColumns(const std::vector<std::string>& dataColumns);
    // Every column's heading, "Date" and "Time" first.
    const std::vector<std::string>& Headings() const { return headings_; }
    // Every row goes; the columns stay.
    void Clear();

    // Stores a row (cells as the reading gives them: Date, Time, then the data columns; missing
    // cells are empty, extra ones dropped). Unless paused, the view shows it on top at once.
    void AppendRow(const LiveRow& row);
    // Stores the rows, oldest first, and shows them on top as one insertion: a burst of lines
    // costs the view one update, not one per row.
    void AppendRows(const std::vector<LiveRow>& rows);

    // While paused the view keeps showing what it showed; rows still arrive and are stored.
    // Resuming shows every stored row at once.
    void SetPaused(bool paused);
    bool Paused() const { return paused_; }

    std::size_t StoredRows() const;  // every row received since the columns were set
    std::size_t ShownRows() const { return shownRows_; }
    // A stored row's cell, oldest row first (0 is the first row received).
    std::string_view Cell(std::size_t storedRow, std::size_t column) const;
    // The bytes the stored rows take, their bookkeeping included.
    std::size_t MemoryBytes() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display text; Date and Time left-aligned, data right-aligned.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void StoreRow(const LiveRow& row);
    // Shows every stored row not yet shown, unless paused.
    void ShowStoredRows();

    // Rows go one after the other into blocks of text that never move, so a growing table
    // neither copies what it holds nor keeps spare room the size of half of it. A row is its
    // cells in column order, each its length (7 bits a byte, low bits first: one byte for a
    // cell shorter than 128 bytes) and then its bytes.
    std::vector<std::string> headings_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockBytes_ = 0;          // every block's size, added up
    char* next_ = nullptr;                // where the next row goes in the newest block
    std::size_t room_ = 0;                // bytes left there
    std::vector<const char*> rowStarts_;  // per stored row: its first byte
    std::size_t shownRows_ = 0;
    bool paused_ = false;
};

// Writes the table as CSV: the headings, then every stored row oldest first, shown or not. A
// cell holding a comma, a quote or a line break is quoted. The file is written whole to a
// temporary file beside path and then renamed over it, so it is written whole or not at all.
// Returns "" or why it failed.
std::string SaveLiveTableCsv(const LiveTableModel& table, const std::string& path);

// Appends every received line to a file with the PC's time ("2026-12-16 16:30:05.123" and a
// tab before the line), flushed to the system line by line, so a crash of the program loses no
// line already received.
class LineRecorder {
public:
    LineRecorder() = default;
    ~LineRecorder();
    LineRecorder(const LineRecorder&) = delete;
    LineRecorder& operator=(const LineRecorder&) = delete;

    std::string Open(const std::string& path);  // appends; "" or why it failed
    std::string Record(const std::string& line, std::chrono::system_clock::time_point at);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace brevant
