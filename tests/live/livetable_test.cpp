// The live table as its view and its exports see it: the rows read back exactly, newest on
// top; pause and resume lose no row; the CSV file is written whole or not at all; the recorder
// has every line on disk as soon as it is recorded.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "link/livereading.h"
#include "live/livetable.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/temporaryfolder.h"

using namespace brevant;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One column as the view shows it, top row first.
QStringList ShownColumn(const LiveTableModel& table, int column) {
    QStringList cells;
    for (int row = 0; row < table.rowCount(); ++row)
        cells << table.data(table.index(row, column)).toString();
    return cells;
}

LiveRow Row(const std::string& time, const std::string& value) {
    return {"05.03.2024", time, value};
}

// A table of three data columns (one an alias left empty) and three rows, the last one
// received while paused and so not shown.
void FillKnownTable(LiveTableModel& table) {
    table.SetDataColumns({"T °C", "", "Min,Max", "say \"hi\""});
    table.AppendRow({"05.03.2024", "12:00:00", "1.5", "", "-0.5", "x"});
    table.AppendRow({"05.03.2024", "12:00:01", "1,5", "a\"b", "line\nbreak"});
    table.SetPaused(true);
    table.AppendRow({"05.03.2024", "12:00:02", "3"});
}

const std::string KnownTableCsv =
    "Date,Time,T °C,,\"Min,Max\",\"say \"\"hi\"\"\"\r\n"
    "05.03.2024,12:00:00,1.5,,-0.5,x\r\n"
    "05.03.2024,12:00:01,\"1,5\",\"a\"\"b\",\"line\nbreak\",\r\n"
    "05.03.2024,12:00:02,3,,,\r\n";

// The time point of a UTC date and time, with milliseconds.
std::chrono::system_clock::time_point Utc(int year, int month, int day, int hour, int minute,
                                          int second, int millis) {
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return std::chrono::system_clock::from_time_t(timegm(&utc)) + std::chrono::milliseconds(millis);
}

}  // namespace

class LiveTableTest : public QObject {
    Q_OBJECT

private slots:
    void cellsReadBackAsReceivedNewestOnTop();
    void headingsAndAlignment();
    void pauseKeepsTheViewAndResumeShowsEveryRowInOrder();
    void aBatchOfRowsIsOneInsertionOnTop();
    void csvHoldsEveryRowOldestFirstQuoted();
    void csvReplacesTheOldFileKeepingItsMode();
    void failedCsvSaveKeepsTheOldFileAndSaysWhy();
    void recorderHasEveryStampedLineOnDiskAtOnce();
    void recorderSaysWhyItCannotOpenOrWrite();
};

void LiveTableTest::cellsReadBackAsReceivedNewestOnTop() {
    LiveTableModel table;
    table.SetDataColumns({"T", "", "Min"});

    // Through the reading, as the logger's bytes arrive: Latin-1 becomes UTF-8, a comma is a
    // value's own when blanks separate, and two blanks leave the time empty.
    LiveLineAssembler reading;
    const std::string bytes =
        "05.03.2024 12:00:00 1,5 23\260C -0.5\r\n"  // \260: the degree sign in Latin-1
        "05.03.2024  12:00:01 7\r\n";
    reading.Append(bytes.data(), bytes.size());
    for (const std::string& line : reading.TakeLines()) table.AppendRow(SplitLiveRow(line, ' ', 3));
    // Rows handed over directly: cells missing or too many, a long cell and one longer than the
    // blocks the text is kept in.
    table.AppendRow({"05.03.2024", "12:00:02"});
    table.AppendRow({"05.03.2024", "12:00:03", "a", "b", "c", "dropped"});
    table.AppendRow({"05.03.2024", "12:00:04", std::string(200, 'l'), "", std::string(70000, 'L')});
    std::vector<LiveRow> expected = {
        {"05.03.2024", "12:00:00", "1,5", "23°C", "-0.5"},
        {"05.03.2024", "", "12:00:01", "7", ""},
        {"05.03.2024", "12:00:02", "", "", ""},
        {"05.03.2024", "12:00:03", "a", "b", "c"},
        {"05.03.2024", "12:00:04", std::string(200, 'l'), "", std::string(70000, 'L')}};
    // Enough rows to fill several blocks.
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        expected.push_back({"06.03.2024", "t" + n, "v" + n, std::string(i % 150, 'x'), "-" + n});
        table.AppendRow(expected.back());
    }

    QCOMPARE(table.StoredRows(), expected.size());
    QCOMPARE(table.ShownRows(), expected.size());
    QCOMPARE(table.rowCount(), static_cast<int>(expected.size()));
    QCOMPARE(table.columnCount(), 5);
    const int shown = table.rowCount();
    for (std::size_t row = 0; row < expected.size(); ++row) {
        for (std::size_t column = 0; column < 5; ++column) {
            const std::string& cell = expected[row][column];
            QCOMPARE(std::string(table.Cell(row, column)), cell);
            // The newest row is the view's row 0.
            const QModelIndex index = table.index(shown - 1 - static_cast<int>(row), column);
            QCOMPARE(table.data(index).toString(), QString::fromStdString(cell));
        }
    }
    QCOMPARE(table.data(table.index(shown - 1, 3)).toString(), QStringLiteral("23°C"));
}

