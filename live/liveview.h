// The live view, form 9: the logger's measurement lines as they arrive, the data lines as rows
// of a table whose columns follow the outputs, newest on top, and a plot of the columns the
// user ticks. Pause, the CSV export and the recording of every line serve a long field test.
// It takes part in form switching and document-wide updates like the configuration forms.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/talmarsetupdoc.h"
#include "live/livetable.h"

class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QTimer;

namespace brevant {

class CLiveFrontEnd;
class CLivePlot;

// The names of the data columns in the plot's list, one per column of LiveDataColumns: the
// output's alias (or "OUTn" without one), and for the statistics that name and "Min", "Max" or
// "Stdev", so that the many "Min" columns can be told apart.
QStringList LivePlotNames(const ConfigurationModel& model);
// The plot's scale of each data column: an output's value, minimum and maximum are one
// quantity and share its name; its standard deviation has a scale of its own.
QStringList LivePlotScales(const ConfigurationModel& model);

// What the status bar says of the live view.
struct LiveStatus {
    std::size_t lines = 0;  // received since the reading started
    std::size_t rows = 0;   // in the table
    bool reading = false;
    bool lineSeen = false;  // a line came since the reading started
    // Since the last line, or since the start while none came.
    std::chrono::steady_clock::duration quiet{};
    int measIntervalSeconds = 0;  // the outputs' measurement interval; 0 when unknown
    bool textDropped = false;     // text without a line break was dropped since the last line
};
// "Lines 120 · Rows 118 · Last line 2 s ago"; while reading and no line came for three
// measurement intervals, that and what to check instead.
QString LiveStatusText(const LiveStatus& status);

class CLiveView : public QWidget, public DocumentView {
    Q_OBJECT

public:
    static constexpr int Number = 9;
    // Control numbers.
    static constexpr int LiveTable = 1548;
    static constexpr int LastLine = 1549;
    static constexpr int StartButton = 1550;
    static constexpr int MeasureButton = 1551;
    static constexpr int StopButton = 1552;

    explicit CLiveView(CTalmarSetupDoc& document, QWidget* parent = nullptr);
    // Stops a reading of its own and waits for its end: the reading reports to this form.
    ~CLiveView() override;

    int FormNumber() const override { return Number; }
    // The last-line box to and from LiveText; the table is no data of the model.
    bool Save() override;
    void Load() override;
    // Rebuilds the columns from the outputs, which empties the table; a reading that runs is
    // stopped with "LiveView Stopped".
    void OnUpdate() override;
    // Load, then the update hook.
    void OnInitialUpdate() override;

    // Stops a reading and releases the error box it may wait on, so that the caller may join
    // it; nothing when none runs. The Stop button, the update hook and the window's end use it.
    void StopReading();

    void OnStart();
    void OnStop();

    const QString& LiveText() const { return liveText_; }
    LiveTableModel& Table() { return table_; }
    // The lines received from the reading started last, counted as they arrive (before the
    // next refresh shows them).
    std::size_t LinesReceived() const { return lines_; }
    // How often the table, the plot and the last-line box were brought up to date with what
    // arrived: at most a few times a second however fast lines come.
    std::size_t Refreshes() const { return refreshes_; }
    // The most time between two refreshes while lines arrive.
    static constexpr int RefreshIntervalMs = 250;
    CLivePlot* Plot() const { return plot_; }
    // The status bar's text for the live view; empty while it has nothing to say (the form not
    // shown and no reading).
    QString StatusText() const;

signals:
    // The status bar's text changed (once a second while the form is shown or reads).
    void StatusTextChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildForm();
    // The table's columns: Date, Time and these data columns, without rows.
    void SetColumns(const std::vector<std::string>& columns, const QStringList& plotNames,
                    const QStringList& plotScales);
    void FitColumnWidths();
    void UpdateControls();
    void UpdateStatus();
    // A refresh soon: at once when the last one is older than the interval, else when it ends.
    void ScheduleRefresh();
    // Shows the rows and the last line that arrived since the last refresh.
    void Refresh();

    // The reading's calls, on the GUI thread; session tells whose reading made them.
    void OnReadingStarted(int session, const std::vector<std::string>& columns);
    void OnLine(int session, const std::string& line,
                std::chrono::system_clock::time_point receivedAt,
                std::chrono::steady_clock::time_point at);
    void OnRow(int session, const LiveRow& row);
    void OnReadingFinished(int session, const std::string& cause);

    void OnPauseToggled(bool paused);
    void OnSaveCsv();
    void OnRecordToggled(bool on);
    void StopRecording();

    CTalmarSetupDoc& document_;
    LiveTableModel table_;
    QString liveText_;  // LiveText: what the last-line box holds

    QTableView* tableView_ = nullptr;
    QLineEdit* lastLine_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* measure_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* pause_ = nullptr;
    QPushButton* saveCsv_ = nullptr;
    QPushButton* record_ = nullptr;
    QSplitter* splitter_ = nullptr;
    CLivePlot* plot_ = nullptr;
    QTimer* statusTimer_ = nullptr;
    QTimer* refreshTimer_ = nullptr;

    // What arrived since the last refresh: rows for the table, and whether the last-line box
    // is behind liveText_.
    std::vector<LiveRow> pendingRows_;
    bool lastLineBehind_ = false;
    std::size_t refreshes_ = 0;
    std::chrono::steady_clock::time_point lastRefresh_{};

    // The reading started last; it outlives its reading (a start waits for the previous end).
    std::unique_ptr<CLiveFrontEnd> frontEnd_;
    int session_ = 0;             // the reading started last
    int tableSession_ = 0;        // the reading whose rows the table takes; 0: none
    bool reading_ = false;        // the reading started last has not been stopped nor ended
    QStringList startPlotNames_;  // of the model the reading started with
    QStringList startPlotScales_;
    int startMeasInterval_ = 0;

    std::size_t lines_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastLineAt_;
    std::chrono::steady_clock::time_point startedAt_{};
    bool textDropped_ = false;  // since the last line

    LineRecorder recorder_;
    QString csvFolder_;  // where the last CSV file or record went
};

}  // namespace brevant
