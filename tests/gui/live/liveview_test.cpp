// The live view in the main window against the logger simulator on a pseudo-terminal: lines
// and rows as they arrive, leaving the form while it reads, columns that follow the outputs,
// pause, the CSV export and the record of every line, a port another program holds, the plot,
// the status bar and the end of the program while it reads.
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QSignalSpy>
#include <QValueAxis>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QSettings>
#include <QComboBox>
#include <QTest>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/serialport.h"
#include "live/liveplot.h"
#include "live/liveview.h"
#include "tests/gui/app/apptestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/deniedport.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;
using namespace std::chrono_literals;

namespace {

// The wait for anything that depends on the simulator or the reading thread. The fixed waits of
// 3000 ms and the default of QTRY_VERIFY are kept for steps the view takes on its own.
constexpr int Timeout = 20000;  // ms; generous for sanitizer builds
// The port map with nothing mapped to the simulator. init puts the logger's entry after it, and
// cleanup sets it back alone, so no test inherits a map to a closed pseudo-terminal.
const char* const OwnPortMap = "default=off";
// The name the model's PcCom.Port gets. The map ties it to the simulator's device path, and
// AvailablePorts[250] in the test of leaving the form is the entry for this name.
const char* const LoggerPortName = "COM250";

const char* const TwoRows =
    "Logger started\r\n05.03.2024 12:00:00   1.5  20.1\r\n05.03.2024 12:00:10 1.6 20.2\r\n";

// Turns the model's std::string headings into a QStringList, so QCOMPARE can print both sides when
// they differ.
QStringList Headings(const LiveTableModel& table) {
    QStringList headings;
    for (const std::string& heading : table.Headings())
        headings.append(QString::fromStdString(heading));
    return headings;
}

// A shown cell as the view displays it; row 0 is the top row.
QString Shown(QTableView* view, int row, int column) {
    // Reads through the view's model, not LiveTableModel. Rows held back by a pause are therefore
    // not visible here, while StoredRows() counts them.
    return view->model()->index(row, column).data().toString();
}

// The texts of the list in list order. The tests use it to check the plot's column names and their
// order.
QStringList ListItems(QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items.append(list->item(i)->text());
    return items;
}

// An empty array when the file cannot be opened, so a missing file shows up as a mismatch in the
// QCOMPARE that follows.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// Each test gets a freshly started simulator and program from init(), with the live view already
// open. cleanup() ends both and wipes the settings, so no test depends on another's order.
class LiveViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Nothing of these runs reaches the user's settings.
        QVERIFY(settingsHome_.isValid());
        // This must be set before the first StartProgram, which init calls. QSettings on Linux
        // writes under this folder, and settingsHome_ keeps it alive for the whole run.
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
    }

    void init() {
        // The simulator starts first so that DevicePath() names an existing pseudo-terminal for
        // the port map built below.
        logger_.emplace();
        logger_->Start();
        const std::string map =
            std::string(OwnPortMap) + " " + LoggerPortName + "=" + logger_->DevicePath();
        // Overwrites any earlier map. It has to be set before StartProgram so the program sees
        // COM250 at the simulator's device.
        setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
        app_ = StartProgram();
        QVERIFY(app_);
        frame_ = app_->MainFrame();
        // Two outputs with an input, as a logger printing "date time value value" has.
        ConfigurationModel& model = app_->Document()->Model();
        // The logger's port and its own line speed, so that opening the port in the live view
        // talks to the simulator at a matching baud rate.
        model.PcCom.Port = LoggerPortName;
        model.PcCom.BaudRate = std::to_string(logger_->LineSpeed());
        // Only the source and the name are set here, with every flag zero. The table therefore
        // gets one column per output, after Date and Time.
        model.Outputs[0] = {"A1", 0, 0, 0, 0, "", "Temp"};
        model.Outputs[1] = {"A2", 0, 0, 0, 0, "", "Hum"};
        model.System.DataFormat = "Default";
        // The form is opened only after the model is set, so the live table is built from these
        // two outputs: Date, Time, Temp, Hum.
        ClickFormButton(*frame_, CLiveView::Number);
        view_ = dynamic_cast<CLiveView*>(frame_->Form(CLiveView::Number));
        QVERIFY(view_ != nullptr);
        QVERIFY(view_->isVisible());
    }

    // The program goes first, then the simulator. The settings are then cleared and the map reset,
    // for the next test's init().
    void cleanup() {
        app_.reset();
        logger_.reset();
        QSettings().clear();  // each test starts as a new user does
        setenv("BREVANTSETUP_PORTMAP", OwnPortMap, 1);
        // A busy flag left set here would mean the program ended with a job still marked as
        // running.
        QCOMPARE(BusyFlags.load(), 0u);
    }

    void startShowsEveryLineAndEachDataLineOnTop() {
        MessageBoxes boxes;
        QCOMPARE(Headings(view_->Table()), (QStringList{"Date", "Time", "Temp", "Hum"}));
        Click(Button(CLiveView::StartButton));
        logger_->Print(TwoRows);

        QTableView* table = Table();
        // The two data lines arrive asynchronously through the reading thread, hence QTRY with the
        // long timeout.
        QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 2, Timeout);
        QCOMPARE(Shown(table, 0, 1), QStringLiteral("12:00:10"));  // the newest on top
        QCOMPARE(Shown(table, 0, 3), QStringLiteral("20.2"));
        QCOMPARE(Shown(table, 1, 1), QStringLiteral("12:00:00"));
        QCOMPARE(Shown(table, 1, 2), QStringLiteral("1.5"));
        QVERIFY(table->showGrid());
        // Masks off the vertical bits, so only the horizontal alignment of a cell in the top row
        // is compared.
        const auto alignment = [&](int column) {
            return table->model()->index(0, column).data(Qt::TextAlignmentRole).toInt() &
                   Qt::AlignHorizontal_Mask;
        };
        // Column 1, the time, is left-aligned; column 2, a value, is right-aligned.
        QCOMPARE(alignment(1), int(Qt::AlignLeft));
        QCOMPARE(alignment(2), int(Qt::AlignRight));
        // The last line is shown without its CR LF.
        QTRY_COMPARE(LastLine()->text(), QStringLiteral("05.03.2024 12:00:10 1.6 20.2"));

        // While it reads it holds the logger: Start again does nothing, Retrieve is refused.
        QCOMPARE(app_->Document()->Runner().Busy(), uint32_t{BusyLiveView});
        QVERIFY(!Button(CLiveView::StartButton)->isEnabled());
        QVERIFY(!Button(CLiveView::MeasureButton)->isEnabled());
        // Calling OnStart directly goes around the disabled button. An unchanged busy word proves
        // that a second start is ignored and not just blocked in the UI.
        view_->OnStart();
        QCOMPARE(app_->Document()->Runner().Busy(), uint32_t{BusyLiveView});
        // Only the start is compared, because the rest of the status text is the age of the last
        // line, which changes each second.
        QTRY_VERIFY_WITH_TIMEOUT(
            StatusPane()->text().startsWith(QStringLiteral("Lines 3 \u00B7 Rows 2 \u00B7 Last "
                                                           "line ")),
            3000);

        // Stop ends the reading and leaves the table as it is.
        Click(Button(CLiveView::StopButton));
        // Busy drops at once on Stop, while Running() may stay true until the reading thread has
        // ended; hence the QTRY on the next line.
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QCOMPARE(table->model()->rowCount(), 2);
        QVERIFY(Button(CLiveView::StartButton)->isEnabled());
        QTRY_VERIFY(StatusPane()->text().endsWith(QStringLiteral("Not reading")));
        // A normal start and stop raise no message box.
        QVERIFY(boxes.Seen().empty());
    }

    void leavingTheFormWhileReadingStopsItAndNewFindsThePortFree() {
        MessageBoxes boxes;
        // Prepares the answer for the question New asks about unsaved changes, later in this test.
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        logger_->SetMeasurementInterval(20ms);  // the reading is busy when it is stopped
        Click(Button(CLiveView::StartButton));
        // No Print here: the simulator's own measurements every 20 ms fill the table while the
        // form is left.
        QTRY_VERIFY_WITH_TIMEOUT(view_->Table().StoredRows() >= 2, Timeout);
        QCOMPARE(app_->Document()->Runner().Busy(), uint32_t{BusyLiveView});

        // Opens another form while reading. The live view stops the reading itself and reports it
        // in one information box with only OK.
        ClickFormButton(*frame_, 7);
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QCOMPARE(boxes.Seen()[0].caption, QStringLiteral("Notification"));
        QCOMPARE(boxes.Seen()[0].text, QStringLiteral("LiveView Stopped"));
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Information);
        QCOMPARE(boxes.Seen()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        // Leaving the form keeps the headings but drops every stored row.
        QCOMPARE(Headings(view_->Table()), (QStringList{"Date", "Time", "Temp", "Hum"}));
        QCOMPARE(view_->Table().StoredRows(), std::size_t(0));

        // New at once: the port probe waits until the ending reading has given the port up,
        // so it finds the logger's port free; the reading's last rows are not taken.
        frame_->Command(57600)->trigger();
        // The second box is the question about unsaved changes, answered with Discard.
        QCOMPARE(boxes.Seen().size(), std::size_t(2));  // the question about the changes
        // Right after the trigger the reading has ended. New does not return while the reading
        // still holds the port.
        QVERIFY(!app_->Document()->Runner().Running());
        QCOMPARE(app_->Document()->Model().AvailablePorts[250], 1);
        QCoreApplication::sendPostedEvents();  // what the reading posted before its end
        QCOMPARE(view_->Table().StoredRows(), std::size_t(0));
        // After New only Date and Time remain, so the new document's outputs give the table no
        // value columns.
        QCOMPARE(Headings(view_->Table()), (QStringList{"Date", "Time"}));
        // The live status pane is hidden once no reading belongs to the view.
        QVERIFY(StatusPane()->isHidden());
    }

    void columnsFollowTheOutputsAtTheNextUpdate() {
        ConfigurationModel& model = app_->Document()->Model();
        // Traced from the expected headings: the flags in the second to fourth places add Min, Max
        // and Stdev columns in that order. Output 0 adds Temp, Min, Stdev. Output 1, with source
        // "0", adds nothing. Output 3 adds only its Max. Output 5, unnamed, adds an empty heading.
        model.Outputs[0] = {"A1", 1, 0, 1, 0, "", "Temp"};
        model.Outputs[1] = {"0", 0, 0, 0, 0, "", "Hum"};
        model.Outputs[3] = {"0", 0, 1, 0, 0, "", "Spare"};
        model.Outputs[5] = {"D1", 0, 0, 0, 0, "", ""};
        // Seven cells appended under the old four headings. The update below must drop this row,
        // not remap it.
        view_->Table().AppendRow({"05.03.2024", "12:00:00", "1", "2", "3", "4", "5"});
        // Nothing changes before the update.
        QCOMPARE(Headings(view_->Table()), (QStringList{"Date", "Time", "Temp", "Hum"}));

        // The update rebuilds the columns from the model and empties the stored rows.
        app_->Document()->UpdateAllViews();
        QCOMPARE(Headings(view_->Table()),
                 (QStringList{"Date", "Time", "Temp", "Min", "Stdev", "Max", ""}));
        QCOMPARE(view_->Table().StoredRows(), std::size_t(0));
        // The plot names each column after its output. An unnamed output becomes OUT plus its
        // one-based index, so the sixth gives "OUT6".
        QCOMPARE(ListItems(view_->Plot()->ColumnList()),
                 (QStringList{"Temp", "Temp Min", "Temp Stdev", "Spare Max", "OUT6"}));

        // With every output off, only Date and Time are left.
        for (auto& output : model.Outputs) output = {"0", 0, 0, 0, 0, "", ""};
        app_->Document()->UpdateAllViews();
        QCOMPARE(Headings(view_->Table()), (QStringList{"Date", "Time"}));
    }

    void pauseFreezesTableAndPlotAndResumeLosesNoRow() {
        Click(Button(CLiveView::StartButton));
        logger_->Print("05.03.2024 12:00:00 1.5 20.1\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(Table()->model()->rowCount(), 1, Timeout);
        // Column 0 is ticked by default, so its curve exists as soon as the first row has been
        // plotted.
        QLineSeries* curve = view_->Plot()->Series(0);
        QVERIFY(curve != nullptr);
        QCOMPARE(curve->count(), 1);

        QPushButton* pause = view_->findChild<QPushButton*>(QStringLiteral("PauseResume"));
        Click(pause);
        QCOMPARE(pause->text(), QStringLiteral("Resume"));
        logger_->Print("05.03.2024 12:00:10 1.6 20.2\r\n05.03.2024 12:00:20 1.7 20.3\r\n");
        // While paused the rows are still stored and the last line still follows the logger. The
        // table view and the curve stay at one row.
        QTRY_COMPARE_WITH_TIMEOUT(view_->Table().StoredRows(), std::size_t(3), Timeout);
        QTRY_COMPARE(LastLine()->text(), QStringLiteral("05.03.2024 12:00:20 1.7 20.3"));
        QCOMPARE(Table()->model()->rowCount(), 1);
        QCOMPARE(Shown(Table(), 0, 1), QStringLiteral("12:00:00"));
        QCOMPARE(curve->count(), 1);

        // Resume shows all three rows, newest on top, and puts all three points on the curve.
        // Nothing received during the pause is lost.
        Click(pause);
        QCOMPARE(pause->text(), QStringLiteral("Pause"));
        QCOMPARE(Table()->model()->rowCount(), 3);
        QCOMPARE(Shown(Table(), 0, 1), QStringLiteral("12:00:20"));
        QCOMPARE(Shown(Table(), 2, 1), QStringLiteral("12:00:00"));
        QCOMPARE(curve->count(), 3);
        QCOMPARE(curve->at(2).y(), 1.7);
    }

    void plotDrawsTheTickedColumnsAndLeavesUnreadableRowsOut() {
        LiveTableModel& table = view_->Table();
        // Rows go straight into the model, without a reading.
        table.AppendRow({"05.03.2024", "12:00:00", "1.5", "20.1"});
        table.AppendRow({"05.03.2024", "12:00:10", "n/a", "20,2"});  // one value unreadable
        table.AppendRow({"5.3.2024", "12:00:20", "1.7", "20.3"});    // no readable date
        table.AppendRow({"05.03.2024", "12:00:30", "1.8", ""});
        // The plot leaves out two rows of column 0. Row two has "n/a" and row three has a date
        // without two-digit day and month. That leaves two points, 1.5 and 1.8.
        QCOMPARE(Table()->model()->rowCount(), 4);  // the table keeps every row

        CLivePlot& plot = *view_->Plot();
        QCOMPARE(plot.TickedColumns(), std::vector<int>{0});
        QCOMPARE(plot.Series(0)->count(), 2);
        QVERIFY(plot.Series(1) == nullptr);

        // Ticking a column draws it from the table at once.
        QListWidgetItem* hum = plot.ColumnList()->item(1);
        hum->setCheckState(Qt::Checked);
        QCOMPARE(plot.TickedColumns(), (std::vector<int>{0, 1}));
        QLineSeries* curve = plot.Series(1);
        QVERIFY(curve != nullptr);
        // Column 1 also has two points: 20.1 and "20,2". Row three has no readable date and row
        // four's cell is empty.
        QCOMPARE(curve->count(), 2);
        QCOMPARE(curve->at(1).y(), 20.2);  // a decimal comma is read
        // x is in milliseconds: the ten seconds between 12:00:00 and 12:00:10 give 10000.
        QCOMPARE(qint64(curve->at(1).x() - curve->at(0).x()), qint64(10000));

        // A row far beyond the span leaves only itself on the plot.
        table.AppendRow({"06.03.2024", "12:00:00", "2.0", "21.0"});
        // The next day's row at 12:00:00 is past the span of the other rows, so only its own point
        // stays.
        QCOMPARE(plot.Series(0)->count(), 1);
        plot.SetSpan(3);  // a day: the row of the day before is back
        // With the day span, the earlier points of 1.5 and 1.8 are back beside 2.0.
        QCOMPARE(plot.Series(0)->count(), 3);

        // The ticks and the span are the user's: the next plot, of this run or the next one,
        // starts with them.
        plot.ColumnList()->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(plot.TickedColumns(), std::vector<int>{1});
        // A second plot over the same table. Setting the same names is what brings back the stored
        // ticks and span.
        CLivePlot next(table);
        QStringList names;
        for (int k = 0; k < plot.ColumnList()->count(); ++k)
            names << plot.ColumnList()->item(k)->text();
        next.SetColumnNames(names);
        QCOMPARE(next.TickedColumns(), std::vector<int>{1});
        // Index 3 of the span box is the day span set above.
        QCOMPARE(next.findChild<QComboBox*>(QStringLiteral("PlotSpan"))->currentIndex(), 3);
    }

    void aFastBurstReachesTheTableWholeInFewRefreshes() {
        // Lines as fast as the line carries them (115200 bps): each pass of the reading finds
        // many, and the view shows them a few times a second, not line by line.
        constexpr int Lines = 600;
        std::string burst;
        for (int n = 0; n < Lines; ++n) {
            char line[64];
            std::snprintf(line, sizeof line, "05.03.2024 12:%02d:%02d %d 20.%d\r\n", n / 60, n % 60,
                          n, n % 10);
            burst += line;
        }
        Click(Button(CLiveView::StartButton));
        logger_->Print("Logger started\r\n");
        // Waiting for a first line makes sure the reading is live before the spies and counters
        // are taken, so the burst alone is measured.
        QTRY_COMPARE_WITH_TIMEOUT(LastLine()->text(), QStringLiteral("Logger started"), Timeout);
        QLineSeries* curve = view_->Plot()->Series(0);
        QVERIFY(curve != nullptr);
        QSignalSpy pointAdded(curve, &QXYSeries::pointAdded);
        QSignalSpy pointsReplaced(curve, &QXYSeries::pointsReplaced);
        QSignalSpy inserted(&view_->Table(), &QAbstractItemModel::rowsInserted);
        // Counters from before the burst: the checks below use only what the burst added.
        const std::size_t refreshesBefore = view_->Refreshes();
        const std::size_t linesBefore = view_->LinesReceived();
        QElapsedTimer elapsed;
        elapsed.start();
        logger_->Print(burst);
        QTRY_COMPARE_WITH_TIMEOUT(view_->Table().StoredRows(), std::size_t(Lines), Timeout);
        const qint64 ms = elapsed.elapsed();

        // None lost, in order, the newest on top.
        QCOMPARE(Table()->model()->rowCount(), Lines);
        // The newest on top: row 0 shows value 599 and row 599 shows value 0.
        for (int row = 0; row < Lines; ++row)
            QCOMPARE(Shown(Table(), row, 2), QString::number(Lines - 1 - row));
        QCOMPARE(view_->LinesReceived() - linesBefore, std::size_t(Lines));
        QCOMPARE(LastLine()->text(), QStringLiteral("05.03.2024 12:09:59 599 20.9"));
        QCOMPARE(curve->count(), Lines);

        // One refresh per interval at most (one more for the first line), each one insertion
        // into the table and one new set of points for the curve.
        const std::size_t refreshes = view_->Refreshes() - refreshesBefore;
        // At most one refresh per refresh interval of the elapsed time, plus two for the edges. If
        // the burst took 1000 ms, 1000 / RefreshIntervalMs + 2 is the bound.
        QVERIFY2(refreshes <= std::size_t(ms / CLiveView::RefreshIntervalMs + 2),
                 qPrintable(QStringLiteral("%1 refreshes in %2 ms").arg(refreshes).arg(ms)));
        // Fewer than 60 refreshes for 600 lines: the view batches lines and does not refresh per
        // line.
        QVERIFY(refreshes < std::size_t(Lines / 10));
        // Each refresh adds its rows in a single insertion.
        QCOMPARE(std::size_t(inserted.count()), refreshes);
        // Points are never added one by one; at most one replacement of the curve's points per
        // refresh.
        QCOMPARE(pointAdded.count(), 0);
        QVERIFY(std::size_t(pointsReplaced.count()) <= refreshes);
    }

    void seriesOfVeryDifferentSizesEachGetTheirOwnScale() {
        // Pressure beside temperature, and the temperature's minimum, maximum and deviation.
        ConfigurationModel& model = app_->Document()->Model();
        model.Outputs[0] = {"A1", 0, 0, 0, 0, "", "Pressure"};
        // The three flags make this output four plot columns: Temp, Temp Min, Temp Max, Temp
        // Stdev.
        model.Outputs[1] = {"A2", 1, 1, 1, 0, "", "Temp"};
        app_->Document()->UpdateAllViews();
        CLivePlot& plot = *view_->Plot();
        QCOMPARE(ListItems(plot.ColumnList()),
                 (QStringList{"Pressure", "Temp", "Temp Min", "Temp Max", "Temp Stdev"}));
        // Column 0, Pressure, is ticked by default. This ticks the other four.
        for (int k = 1; k < 5; ++k) plot.SetTicked(k, true);

        Click(Button(CLiveView::StartButton));
        logger_->Print(
            "05.03.2024 12:00:00 1010.2 19.5 19.1 19.9 0.2\r\n"
            "05.03.2024 12:00:10 1012.8 20.5 20.0 21.0 0.3\r\n"
            "05.03.2024 12:00:20 1011.0 21.5 21.2 21.9 0.1\r\n");
        // All curves are filled from the same rows, so waiting on column 0 is enough.
        QTRY_COMPARE_WITH_TIMEOUT(plot.Series(0)->count(), 3, Timeout);

        // Each quantity on its own axis, whose range holds its curve and little else.
        const struct {
            int column;
            double low, high;  // the data
            double within;     // how far the axis may reach beyond them
        } ranges[] = {{0, 1010.2, 1012.8, 2.0}, {1, 19.1, 21.9, 2.0}, {4, 0.1, 0.3, 0.2}};
        for (const auto& r : ranges) {
            QValueAxis* axis = plot.ValueAxis(r.column);
            QVERIFY(axis != nullptr);
            QVERIFY2(axis->min() <= r.low && axis->min() >= r.low - r.within &&
                         axis->max() >= r.high && axis->max() <= r.high + r.within,
                     qPrintable(QStringLiteral("column %1: %2 to %3")
                                    .arg(r.column)
                                    .arg(axis->min())
                                    .arg(axis->max())));
            // Each scale's labels have the colour of its curve, so the reader can tell which scale
            // is whose.
            QCOMPARE(axis->labelsColor(), plot.Series(r.column)->color());
        }
        QCOMPARE(plot.ValueAxis(0)->titleText(), QStringLiteral("Pressure"));
        QCOMPARE(plot.ValueAxis(1)->titleText(), QStringLiteral("Temp"));
        QCOMPARE(plot.ValueAxis(4)->titleText(), QStringLiteral("Temp Stdev"));
        // The minimum and maximum are the temperature's: they share its scale.
        QCOMPARE(plot.ValueAxis(2), plot.ValueAxis(1));
        QCOMPARE(plot.ValueAxis(3), plot.ValueAxis(1));
        // The first two scales on either side of the curves.
        QCOMPARE(plot.ValueAxis(0)->alignment(), Qt::AlignLeft);
        QCOMPARE(plot.ValueAxis(1)->alignment(), Qt::AlignRight);
        // Three scales in all: pressure, the temperature shared by its minimum and maximum, and
        // the deviation.
        QCOMPARE(plot.Chart()->axes(Qt::Vertical).size(), 3);

        // A scale goes with its last curve.
        plot.SetTicked(4, false);
        QCOMPARE(plot.Chart()->axes(Qt::Vertical).size(), 2);
        plot.SetTicked(1, false);
        plot.SetTicked(2, false);
        QCOMPARE(plot.Chart()->axes(Qt::Vertical).size(), 2);
        plot.SetTicked(3, false);
        QCOMPARE(plot.Chart()->axes(Qt::Vertical).size(), 1);

        // A screen reader finds the plot by its name and hears the scales' extents.
        auto* area = plot.findChild<QChartView*>(QStringLiteral("Plot"));
        QVERIFY(area != nullptr);
        QVERIFY(!area->accessibleName().isEmpty());
        // The description holds each scale's name and extent; pressure's comes straight from its
        // data, 1010.2 to 1012.8.
        QVERIFY2(area->accessibleDescription().contains(QStringLiteral("Pressure from 1010.2 to "
                                                                       "1012.8")),
                 qPrintable(area->accessibleDescription()));
    }

    void plotReadsDatesTimesAndValues() {
        const struct {
            // Each case gives a date, a time and whether the plot can read them. A date must have
            // two-digit day and month and exist: 29.02.2024 does, 31.02 does not. A time must have
            // hours, minutes and seconds within range.
            const char *date, *time;
            bool read;
        } times[] = {
            {"05.03.2024", "12:00:00", true}, {"29.02.2024", "23:59:59", true},
            {"5.3.2024", "12:00:00", false},  {"31.02.2024", "12:00:00", false},
            {"05.03.2024", "", false},        {"05.03.2024", "25:00:00", false},
            {"05.03.2024", "12:00", false},
        };
        for (const auto& t : times) QCOMPARE(PlotTime(t.date, t.time).has_value(), t.read);
        // The difference is in milliseconds: ten seconds give 10000.
        QCOMPARE(*PlotTime("05.03.2024", "12:00:10") - *PlotTime("05.03.2024", "12:00:00"),
                 int64_t{10000});

        const struct {
            const char* cell;
            // An empty optional means the cell is left off the plot. Spaces around a value and a
            // decimal comma are accepted. Anything else fails: a thousands separator, a second
            // point, nan, inf, a unit or dashes.
            std::optional<double> value;
        } values[] = {
            {"1.5", 1.5}, {" -20.25 ", -20.25}, {"3", 3.0},    {"1,5", 1.5},
            {"", {}},     {"---", {}},          {"1.5.2", {}}, {"1,000.5", {}},
            {"nan", {}},  {"inf", {}},          {"12 mm", {}},
        };
        for (const auto& v : values) QCOMPARE(PlotValue(v.cell), v.value);
    }

    void statusBarTellsTheFiguresAndPointsOutAQuietLogger() {
        const struct {
            LiveStatus status;
            // Read from the cases: lines, rows, reading, whether a line came yet, seconds since
            // it, the measurement interval, and a dropped-text flag. The warning comes at three
            // intervals (45 s at 15, 200 s at 60), never at interval 0. 7500 s reads as 2 h 5 min.
            // Not reading overrides every warning.
            const char* text;
        } cases[] = {
            {{120, 118, true, true, 2s, 15}, "Lines 120 \u00B7 Rows 118 \u00B7 Last line 2 s ago"},
            {{0, 0, true, false, 5s, 15}, "Lines 0 \u00B7 Rows 0 \u00B7 No line yet"},
            {{3, 2, false, true, 500s, 15}, "Lines 3 \u00B7 Rows 2 \u00B7 Not reading"},
            {{9, 9, true, true, 44s, 15}, "Lines 9 \u00B7 Rows 9 \u00B7 Last line 44 s ago"},
            {{9, 9, true, true, 45s, 15},
             "No line for 45 s: three measurement intervals. Check the logger and its cable."},
            {{0, 0, true, false, 200s, 60},
             "No line for 3 min 20 s: three measurement intervals. Check the logger and its "
             "cable."},
            {{5, 5, true, true, 7500s, 0}, "Lines 5 \u00B7 Rows 5 \u00B7 Last line 2 h 5 min ago"},
            {{0, 0, true, false, 50s, 15, true},
             "The logger sends no line breaks: 64 KiB of text without one were dropped. Check "
             "the PC baud rate and the logger's DataFormat."},
            {{0, 0, false, false, 50s, 15, true}, "Lines 0 \u00B7 Rows 0 \u00B7 Not reading"},
        };
        for (const auto& c : cases) QCOMPARE(LiveStatusText(c.status), QString::fromUtf8(c.text));
    }

    void saveAsCsvWritesTheWholeTableOrSaysWhy() {
        MessageBoxes boxes;
        QTemporaryDir folder;
        LiveTableModel& table = view_->Table();
        // "1,5" contains the separator and must come out quoted. The second row is short and gets
        // an empty last field.
        table.AppendRow({"05.03.2024", "12:00:00", "1,5", "20.1"});
        table.AppendRow({"05.03.2024", "12:00:10", "1.6"});
        Click(view_->findChild<QPushButton*>(QStringLiteral("PauseResume")));
        // After the pause this row is only stored, yet the export writes it: the file holds every
        // stored row, not just the shown ones.
        table.AppendRow({"05.03.2024", "12:00:20", "1.7", "20.3"});  // stored, not shown

        // Typed without its extension, as users do: the dialog adds ".csv".
        const QString typed = folder.filePath(QStringLiteral("field test"));
        // AnswerFileDialog answers the dialog that the click opens with this path.
        AnswerFileDialog(typed, [&] { Click(SaveCsv()); });
        // Line ends are normalized, so only the fields and the quoting are compared.
        QCOMPARE(FileBytes(typed + QStringLiteral(".csv")).replace("\r\n", "\n"),
                 QByteArray("Date,Time,Temp,Hum\n"
                            "05.03.2024,12:00:00,\"1,5\",20.1\n"
                            "05.03.2024,12:00:10,1.6,\n"
                            "05.03.2024,12:00:20,1.7,20.3\n"));
        QVERIFY(boxes.Seen().empty());

        const QString nowhere = folder.filePath(QStringLiteral("missing/table.csv"));
        // The folder "missing" does not exist, so the save fails. One error box names the path, a
        // blank line follows, then the reason, and no file is left behind.
        AnswerFileDialog(nowhere, [&] { Click(SaveCsv()); });
        QCOMPARE(boxes.Seen().size(), std::size_t(1));
        QVERIFY(boxes.Seen()[0].text.contains(nowhere));
        QVERIFY(boxes.Seen()[0].text.contains(QStringLiteral("\n\n")));  // and the reason
        QVERIFY(!QFile::exists(nowhere));
    }

    void recordToFileKeepsEveryLineAlsoWhilePaused() {
        MessageBoxes boxes;
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("record.txt"));
        QPushButton* record = view_->findChild<QPushButton*>(QStringLiteral("RecordToFile"));
        // Choosing a file turns recording on, so the button is checked once the dialog is
        // answered.
        AnswerFileDialog(path, [&] { Click(record); });
        QVERIFY(record->isChecked());

        Click(Button(CLiveView::StartButton));
        // Paused before the lines arrive: the record must still take each one.
        Click(view_->findChild<QPushButton*>(QStringLiteral("PauseResume")));
        logger_->Print(TwoRows);
        QTRY_COMPARE_WITH_TIMEOUT(view_->Table().StoredRows(), std::size_t(2), Timeout);
        // Recording ends here, so the line "after" must not reach the file.
        Click(record);
        QVERIFY(!record->isChecked());
        logger_->Print("after\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine()->text(), QStringLiteral("after"), Timeout);

        // The three lines, each with a tab before the logger's text, and the empty piece after the
        // last newline. The middle data line is not checked.
        const QList<QByteArray> lines = FileBytes(path).split('\n');
        QCOMPARE(lines.size(), 4);  // three lines and the end of the last
        QVERIFY(lines[0].endsWith("\tLogger started"));
        QVERIFY(lines[2].endsWith("\t05.03.2024 12:00:10 1.6 20.2"));
        QVERIFY(lines[3].isEmpty());
        QVERIFY(boxes.Seen().empty());
    }

    void portHeldByAnotherProgramEndsWithPortInUse() {
        MessageBoxes boxes;
        CSerialPort otherProgram;
        // This process opens the logger's device itself first, at its line speed, so the live view
        // finds the port taken.
        otherProgram.Open(logger_->DevicePath(), static_cast<uint32_t>(logger_->LineSpeed()));
        Click(Button(CLiveView::StartButton));
        // The failure comes from the reading thread, hence the wait for the box.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
        QCOMPARE(boxes.Seen()[0].caption, QStringLiteral("Error Message"));
        QCOMPARE(boxes.Seen()[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes.Seen()[0].text, QStringLiteral("COM port used by another application"));

        // Idle again: the word is free and Start can be pressed once more.
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        // After the failure the busy word is cleared and the reading has ended, as after a normal
        // stop.
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        QTRY_VERIFY(Button(CLiveView::StartButton)->isEnabled());
        QVERIFY(!Button(CLiveView::StopButton)->isEnabled());
    }

    void aPortTheUserMayNotOpenNamesTheCureInTheStatusBar() {
        MessageBoxes boxes;
        const std::string device = logger_->DevicePath();
        // Returns the group that may open the device. An empty name would leave nothing to check,
        // so the test stops there.
        const std::string group = test::DenyDevice(device);
        QVERIFY(!group.empty());
        {
            // Only inside this scope does the test act as a user outside that group. Both waits
            // stay in it so that the open fails for lack of permission.
            const test::ActingAsUnprivileged unprivileged;
            QVERIFY(unprivileged.ok());
            Click(Button(CLiveView::StartButton));
            QTRY_COMPARE_WITH_TIMEOUT(boxes.Seen().size(), std::size_t(1), Timeout);
            QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        }
        // The box joins the baud-rate notice and the permission line with a newline. The status
        // bar below shows the permission line alone.
        QCOMPARE(boxes.Seen()[0].text,
                 QString::fromStdString(
                     "Communication Error. Check PC baud rate setting, please.\nPermission denied "
                     "on " +
                     device + ": add your user to the " + group + " group, then log in again"));
        QTRY_COMPARE_WITH_TIMEOUT(
            frame_->statusBar()->currentMessage(),
            QString::fromStdString("Permission denied on " + device + ": add your user to the " +
                                   group + " group, then log in again"),
            Timeout);
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        QTRY_VERIFY(Button(CLiveView::StartButton)->isEnabled());
    }

    void closingTheWindowWhileReadingEndsTheReading() {
        MessageBoxes boxes;
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        Click(Button(CLiveView::StartButton));
        logger_->Print("first\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine()->text(), QStringLiteral("first"), Timeout);
        // close() succeeds during a reading and ends it before returning: Running() is already
        // false on the next line.
        QVERIFY(frame_->close());
        QVERIFY(!app_->Document()->Runner().Running());
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        // The only box is the unsaved-changes question; closing raises none about the reading.
        QCOMPARE(boxes.Seen().size(), std::size_t(1));  // the changes; no question on the reading
    }

    void tabGoesAlongTheFormAndEveryControlIsNamed() {
        // The focus chain of the form's controls that Tab can reach, disabled ones included
        // (Tab passes over a widget that hands its focus on to another).
        QWidget* start = Button(CLiveView::StartButton);
        QStringList order;
        // Walks the focus chain from Start and keeps visible widgets of the form that take Tab
        // focus and hand it to no proxy. A cap of 30 ends the walk if the chain never comes back
        // to Start.
        QWidget* w = start;
        do {
            if (view_->isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
                w->focusProxy() == nullptr) {
                order.append(w->objectName());
            }
            w = w->nextInFocusChain();
        } while (w != start && order.size() < 30);
        // The numbered names are the control numbers the form gives its widgets, as Button() uses
        // them.
        QCOMPARE(order,
                 (QStringList{"1550", "1551", "1552", "PauseResume", "SaveCsv", "RecordToFile",
                              "1549", "1548", "Plot", "PlotColumns", "PlotSpan"}));
        QCOMPARE(Table()->accessibleName(), QStringLiteral("Live table"));
        QCOMPARE(LastLine()->accessibleName(), QStringLiteral("Last line"));
        QCOMPARE(Button(CLiveView::StopButton)->text(), QStringLiteral("Stop"));
        QVERIFY(!view_->Plot()->ColumnList()->accessibleName().isEmpty());
    }

    void theFocusLandsOnTheNamedPlotAndOnNothingUnnamedInsideIt() {
        QChartView* plot = view_->Plot()->View();
        // The name the accessibility interface reports, which is what a screen reader reads.
        QCOMPARE(AccessibleName(plot), QStringLiteral("Plot of the ticked columns"));
        QVERIFY(plot->focusPolicy() & Qt::TabFocus);
        // Nothing inside the plot takes the focus: a screen reader would land on a nameless
        // drawing surface.
        for (QWidget* inside : plot->findChildren<QWidget*>()) {
            QVERIFY2(inside->focusPolicy() == Qt::NoFocus,
                     qPrintable(QStringLiteral("a %1 inside the plot takes the focus")
                                    .arg(inside->metaObject()->className())));
        }
        // Tab from the table lands on the plot itself, and on to the list of columns.
        QVERIFY(frame_->isActiveWindow() || QTest::qWaitForWindowActive(frame_));
        Table()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Table(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), plot);
        QTest::keyClick(plot, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view_->Plot()->ColumnList());
        // Every control of the plot that takes the focus is named.
        for (QWidget* control : view_->Plot()->findChildren<QWidget*>()) {
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisible()) continue;
            // Combo boxes are checked by their description, other controls by their accessible
            // name.
            const QString name = qobject_cast<QComboBox*>(control) != nullptr
                                     ? control->accessibleDescription()
                                     : AccessibleName(control);
            QVERIFY2(!name.isEmpty(),
                     qPrintable(QStringLiteral("an unnamed %1 in the plot takes the focus")
                                    .arg(control->metaObject()->className())));
        }
    }

private:
    // An empty string when Qt has no accessibility interface for the widget.
    static QString AccessibleName(QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
    }
    QPushButton* Button(int number) {
        auto* button = view_->findChild<QPushButton*>(QString::number(number));
        // qFatal ends the run here, so a missing button is reported by its number instead of as a
        // null dereference later.
        if (button == nullptr) qFatal("the live view has no button %d", number);
        return button;
    }
    // May return null; Click is given whatever it finds.
    QPushButton* SaveCsv() { return view_->findChild<QPushButton*>(QStringLiteral("SaveCsv")); }
    QTableView* Table() {
        return view_->findChild<QTableView*>(QString::number(CLiveView::LiveTable));
    }
    QLineEdit* LastLine() {
        return view_->findChild<QLineEdit*>(QString::number(CLiveView::LastLine));
    }
    QLabel* StatusPane() {
        return frame_->statusBar()->findChild<QLabel*>(QStringLiteral("LiveStatus"));
    }

    // Lives for the whole run, so every test's settings stay in the same temporary folder.
    QTemporaryDir settingsHome_;
    // Optional, so init() can build a new simulator with emplace and cleanup() can end it before
    // the next one.
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
    // Both point into app_. They stay set after cleanup() resets it, until the next init() assigns
    // them again.
    CMainFrame* frame_ = nullptr;
    CLiveView* view_ = nullptr;
};

BREVANT_QTEST(LiveViewTest);
#include "liveview_test.moc"