void LiveTableTest::headingsAndAlignment() {
    LiveTableModel table;
    QCOMPARE(table.Headings(), (std::vector<std::string>{"Date", "Time"}));
    table.SetDataColumns({"Temp", "", "Min"});
    table.AppendRow(Row("12:00:00", "1.5"));

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const struct {
        const char* heading;
        Qt::Alignment alignment;
    } columns[] = {{"Date", left}, {"Time", left}, {"Temp", right}, {"", right}, {"Min", right}};
    QCOMPARE(table.columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        QCOMPARE(table.headerData(c, Qt::Horizontal).toString(), QString(columns[c].heading));
        const QVariant cellAlignment = table.data(table.index(0, c), Qt::TextAlignmentRole);
        QCOMPARE(Qt::Alignment(cellAlignment.toInt()), columns[c].alignment);
        const QVariant headingAlignment =
            table.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        QCOMPARE(Qt::Alignment(headingAlignment.toInt()), columns[c].alignment);
    }
}

void LiveTableTest::pauseKeepsTheViewAndResumeShowsEveryRowInOrder() {
    LiveTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
    table.SetDataColumns({"A"});

    table.AppendRow(Row("1", "a1"));
    table.AppendRow(Row("2", "a2"));
    QCOMPARE(ShownColumn(table, 1), (QStringList{"2", "1"}));
    QCOMPARE(inserted.count(), 2);

    table.SetPaused(true);
    QVERIFY(table.Paused());
    for (const char* time : {"3", "4", "5"}) table.AppendRow(Row(time, std::string("a") + time));
    QCOMPARE(ShownColumn(table, 1), (QStringList{"2", "1"}));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(table.StoredRows(), 5u);
    QCOMPARE(table.ShownRows(), 2u);
    QCOMPARE(std::string(table.Cell(4, 2)), "a5");

    table.SetPaused(false);
    QCOMPARE(inserted.count(), 3);  // at once, as one insertion on top
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    QCOMPARE(inserted.last().at(2).toInt(), 2);
    QCOMPARE(ShownColumn(table, 1), (QStringList{"5", "4", "3", "2", "1"}));
    QCOMPARE(ShownColumn(table, 2), (QStringList{"a5", "a4", "a3", "a2", "a1"}));

    // Nothing new while paused: resuming inserts nothing.
    table.SetPaused(true);
    table.SetPaused(false);
    QCOMPARE(inserted.count(), 3);
    table.AppendRow(Row("6", "a6"));
    QCOMPARE(ShownColumn(table, 1), (QStringList{"6", "5", "4", "3", "2", "1"}));

    // Clearing while paused: the view shows the empty table until resumed.
    table.SetPaused(true);
    const int resetsBefore = reset.count();
    table.Clear();
    QCOMPARE(reset.count(), resetsBefore + 1);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.columnCount(), 3);
    table.AppendRow(Row("7", "a7"));
    QCOMPARE(table.rowCount(), 0);
    table.SetPaused(false);
    QCOMPARE(ShownColumn(table, 1), (QStringList{"7"}));

    table.SetDataColumns({"A", "B"});
    QCOMPARE(reset.count(), resetsBefore + 2);
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.StoredRows(), 0u);
    QCOMPARE(table.columnCount(), 4);
}

