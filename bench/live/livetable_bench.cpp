// What 100,000 data rows of 34 columns (Date, Time and 32 values, more than a day of lines at
// one a second) take in the live table, beside a QTableWidget holding the same rows as items:
// the heap they take and the time per row, each behind a table view shown on the screen.
//
// The heap is glibc's count of bytes in use, small blocks and mapped large ones together
// (mallinfo2's uordblks and hblkhd): large blocks are mapped, not taken from the heap, and the
// table's are large.
#include <QApplication>
#include <QTableView>
#include <QTableWidget>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "live/livetable.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Rows = 100000;
constexpr int DataColumns = 32;
constexpr int Columns = 2 + DataColumns;
constexpr int RowsBetweenPaints = 1000;
constexpr double RatioGoal = 0.2;

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Row i as the logger prints it, one line a second: values like "-12.345", of varying width.
void MakeRow(int i, brevant::LiveRow& row) {
    char text[32];
    const int day = 16 + i / 86400;
    const int second = i % 86400;
    std::snprintf(text, sizeof text, "%02d.12.2026", day);
    row[0] = text;
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", second / 3600, second / 60 % 60,
                  second % 60);
    row[1] = text;
    for (int c = 0; c < DataColumns; ++c) {
        const int thousandths = (i * 37 + c * 7919) % 199999 - 99999;
        std::snprintf(text, sizeof text, "%.3f", thousandths / 1000.0);
        row[2 + c] = text;
    }
}

std::vector<std::string> DataHeadings() {
    std::vector<std::string> headings;
    for (int c = 0; c < DataColumns; ++c) headings.push_back("OUT" + std::to_string(c + 1));
    return headings;
}

struct Figures {
    std::size_t heapBytes = 0;
    double microsecondsPerRow = 0;
};

// Appends every row with `append` while the view shows the table. The time counts the appends
// and what the view does at once for each (its headers, its selection); not the making of the
// rows, and not the painting, which the view does once per screen refresh however many rows came.
template <typename Append>
Figures Fill(QAbstractItemView& view, Append append) {
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    const std::size_t before = HeapInUse();
    brevant::LiveRow row(Columns);
    Clock::duration spent{};
    for (int i = 0; i < Rows; ++i) {
        MakeRow(i, row);
        const Clock::time_point start = Clock::now();
        append(row);
        spent += Clock::now() - start;
        if (i % RowsBetweenPaints == RowsBetweenPaints - 1) QApplication::processEvents();
    }
    QApplication::processEvents();
    return {HeapInUse() - before, std::chrono::duration<double, std::micro>(spent).count() / Rows};
}

double Megabytes(std::size_t bytes) {
    return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    // A display is not needed: unless told otherwise, Qt draws offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);

    Figures ours;
    std::size_t memoryBytes = 0;
    double cellNanoseconds = 0;
    {
        brevant::LiveTableModel model;
        model.SetDataColumns(DataHeadings());
        QTableView view;
        view.setModel(&model);
        ours = Fill(view, [&](const brevant::LiveRow& row) { model.AppendRow(row); });
        memoryBytes = model.MemoryBytes();
        // What the plot and the export pay to read the table back: every cell once.
        const Clock::time_point start = Clock::now();
        std::size_t bytes = 0;
        for (std::size_t row = 0; row < model.StoredRows(); ++row)
            for (std::size_t c = 0; c < Columns; ++c) bytes += model.Cell(row, c).size();
        cellNanoseconds = std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                          (static_cast<double>(Rows) * Columns);
        if (model.rowCount() != Rows || bytes == 0) {
            std::fprintf(stderr, "the live table does not hold the rows\n");
            return 2;
        }
    }

    Figures widget;
    {
        QTableWidget table(0, Columns);
        QStringList headings{QStringLiteral("Date"), QStringLiteral("Time")};
        for (const std::string& heading : DataHeadings())
            headings << QString::fromStdString(heading);
        table.setHorizontalHeaderLabels(headings);
        // The newest row on top, as the live table shows it: inserted as row 0.
        widget = Fill(table, [&](const brevant::LiveRow& row) {
            table.insertRow(0);
            for (int c = 0; c < Columns; ++c)
                table.setItem(0, c, new QTableWidgetItem(QString::fromStdString(row[c])));
        });
        if (table.rowCount() != Rows) {
            std::fprintf(stderr, "the table widget does not hold the rows\n");
            return 2;
        }
    }

    const double ratio = static_cast<double>(ours.heapBytes) / widget.heapBytes;
    std::printf("Qt platform: %s\n", std::getenv("QT_QPA_PLATFORM"));
    std::printf(
        "%d rows of %d columns (Date, Time, %d values), newest on top, in a table view "
        "shown and painted every %d rows:\n",
        Rows, Columns, DataColumns, RowsBetweenPaints);
    std::printf(
        "  LiveTableModel  heap %8.1f MB (%5.0f bytes a row), MemoryBytes %.1f MB, "
        "%6.2f us a row\n",
        Megabytes(ours.heapBytes), static_cast<double>(ours.heapBytes) / Rows,
        Megabytes(memoryBytes), ours.microsecondsPerRow);
    std::printf("  LiveTableModel  Cell(), every cell read once: %.1f ns a cell\n",
                cellNanoseconds);
    std::printf("  QTableWidget    heap %8.1f MB (%5.0f bytes a row), %6.2f us a row\n",
                Megabytes(widget.heapBytes), static_cast<double>(widget.heapBytes) / Rows,
                widget.microsecondsPerRow);
    std::printf("Memory ratio LiveTableModel / QTableWidget: %.3f (goal at most %.1f): %s\n", ratio,
                RatioGoal, ratio <= RatioGoal ? "met" : "NOT met");
    return 0;
}
