/*
 * The live view form lets the user start and stop a logger reading through the document and shows
 * what it sends: the last line in a read-only box, data rows in a table, and chosen columns in a
 * plot. Each start hands the document a front end whose handlers carry a session number, so calls
 * from an older reading are dropped or only partly taken. Arriving lines and rows are buffered in
 * liveText_ and pendingRows_, and a single-shot timer shows them at most every RefreshIntervalMs.
 * A one-second timer emits the status-bar text while the form is shown or reading. OnUpdate
 * rebuilds the columns from the model and stops a running reading; recording appends every line to
 * a file until stopped or a write fails.
 */
#include "live/liveview.h"

#include <QChartView>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>
#include <utility>

#include "link/operations.h"
#include "live/livefrontend.h"
#include "live/liveplot.h"
#include "ui/messagebox.h"

namespace brevant {

namespace {

// Caption and text of the box that OnUpdate shows when a configuration change stops a running live
// reading.
constexpr char NotificationCaption[] = "Notification";
constexpr char LiveViewStoppedMessage[] = "LiveView Stopped";

// "45 s", "3 min 5 s", "2 h 5 min".
QString Duration(std::chrono::steady_clock::duration duration) {
    // Negative durations become 0, and duration_cast truncates, so 59.9 s shows as "59 s". For
    // example, 3725 s is at least 3600, giving 3725 / 3600 = 1 h and 3725 % 3600 / 60 = 2 min: "1
    // h 2 min", with the seconds dropped.
    const long long seconds =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    if (seconds < 60) return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600) return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(seconds % 3600 / 60);
}

// Converts to the local 8-bit file-system encoding, so the std::string-based writers get path
// bytes the system accepts.
std::string NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A file name for today's export in folder, with the date and time so that none is overwritten.
QString SuggestedFile(const QString& folder, const QString& suffix) {
    // The name has the pattern "live-yyyyMMdd-hhmmss.<suffix>", taken to the second. An empty
    // folder gives the bare name, leaving the directory to the dialog.
    const QString name =
        QStringLiteral("live-%1.%2")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")), suffix);
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

// The object name carries the control number as text, such as "1550". Auto-default is off, so no
// button becomes the one that Enter presses.
QPushButton* Button(const QString& caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Checks the flags in the same order as LivePlotScales, so the two lists line up index by index.
// For example, OUT2 with no alias, Input "3" and Min 1 gives "OUT2" and "OUT2 Min".
QStringList LivePlotNames(const ConfigurationModel& model) {
    QStringList names;
    for (int k = 0; k < OutputChannels; ++k) {
        const OutputChannel& output = model.Outputs[k];
        const QString name = output.Alias.empty() ? QStringLiteral("OUT%1").arg(k + 1)
                                                  : QString::fromStdString(output.Alias);
        // An Input of "0" adds no value column, but the output's Min, Max and Stdev columns still
        // count when their flag is 1.
        if (output.Input != "0") names.append(name);
        if (output.Min == 1) names.append(name + QStringLiteral(" Min"));
        if (output.Max == 1) names.append(name + QStringLiteral(" Max"));
        if (output.Sdev == 1) names.append(name + QStringLiteral(" Stdev"));
    }
    return names;
}

// Must follow LivePlotNames' order exactly. For an output aliased "T" with every flag on, the
// scales are "T", "T", "T", "T Stdev": three columns on one axis and the deviation on its own.
QStringList LivePlotScales(const ConfigurationModel& model) {
    QStringList scales;
    for (int k = 0; k < OutputChannels; ++k) {
        const OutputChannel& output = model.Outputs[k];
        const QString name = output.Alias.empty() ? QStringLiteral("OUT%1").arg(k + 1)
                                                  : QString::fromStdString(output.Alias);
        if (output.Input != "0") scales.append(name);
        if (output.Min == 1) scales.append(name);
        if (output.Max == 1) scales.append(name);
        if (output.Sdev == 1) scales.append(name + QStringLiteral(" Stdev"));
    }
    return scales;
}

// The dropped-text warning wins over the silence warning, which wins over the counts. With a 10 s
// interval and 35 s of quiet, 35 >= 30 gives "No line for 35 s: ...". An interval of 0 turns the
// silence check off.
QString LiveStatusText(const LiveStatus& status) {
    if (status.reading && status.textDropped) {
        return QStringLiteral(
                   "The logger sends no line breaks: %1 KiB of text without one were "
                   "dropped. Check the PC baud rate and the logger's DataFormat.")
            .arg(LivePendingLimit / 1024);
    }
    if (status.reading && status.measIntervalSeconds > 0 &&
        status.quiet >= std::chrono::seconds(3 * status.measIntervalSeconds)) {
        return QStringLiteral(
                   "No line for %1: three measurement intervals. Check the logger and its cable.")
            .arg(Duration(status.quiet));
    }
    // Counts are cast to qulonglong because QString::arg has no overload for std::size_t on every
    // platform.
    QString text = QStringLiteral("Lines %1 \u00B7 Rows %2 \u00B7 ")
                       .arg(static_cast<qulonglong>(status.lines))
                       .arg(static_cast<qulonglong>(status.rows));
    if (!status.reading) return text + QStringLiteral("Not reading");
    if (!status.lineSeen) return text + QStringLiteral("No line yet");
    return text + QStringLiteral("Last line %1 ago").arg(Duration(status.quiet));
}

// BuildForm must come first: SetColumns and UpdateControls use the widgets and timers it creates.
// Empty data columns leave only the table's fixed columns.
CLiveView::CLiveView(CTalmarSetupDoc& document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName(QString::number(Number));
    setAccessibleName(QStringLiteral("LiveView"));
    BuildForm();
    SetColumns({}, {}, {});
    UpdateControls();
}

CLiveView::~CLiveView() {
    // The reading calls into this form: it must have ended before the form goes.
    if (frontEnd_ && !frontEnd_->Finished()) {
        StopReading();
        document_.Runner().Join();
    }
    // After this call the document no longer calls this view.
    document_.RemoveView(this);
}

void CLiveView::BuildForm() {
    start_ = Button(QStringLiteral("Start"), QString::number(StartButton), this);
    measure_ = Button(QStringLiteral("Measure"), QString::number(MeasureButton), this);
    measure_->setEnabled(false);  // the logger offers no measurement on request
    stop_ = Button(QStringLiteral("Stop"), QString::number(StopButton), this);
    pause_ = Button(QStringLiteral("Pause"), QStringLiteral("PauseResume"), this);
    pause_->setCheckable(true);
    pause_->setToolTip(
        QStringLiteral("Freeze the table and the plot; the reading goes on and "
                       "Resume shows every line received meanwhile"));
    saveCsv_ = Button(QStringLiteral("Save as CSV..."), QStringLiteral("SaveCsv"), this);
    saveCsv_->setToolTip(QStringLiteral("Write the whole table to a CSV file, oldest row first"));
    record_ = Button(QStringLiteral("Record to file"), QStringLiteral("RecordToFile"), this);
    record_->setCheckable(true);
    record_->setToolTip(
        QStringLiteral("Append every received line to a file with the PC's time "
                       "as it arrives"));
    connect(start_, &QPushButton::clicked, this, &CLiveView::OnStart);
    connect(stop_, &QPushButton::clicked, this, &CLiveView::OnStop);
    connect(pause_, &QPushButton::toggled, this, &CLiveView::OnPauseToggled);
    connect(saveCsv_, &QPushButton::clicked, this, &CLiveView::OnSaveCsv);
    connect(record_, &QPushButton::toggled, this, &CLiveView::OnRecordToggled);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addWidget(measure_);
    buttons->addWidget(stop_);
    // Gaps of three average character widths set the button groups apart.
    buttons->addSpacing(fontMetrics().averageCharWidth() * 3);
    buttons->addWidget(pause_);
    buttons->addSpacing(fontMetrics().averageCharWidth() * 3);
    buttons->addWidget(saveCsv_);
    buttons->addWidget(record_);
    buttons->addStretch(1);

    auto* lastLineLabel = new QLabel(QStringLiteral("&Last line:"), this);
    lastLine_ = new QLineEdit(this);
    lastLine_->setObjectName(QString::number(LastLine));
    lastLine_->setAccessibleName(QStringLiteral("Last line"));
    lastLine_->setReadOnly(true);  // it shows what the logger sent; nothing typed there is used
    lastLineLabel->setBuddy(lastLine_);
    auto* lastLineRow = new QHBoxLayout;
    lastLineRow->addWidget(lastLineLabel);
    lastLineRow->addWidget(lastLine_, 1);

    tableView_ = new QTableView(this);
    tableView_->setObjectName(QString::number(LiveTable));
    tableView_->setAccessibleName(QStringLiteral("Live table"));
    tableView_->setModel(&table_);
    tableView_->setShowGrid(true);
    tableView_->setWordWrap(false);
    tableView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setTabKeyNavigation(false);  // Tab goes on along the form
    tableView_->verticalHeader()->hide();
    // Rows of one height: the view does not measure a day of rows to scroll them.
    tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of the font height plus 6 px.
    tableView_->verticalHeader()->setDefaultSectionSize(tableView_->fontMetrics().height() + 6);
    tableView_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tableView_->horizontalHeader()->setHighlightSections(false);

    // The plot reads the same table_ model the table view shows.
    plot_ = new CLivePlot(table_, this);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("TableAndPlot"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(tableView_);
    splitter_->addWidget(plot_);
    // Equal stretch gives the table and the plot equal shares. Since children are not collapsible,
    // neither can be dragged to nothing.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(lastLineRow);
    layout->addWidget(splitter_, 1);

    // Along the form: the buttons, the last line, the table, then the plot and its controls.
    QWidget* chain[] = {start_,  measure_,  stop_,      pause_,        saveCsv_,
                        record_, lastLine_, tableView_, plot_->View(), plot_->ColumnList()};
    // Each setTabOrder call links one pair of neighbours, chaining all ten widgets in array order.
    for (std::size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);

    refreshTimer_ = new QTimer(this);
    // Single-shot, and ScheduleRefresh starts it only while it is idle, so at most one refresh
    // waits at a time.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setTimerType(Qt::PreciseTimer);  // never early: the interval is a promise
    connect(refreshTimer_, &QTimer::timeout, this, &CLiveView::Refresh);

    statusTimer_ = new QTimer(this);
    // Started and stopped by UpdateControls, depending on whether the form is shown or reading.
    statusTimer_->setInterval(1000);
    connect(statusTimer_, &QTimer::timeout, this, &CLiveView::UpdateStatus);
}

// Always succeeds; only the last-line text is kept, never the table.
bool CLiveView::Save() {
    Refresh();  // the box shows the last line received before its text is taken
    liveText_ = lastLine_->text();
    return true;
}

void CLiveView::Load() {
    // The box is set straight from liveText_, so it is no longer behind, and a waiting Refresh has
    // no line to redo. Cursor position 0 shows the start of a long line.
    lastLineBehind_ = false;
    lastLine_->setText(liveText_);
    lastLine_->setCursorPosition(0);
}

void CLiveView::OnUpdate() {
    const ConfigurationModel& model = document_.Model();
    SetColumns(LiveDataColumns(model), LivePlotNames(model), LivePlotScales(model));
    // Rows still on their way belong to the columns just removed.
    tableSession_ = 0;
    // Only a reading run by the live view is stopped; another busy operation of the runner is left
    // alone. The box appears before the stop.
    if (document_.Runner().Busy() == BusyLiveView) {
        ShowMessageBox(this, QMessageBox::Information, QString::fromLatin1(NotificationCaption),
                       QString::fromLatin1(LiveViewStoppedMessage), QMessageBox::Ok);
        StopReading();
    }
}

void CLiveView::OnInitialUpdate() {
    Load();
    OnUpdate();
}

void CLiveView::StopReading() {
    // The document is told to stop before the front end is released. reading_ turns false at once,
    // but a later OnReadingFinished from the same session is still accepted. frontEnd_ is kept,
    // not reset.
    document_.StopLiveReading();
    if (frontEnd_) frontEnd_->Release();
    reading_ = false;
    UpdateControls();
    UpdateStatus();
}

void CLiveView::OnStart() {
    // Any busy runner makes the click do nothing. session_ advances only when a start succeeds, so
    // a failed attempt's number is reused by the next one.
    if (document_.Runner().Busy() != 0) return;
    const int session = session_ + 1;
    LiveReadingHandlers handlers;
    // Every handler captures its session. Each On... method decides for itself how much of a stale
    // reading's call to take.
    handlers.started = [this, session](const std::vector<std::string>& columns) {
        OnReadingStarted(session, columns);
    };
    handlers.line = [this, session](const std::string& line,
                                    std::chrono::system_clock::time_point receivedAt,
                                    std::chrono::steady_clock::time_point at) {
        OnLine(session, line, receivedAt, at);
    };
    handlers.row = [this, session](const LiveRow& row) { OnRow(session, row); };
    handlers.dropped = [this, session](std::size_t) {
        // Only the current reading can raise the dropped-text warning.
        if (session != session_) return;
        textDropped_ = true;
        UpdateStatus();
    };
    handlers.messageBox = [](const QString& caption, const QString& text) {
        // No owner window, as every error box of the logger link.
        ShowMessageBox(nullptr, QMessageBox::Critical, caption, text);
    };
    handlers.finished = [this, session](int, const std::string& cause) {
        OnReadingFinished(session, cause);
    };
    // The front end owns the handlers. It stays local until the start succeeds, so a failed start
    // leaves frontEnd_ untouched.
    auto frontEnd = std::make_unique<CLiveFrontEnd>(this, std::move(handlers));

    const ConfigurationModel& model = document_.Model();
    const StartResult result = document_.StartLiveReading(*frontEnd);
    // NotStarted shows its reason in an error box; any other failed result returns without one.
    if (result.status == StartStatus::NotStarted) {
        ShowMessageBox(this, QMessageBox::Critical, QString::fromLatin1(ErrorCaption),
                       QString::fromStdString(result.reason));
        return;
    }
    if (!result) return;
    // The start waited for the previous reading's end: its front end is no longer called.
    frontEnd_ = std::move(frontEnd);
    session_ = session;
    reading_ = true;
    // Plot names, scales and interval are taken from the model as it stands at the start.
    // OnReadingStarted and the status text use these copies.
    startPlotNames_ = LivePlotNames(model);
    startPlotScales_ = LivePlotScales(model);
    startMeasInterval_ = model.System.MeasInterval;
    lines_ = 0;
    // An empty lastLineAt_ means no line yet; StatusText then measures the quiet time from
    // startedAt_.
    lastLineAt_.reset();
    textDropped_ = false;
    startedAt_ = std::chrono::steady_clock::now();
    // If the button was checked, unchecking it emits toggled, and OnPauseToggled unpauses the
    // table.
    pause_->setChecked(false);  // a new reading is watched from its first row
    UpdateControls();
    UpdateStatus();
}

void CLiveView::OnStop() {
    StopReading();
}

void CLiveView::OnReadingStarted(int session, const std::vector<std::string>& columns) {
    if (session != session_) return;
    // The table takes rows only once the reading has reported its columns. Until then
    // tableSession_ keeps its old value.
    tableSession_ = session;
    liveText_.clear();
    lastLineBehind_ = false;
    lastLine_->clear();
    QStringList names = startPlotNames_;
    QStringList scales = startPlotScales_;
    // If the reading's columns differ in count from the start-time model's names, the reading's
    // own column names are used with empty scales. For example, 3 model names against 4 reported
    // columns gives those 4 names.
    if (names.size() != static_cast<qsizetype>(columns.size())) {
        names.clear();
        scales.clear();  // each column on a scale of its own
        for (const std::string& column : columns) names.append(QString::fromStdString(column));
    }
    SetColumns(columns, names, scales);
}

void CLiveView::OnLine(int session, const std::string& line,
                       std::chrono::system_clock::time_point receivedAt,
                       std::chrono::steady_clock::time_point at) {
    // Every line goes to the record, also while paused and after the table was rebuilt.
    if (recorder_.IsOpen()) {
        // On failure, the path is read before StopRecording closes the recorder, and the box names
        // that file.
        const std::string error = recorder_.Record(line, receivedAt);
        if (!error.empty()) {
            const QString path = QFile::decodeName(QByteArray::fromStdString(recorder_.Path()));
            StopRecording();
            ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                           QStringLiteral("Recording to %1 has stopped: a line could not be "
                                          "written.\n\n%2")
                               .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
        }
    }
    // The box text follows every line, from any session. Only the current reading's lines are
    // counted, and a complete line clears the dropped-text flag.
    liveText_ = QString::fromStdString(line);
    lastLineBehind_ = true;
    if (session == session_) {
        ++lines_;
        lastLineAt_ = at;
        textDropped_ = false;
    }
    ScheduleRefresh();
}

void CLiveView::OnRow(int session, const LiveRow& row) {
    // Rows from another reading are dropped, and so are all rows after OnUpdate has set
    // tableSession_ to 0.
    if (session != tableSession_) return;
    pendingRows_.push_back(row);
    ScheduleRefresh();
}

void CLiveView::ScheduleRefresh() {
    if (refreshTimer_->isActive()) return;
    // Not at once even when due: the lines of the same batch are still being handed over, and
    // the timer runs after them.
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - lastRefresh_);
    // The delay is RefreshIntervalMs minus the time since the last refresh, never below 0. A
    // refresh 100 ms ago waits 150 ms; one 400 ms ago, or none yet (epoch), gives 0, which still
    // runs after the events already queued.
    refreshTimer_->start(static_cast<int>(
        std::max<long long>(0, RefreshIntervalMs - static_cast<long long>(since.count()))));
}

void CLiveView::Refresh() {
    // Save calls Refresh directly; stopping the timer keeps a second, empty refresh from
    // following. The early return counts only refreshes that showed something.
    refreshTimer_->stop();
    if (pendingRows_.empty() && !lastLineBehind_) return;
    if (lastLineBehind_) {
        lastLineBehind_ = false;
        lastLine_->setText(liveText_);
        lastLine_->setCursorPosition(0);
    }
    if (!pendingRows_.empty()) {
        // Rows are handed over while paused too; the table model applies the pause itself.
        table_.AppendRows(pendingRows_);
        pendingRows_.clear();
    }
    ++refreshes_;
    lastRefresh_ = std::chrono::steady_clock::now();
}

void CLiveView::OnReadingFinished(int session, const std::string& cause) {
    // A finish from an older reading must not clear reading_ for a newer one. The cause reaches
    // the status bar only when this form sits in a QMainWindow.
    if (session != session_) return;
    reading_ = false;
    UpdateControls();
    UpdateStatus();
    // The error box has said what failed; the window's status bar adds the cure.
    auto* window = qobject_cast<QMainWindow*>(this->window());
    if (!cause.empty() && window != nullptr)
        window->statusBar()->showMessage(QString::fromStdString(cause));
}

void CLiveView::SetColumns(const std::vector<std::string>& columns, const QStringList& plotNames,
                           const QStringList& plotScales) {
    pendingRows_.clear();  // they belong to the columns that go
    table_.SetDataColumns(columns);
    FitColumnWidths();
    plot_->SetColumnNames(plotNames, plotScales);
}

void CLiveView::FitColumnWidths() {
    // The narrowest widths of a classic list, widened where this font needs more.
    const QFontMetrics cells(tableView_->font());
    const QFontMetrics headings(tableView_->horizontalHeader()->font());
    constexpr int Padding = 16;
    const std::vector<std::string>& names = table_.Headings();
    QHeaderView* header = tableView_->horizontalHeader();
    // Column 0 is measured with a date sample and column 1 with a time sample; every later column
    // uses a number sample. The width is the largest of the minimum (65 px for the date, else 60),
    // the sample plus 16 and the heading plus 16.
    for (std::size_t c = 0; c < names.size(); ++c) {
        const QString sample = c == 0   ? QStringLiteral("00.00.0000")
                               : c == 1 ? QStringLiteral("00:00:00")
                                        : QStringLiteral("-0000.00");
        const int least = c == 0 ? 65 : 60;
        const int width =
            std::max({least, cells.horizontalAdvance(sample) + Padding,
                      headings.horizontalAdvance(QString::fromStdString(names[c])) + Padding});
        header->resizeSection(static_cast<int>(c), width);
    }
}

void CLiveView::OnPauseToggled(bool paused) {
    // The table model freezes; the button caption follows the state.
    table_.SetPaused(paused);
    pause_->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

void CLiveView::OnSaveCsv() {
    QFileDialog dialog(this, QStringLiteral("Save as CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("CSV files (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.selectFile(SuggestedFile(csvFolder_, QStringLiteral("csv")));
    // A cancelled dialog or an empty selection saves nothing. csvFolder_ is shared with recording,
    // so the next dialog of either kind opens in the folder last chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    csvFolder_ = QFileInfo(path).absolutePath();
    // An empty string from SaveLiveTableCsv means the file was written; any other text is shown as
    // the reason.
    const std::string error = SaveLiveTableCsv(table_, NativePath(path));
    if (!error.empty()) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("The table could not be saved to %1.\n\n%2")
                           .arg(QDir::toNativeSeparators(path), QString::fromStdString(error)));
    }
}

void CLiveView::OnRecordToggled(bool on) {
    // Unchecking always stops recording. Checking opens the dialog, and cancelling it or a failed
    // Open unchecks the button again.
    if (!on) {
        StopRecording();
        return;
    }
    QFileDialog dialog(this, QStringLiteral("Record to File"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Lines are appended to a file that exists: nothing is overwritten.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Record"));
    dialog.setNameFilter(QStringLiteral("Text files (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(SuggestedFile(csvFolder_, QStringLiteral("txt")));
    QString error;
    QString path;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path = dialog.selectedFiles().constFirst();
        csvFolder_ = QFileInfo(path).absolutePath();
        error = QString::fromStdString(recorder_.Open(NativePath(path)));
    }
    if (path.isEmpty() || !error.isEmpty()) {
        // The blocker keeps setChecked(false) from emitting toggled, which would call
        // OnRecordToggled with false and run StopRecording.
        const QSignalBlocker quiet(record_);
        record_->setChecked(false);
    }
    if (!error.isEmpty()) {
        ShowMessageBox(this, QMessageBox::Warning, QString::fromLatin1(ApplicationTitle),
                       QStringLiteral("Lines cannot be recorded to %1.\n\n%2")
                           .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    if (!path.isEmpty()) {
        // The tooltip names the open file until StopRecording restores the default text.
        record_->setToolTip(QStringLiteral("Recording every line to %1; press again to stop")
                                .arg(QDir::toNativeSeparators(path)));
    }
}

// Used by the button and by OnLine when a write fails. The default tooltip repeats the one in
// BuildForm, so the two texts must stay equal.
void CLiveView::StopRecording() {
    recorder_.Close();
    const QSignalBlocker quiet(record_);
    record_->setChecked(false);
    record_->setToolTip(
        QStringLiteral("Append every received line to a file with the PC's time "
                       "as it arrives"));
}

QString CLiveView::StatusText() const {
    // Rows include those still pending, so the count runs ahead of the table until the next
    // refresh.
    if (!isVisible() && !reading_) return {};
    LiveStatus status;
    status.lines = lines_;
    status.rows = table_.StoredRows() + pendingRows_.size();
    status.reading = reading_;
    status.lineSeen = lastLineAt_.has_value();
    status.quiet = std::chrono::steady_clock::now() - lastLineAt_.value_or(startedAt_);
    status.measIntervalSeconds = startMeasInterval_;
    status.textDropped = textDropped_;
    return LiveStatusText(status);
}

void CLiveView::UpdateControls() {
    start_->setEnabled(!reading_);
    stop_->setEnabled(reading_);
    // Calling start() only while the timer is idle keeps repeated calls from restarting the
    // one-second period.
    const bool watched = isVisible() || reading_;
    if (watched && !statusTimer_->isActive()) statusTimer_->start();
    if (!watched) statusTimer_->stop();
}

void CLiveView::UpdateStatus() {
    emit StatusTextChanged(StatusText());
}

void CLiveView::showEvent(QShowEvent* event) {
    // Visibility feeds UpdateControls' timer decision and StatusText's empty case, so both run
    // after the base handler.
    QWidget::showEvent(event);
    UpdateControls();
    UpdateStatus();
}

void CLiveView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdateControls();
    UpdateStatus();
}

}  // namespace brevant