void LiveTableTest::aBatchOfRowsIsOneInsertionOnTop() {
    LiveTableModel table;
    QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);
    table.SetDataColumns({"A"});
    table.AppendRow(Row("1", "a1"));

    table.AppendRows({Row("2", "a2"), Row("3", "a3"), Row("4", "a4")});
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.last().at(1).toInt(), 0);
    QCOMPARE(inserted.last().at(2).toInt(), 2);
    QCOMPARE(ShownColumn(table, 2), (QStringList{"a4", "a3", "a2", "a1"}));

    table.AppendRows({});
    QCOMPARE(inserted.count(), 2);

    // While paused a batch is stored, not shown; resuming shows it with the rows after it.
    table.SetPaused(true);
    table.AppendRows({Row("5", "a5"), Row("6", "a6")});
    table.AppendRow(Row("7", "a7"));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(table.StoredRows(), 7u);
    table.SetPaused(false);
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(ShownColumn(table, 1), (QStringList{"7", "6", "5", "4", "3", "2", "1"}));
}

void LiveTableTest::csvHoldsEveryRowOldestFirstQuoted() {
    test::TemporaryFolder folder("livetable");
    LiveTableModel table;
    FillKnownTable(table);
    const fs::path path = folder.path() / "table.csv";
    const mode_t previousMask = ::umask(022);

    const std::string reason = SaveLiveTableCsv(table, path.string());

    ::umask(previousMask);
    QCOMPARE(reason, std::string());
    QCOMPARE(ReadFile(path), KnownTableCsv);
    // Not the owner-only mode of a temporary file: the umask's, as for any new file.
    struct stat info {};
    QCOMPARE(::stat(path.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0644u);
    QCOMPARE(FolderEntries(folder.path()), std::vector<std::string>{"table.csv"});
}

void LiveTableTest::csvReplacesTheOldFileKeepingItsMode() {
    test::TemporaryFolder folder("livetable");
    const fs::path path = folder.path() / "table.csv";
    WriteFile(path,
              "an older table, longer than the new one will be............................"
              "..................................................................\r\n");
    QCOMPARE(::chmod(path.c_str(), 0640), 0);
    LiveTableModel table;
    FillKnownTable(table);

    QCOMPARE(SaveLiveTableCsv(table, path.string()), std::string());

    QCOMPARE(ReadFile(path), KnownTableCsv);
    struct stat info {};
    QCOMPARE(::stat(path.c_str(), &info), 0);
    QCOMPARE(info.st_mode & 07777, 0640u);
    QCOMPARE(FolderEntries(folder.path()), std::vector<std::string>{"table.csv"});
}

void LiveTableTest::failedCsvSaveKeepsTheOldFileAndSaysWhy() {
    test::TemporaryFolder folder("livetable");
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    LiveTableModel table;
    table.SetDataColumns({"A", "B"});
    for (int i = 0; i < 100; ++i) table.AppendRow({"05.03.2024", "12:00:00", "1.25", "-7.5"});
    const std::string old = "the old table\r\n";

    // Each case prepares its folder and returns the path to save to; the save itself runs
    // inside `around`, which may change the process's limits or rights for it.
    const auto plain = [](const std::function<std::string()>& save) { return save(); };
    const struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> prepare;
        std::function<std::string(const std::function<std::string()>&)> around;
        const char* reason;
    } cases[] = {
        {"missing folder", [](const fs::path& at) { return at / "missing" / "table.csv"; }, plain,
         "No such file or directory"},
        {"a folder where the file should be",
         [&](const fs::path& at) {
             fs::create_directory(at / "table.csv");
             WriteFile(at / "table.csv" / "inside", old);
             return at / "table.csv";
         },
         plain, "Is a directory"},
        {"folder not writable",
         [&](const fs::path& at) {
             WriteFile(at / "table.csv", old);
             fs::permissions(at, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
             return at / "table.csv";
         },
         // Rights do not bind root: as root, the save runs as an ordinary user.
         [](const std::function<std::string()>& save) {
             const bool root = ::geteuid() == 0;
             if (root && ::seteuid(65534) != 0) return std::string("cannot leave root");
             std::string reason = save();
             if (root && ::seteuid(0) != 0) std::abort();
             return reason;
         },
         "Permission denied"},
        {"write failing half-way",
         [&](const fs::path& at) {
             WriteFile(at / "table.csv", old);
             return at / "table.csv";
         },
         // A file-size limit makes a write fail part way, as a full disk would.
         [](const std::function<std::string()>& save) {
             struct rlimit previous {};
             ::getrlimit(RLIMIT_FSIZE, &previous);
             const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
             struct rlimit small = previous;
             small.rlim_cur = 512;
             ::setrlimit(RLIMIT_FSIZE, &small);
             std::string reason = save();
             ::setrlimit(RLIMIT_FSIZE, &previous);
             ::signal(SIGXFSZ, oldHandler);
             return reason;
         },
         "File too large"},
    };

    for (const Case& c : cases) {
        const fs::path at = folder.path() / c.name;
        fs::create_directory(at);
        const fs::path path = c.prepare(at);
        const std::vector<std::string> before = FolderEntries(at);

        const std::string reason = c.around([&] { return SaveLiveTableCsv(table, path); });

        fs::permissions(at, fs::perms::owner_all);
        const std::string said = c.name + (": " + reason);
        QVERIFY2(reason.find(path.string()) != std::string::npos, said.c_str());
        QVERIFY2(reason.find(c.reason) != std::string::npos, said.c_str());
        // No temporary file left behind, and every file there as it was.
        QCOMPARE(FolderEntries(at), before);
        for (const auto& entry : fs::recursive_directory_iterator(at)) {
            if (entry.is_regular_file()) QCOMPARE(ReadFile(entry.path()), old);
        }
    }
}

void LiveTableTest::recorderHasEveryStampedLineOnDiskAtOnce() {
    // A zone an hour east of UTC, so the stamps show local time, not UTC.
    const QByteArray previousZone = qgetenv("TZ");
    qputenv("TZ", "CET-1");
    tzset();
    test::TemporaryFolder folder("livetable");
    const fs::path path = folder.path() / "lines.txt";
    WriteFile(path, "earlier\n");
    LineRecorder recorder;

    QCOMPARE(recorder.Open(path.string()), std::string());
    QVERIFY(recorder.IsOpen());
    QCOMPARE(recorder.Path(), path.string());
    std::string expected = "earlier\n";
    const struct {
        const char* line;
        std::chrono::system_clock::time_point at;
        const char* written;
    } records[] = {
        {"05.03.2024 12:00:00 1.5 20.1", Utc(2026, 12, 16, 15, 30, 5, 123),
         "2026-12-16 16:30:05.123\t05.03.2024 12:00:00 1.5 20.1\n"},
        {"", Utc(2026, 12, 16, 23, 0, 0, 5), "2026-12-17 00:00:00.005\t\n"},
        {"Logger ° message\nsecond part", Utc(2026, 12, 17, 0, 0, 0, 999),
         "2026-12-17 01:00:00.999\tLogger ° message second part\n"},
    };
    for (const auto& record : records) {
        QCOMPARE(recorder.Record(record.line, record.at), std::string());
        expected += record.written;
        QCOMPARE(ReadFile(path), expected);  // read while the recorder holds the file
    }

    // Opening again, the same file or after closing it, goes on at its end.
    QCOMPARE(recorder.Open(path.string()), std::string());
    QCOMPARE(recorder.Record("again", Utc(2026, 12, 17, 8, 0, 0, 0)), std::string());
    recorder.Close();
    QVERIFY(!recorder.IsOpen());
    QCOMPARE(recorder.Open(path.string()), std::string());
    QCOMPARE(recorder.Record("after close", Utc(2026, 12, 17, 8, 0, 1, 0)), std::string());
    expected += "2026-12-17 09:00:00.000\tagain\n2026-12-17 09:00:01.000\tafter close\n";
    QCOMPARE(ReadFile(path), expected);

    recorder.Close();
    if (previousZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previousZone);
    tzset();
}

void LiveTableTest::recorderSaysWhyItCannotOpenOrWrite() {
    test::TemporaryFolder folder("livetable");
    LineRecorder recorder;
    QVERIFY(!recorder.Record("no file", std::chrono::system_clock::now()).empty());

    const std::string missing = (folder.path() / "missing" / "lines.txt").string();
    const std::string reason = recorder.Open(missing);
    QVERIFY2(reason.find(missing) != std::string::npos, reason.c_str());
    QVERIFY2(reason.find("No such file or directory") != std::string::npos, reason.c_str());
    QVERIFY(!recorder.IsOpen());

    // A device that is always full: the line's write fails at once, not at some later flush.
    QCOMPARE(recorder.Open("/dev/full"), std::string());
    const std::string full = recorder.Record("a line", std::chrono::system_clock::now());
    QVERIFY2(full.find("/dev/full") != std::string::npos, full.c_str());
    QVERIFY2(full.find("No space left on device") != std::string::npos, full.c_str());
}

BREVANT_QTEST(LiveTableTest);
#include "livetable_test.moc"
