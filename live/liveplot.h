// The plot under the live table: the data columns the user ticks, against the rows' time, over
// a chosen span that ends at the newest row. It draws the table's shown rows and nothing else,
// so it pauses, resumes and empties with the table; rows whose time or value cannot be read
// are left out of the plot, never out of the table.
//
// Each scale has a value axis of its own, in the colour of its first curve, on the left or the
// right, so that a pressure of 1010 beside a temperature of 20 does not flatten either curve.
// A scale is a quantity: an output's value with its minimum and maximum share one, its
// standard deviation has its own.
#pragma once

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QChart;
class QChartView;
class QColor;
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

    // One name per data column of the table, for the list of columns to plot, and the name of
    // each column's scale: columns with the same scale share a value axis. Without scales each
    // column has its own. With the names of before the ticks stay; otherwise only the first
    // column is ticked, so that a new reading shows a curve at once.
    void SetColumnNames(const QStringList& names, const QStringList& scales = {});
    void SetTicked(int dataColumn, bool ticked);
    std::vector<int> TickedColumns() const;
    void SetSpan(int spanIndex);  // an index into SpanMinutes

    // What the plot shows, for tests: the curve of a ticked data column, else nullptr.
    QLineSeries* Series(int dataColumn) const;
    // The plot itself, which takes the focus before the list of columns.
    QChartView* View() const { return chartView_; }
    QListWidget* ColumnList() const { return columnList_; }
    QChart* Chart() const { return chart_; }
    QDateTimeAxis* TimeAxis() const { return timeAxis_; }
    // The value axis of a ticked data column's curve, else nullptr.
    QValueAxis* ValueAxis(int dataColumn) const;

private:
    struct Curve {
        int dataColumn;
        QLineSeries* series;
        QValueAxis* axis;
    };
    struct Scale {
        QString key;
        QValueAxis* axis;
        bool left;
    };

    // Every curve drawn anew from the table's shown rows within the span.
    void Rebuild();
    // The shown rows not yet plotted added; a table that shows fewer rows than were plotted is
    // drawn anew.
    void CatchUp();
    // The scale of a data column: its name, or with no scales given, the column alone.
    QString ScaleKey(int dataColumn) const;
    // The axis of the column's scale, made when no ticked column has it yet.
    QValueAxis* AxisFor(int dataColumn, const QColor& color);
    void DropUnusedAxes();
    void UpdateAxes();
    void UpdateHint();
    void OnItemChanged(QListWidgetItem* item);
    int64_t SpanMs() const;

    const LiveTableModel& table_;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QListWidget* columnList_ = nullptr;
    QComboBox* spanList_ = nullptr;
    QStringList names_;
    QStringList scaleNames_;         // per data column; empty: each column its own scale
    std::vector<Scale> scales_;      // those of the ticked columns
    std::vector<Curve> curves_;      // in the order of the data columns
    std::size_t plottedRows_ = 0;    // the table's stored rows 0 .. plottedRows_ - 1 are plotted
    std::optional<int64_t> newest_;  // the newest plotted time
    int span_ = DefaultSpan;
    bool filling_ = false;  // the list is being filled: its changes are no user's ticks
};

}  // namespace brevant
