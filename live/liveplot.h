// The plot under the live table: the data columns the user ticks, against the rows' time, over
// a chosen span that ends at the newest row. It draws the table's shown rows and nothing else,
// so it pauses, resumes and empties with the table; rows whose time or value cannot be read
// are left out of the plot, never out of the table.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QDateTimeAxis;
class QLineSeries;
class QListWidget;
class QListWidgetItem;
class QValueAxis;

namespace brevant {

class LiveTableModel;

// A row's time on the plot, in milliseconds since the epoch: the Date cell read as
// "dd.mm.yyyy" and the Time cell as "hh:mm:ss", in the PC's time zone (the logger keeps local
// time). Nothing when either cannot be read.
std::optional<int64_t> PlotTime(std::string_view date, std::string_view time);
// A cell's value on the plot: a decimal number, with a point or, as some data formats write it,
// a comma; blanks around it allowed. Nothing for anything else.
std::optional<double> PlotValue(std::string_view cell);

class CLivePlot : public QWidget {
    Q_OBJECT

public:
    // The spans the time axis can show, in minutes; the first is the shortest.
    static constexpr int SpanMinutes[] = {10, 60, 360, 1440};
    static constexpr int DefaultSpan = 1;  // an hour

    // table must outlive the plot.
    explicit CLivePlot(const LiveTableModel& table, QWidget* parent = nullptr);

    // One name per data column of the table, for the list of columns to plot. With the names
    // of before the ticks stay; otherwise only the first column is ticked, so that a new
    // reading shows a curve at once.
    void SetColumnNames(const QStringList& names);
    void SetTicked(int dataColumn, bool ticked);
    std::vector<int> TickedColumns() const;
    void SetSpan(int spanIndex);  // an index into SpanMinutes

    // What the plot shows, for tests: the curve of a ticked data column, else nullptr.
    QLineSeries* Series(int dataColumn) const;
    QListWidget* ColumnList() const { return columnList_; }
    QChart* Chart() const { return chart_; }
    QDateTimeAxis* TimeAxis() const { return timeAxis_; }

private:
    struct Curve {
        int dataColumn;
        QLineSeries* series;
    };

    // Every curve drawn anew from the table's shown rows within the span.
    void Rebuild();
    // The shown rows not yet plotted added; a table that shows fewer rows than were plotted is
    // drawn anew.
    void CatchUp();
    void AddRow(std::size_t storedRow);
    void TrimToSpan();
    void UpdateAxes();
    void UpdateHint();
    void OnItemChanged(QListWidgetItem* item);
    int64_t SpanMs() const;

    const LiveTableModel& table_;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    QListWidget* columnList_ = nullptr;
    QComboBox* spanList_ = nullptr;
    QStringList names_;
    std::vector<Curve> curves_;      // in the order of the data columns
    std::size_t plottedRows_ = 0;    // the table's stored rows 0 .. plottedRows_ - 1 are plotted
    std::optional<int64_t> newest_;  // the newest plotted time
    int span_ = DefaultSpan;
    bool filling_ = false;  // the list is being filled: its changes are no user's ticks
};

}  // namespace brevant
