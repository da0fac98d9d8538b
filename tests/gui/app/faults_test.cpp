// What goes wrong in the field, met through the desktop as a user meets it, against the logger
// simulator: a logger that falls silent after each step of a retrieval, a line that hangs up
// during a retrieval, a send and a live reading, a port that another program holds, noise and a
// reply too long for the reply buffer, a long serial-driver report, a logger that acknowledges
// no line of a send, and Exit while an operation runs. Each case ends with the program's own
// message, no busy bit left, the program still serving the user, and nothing of the user's work
// lost: the forms, the document and the setup file it came from are as they were.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apptestsupport.h"
#include "forms/formview.h"
#include "live/liveview.h"
#include "model/configtext.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/setuptext.h"
#include "tools/loggersim/loggersim.h"
#include "tools/loggersim/replies.h"

using namespace brevant;
using namespace brevant::test;

namespace {

constexpr int Timeout = 60000;  // ms; generous for sanitizer builds on a busy machine
const char* const OwnPortMap = "default=off";
const QString LoggerPortName = QStringLiteral("COM250");

// A logger that answers nothing makes the program wait out every poll of three attempts: at the
// compressed timing (reads that give up after 10 ms) a silent serial-driver query alone takes
// 17 s; reads that give up after 1 ms, waits at a fiftieth and a fifth of the long queries'
// polls keep each failure to a second or less. The polls for a short reply then last some 25 ms,
// which a busy machine can overrun, and a late answer is taken for the next command's: a logger in
// good order is not read reliably at this timing, so the cases that use it show that the program
// still serves the user by a typed value instead of a retrieval.
const LinkTiming SilentLoggerTiming{2, 10, 1, 20};
// A reply longer than the reply buffer: the polls of one attempt must outlast 20,000 bytes at
// the line's 115200 bps (1.7 s), so that the reply does overfill the buffer.
const LinkTiming LongReplyTiming{10, 10, 3};

constexpr int SerialForm = 3;
constexpr int OutputForm = 5;
constexpr int SystemForm = 7;
constexpr int ModemForm = 8;
constexpr int NameField = 1526;
constexpr int FileOpenCommand = 57601;
constexpr int AppExitCommand = 57665;

const QString ErrorCaption = QStringLiteral("Error Message");
const QString NoResponse = QStringLiteral("No Response from Datalogger");
const QString PortInUse = QStringLiteral("COM port used by another application");

// What the user typed before the fault: values that neither the setup file nor the logger
// holds, on three forms.
struct TypedValue {
    int form;
    int control;
    const char* text;
};
const TypedValue TypedValues[] = {
    {SystemForm, NameField, "Kept Station"},
    {SystemForm, 1527, "77"},               // MeasInterval
    {ModemForm, 1063, "kept.apn.example"},  // APN
    {OutputForm, 1316, "KeptAlias"},        // OUT1's alias
};

// Every box the program showed, as "caption: text".
QStringList Shown(const MessageBoxes& boxes) {
    QStringList shown;
    for (const SeenBox& box : boxes.Seen()) shown << box.caption + QStringLiteral(": ") + box.text;
    return shown;
}

QString Error(const QString& text) {
    return ErrorCaption + QStringLiteral(": ") + text;
}

// The verdict of a send with checks, in the program's own caption.
QString Verdict(const QString& text) {
    return QStringLiteral("BrevantSetup: ") + text;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where two setup texts differ first, "" where they do not: the line a failure shows.
QString FirstDifference(const std::string& actual, const std::string& expected) {
    const QStringList a = QString::fromStdString(actual).split(QStringLiteral("\r\n"));
    const QStringList e = QString::fromStdString(expected).split(QStringLiteral("\r\n"));
    for (int i = 0; i < std::max(a.size(), e.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("(none)");
        const QString right = i < e.size() ? e[i] : QStringLiteral("(none)");
        if (left != right)
            return QStringLiteral("line %1: \"%2\", expected \"%3\"").arg(i + 1).arg(left, right);
    }
    return QString();
}

// The serial-driver list as text, "Number,Kind,Name" an entry: it is no part of a setup file.
QStringList DriverList(const ConfigurationModel& model) {
    QStringList entries;
    for (const SerialDriverEntry& entry : model.SerialDriverList) {
        entries << QStringLiteral("%1,%2,%3")
                       .arg(entry.Number)
                       .arg(entry.Kind)
                       .arg(QString::fromStdString(entry.Name));
    }
    return entries;
}

bool LoggerReceived(const sim::LoggerSimulator& logger, const std::string& command) {
    const auto log = logger.CommandLog();
    return std::any_of(log.begin(), log.end(),
                       [&](const sim::LoggedCommand& c) { return c.text == command; });
}

// Another program on the logger's port: it holds the device with the same exclusive lock the
// program takes.
class PortHolder {
public:
    explicit PortHolder(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~PortHolder() { Release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    bool Holds() const { return locked_; }
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        locked_ = false;
    }

private:
    int fd_;
    bool locked_ = false;
};

// Sees the program's message boxes as they come on the screen, with no hook in between, and
// closes each with its OK button.
class ScreenBoxes {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString caption;
        QString text;
        QString details;  // the text behind Show Details, if any
        QRect frame;      // where the box lies, its frame included
        QRect screen;     // the screen's room for windows

        // All the box tells, shown or behind Show Details.
        QString WholeText() const { return details.isEmpty() ? text : details; }
    };

    ScreenBoxes() {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Look(); });
        poll_.start(10);
    }

    const std::vector<Box>& Seen() const { return seen_; }

private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        const QScreen* screen = box->screen();
        seen_.push_back({box->icon(), box->windowTitle(), box->text(), box->detailedText(),
                         box->frameGeometry(),
                         screen != nullptr ? screen->availableGeometry() : QRect()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer poll_;
    std::vector<Box> seen_;
};

// The commands of a retrieval, in the order it sends them.
const char* const RetrievalCommands[] = {
    "\r",         "Exit\r",     "Service\r",  "?\r",        "SerialDriver?\r", "Config1?\r",
    "Config2?\r", "Config3?\r", "Config4?\r", "Config5?\r", "EarlyWarning?\r", "Modem?\r",
    "System?\r",  "Exit\r"};
constexpr int RetrievalCommandCount = sizeof RetrievalCommands / sizeof *RetrievalCommands;

QByteArray Printable(const char* command) {
    QByteArray text(command);
    text.replace('\r', "\\r");
    return text;
}

// How the user starts what meets the fault: a button of the System form, the Logger menu, or
// Start on the live view.
enum class Action { Retrieve, Send, MenuRetrieve, MenuSend, LiveView };

}  // namespace

Q_DECLARE_METATYPE(Action)

class FaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Nothing of these runs reaches the user's settings or data folder.
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toLocal8Bit());
        // The logger is reached by a link that stays the same when the simulator starts again
        // after a hang-up has taken its device away.
        linkPath_ = home_.filePath(QStringLiteral("logger")).toStdString();
        setupPath_ = home_.filePath(QStringLiteral("station.txt"));
        // A setup file the program wrote, with a station that is not the logger's.
        ConfigurationModel station = sim::DefaultConfiguration();
        station.System.Name = "Station From File";
        StringSink text;
        WriteConfigurationText(station, text);
        setupBytes_ = QByteArray::fromStdString(text.bytes);
        QFile file(setupPath_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(setupBytes_), qint64(setupBytes_.size()));
    }

    void init() {
        logger_.emplace();
        logger_->Start(linkPath_);
        const std::string map = std::string(OwnPortMap) + " COM250=" + linkPath_;
        setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
    }

    void cleanup() {
        app_.reset();
        logger_.reset();
        // The send settings back to what a new user has.
        QSettings(CTalmarSetupApp::OrganizationName, CTalmarSetupApp::ApplicationName)
            .remove(QStringLiteral("Logger"));
        setenv("BREVANTSETUP_PORTMAP", OwnPortMap, 1);
        QCOMPARE(BusyFlags.load(), 0u);
        QCOMPARE(FileBytes(setupPath_), setupBytes_);
    }

    // ---- A logger that falls silent -------------------------------------------------------

    void retrievalFromALoggerThatFallsSilentAtEachStep() {
        // One session, as a technician retries: each failure must leave the next retrieval, the
        // forms and the document as they were.
        MessageBoxes boxes;
        CMainFrame& frame = Start(SilentLoggerTiming);
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;

        std::vector<std::pair<QByteArray, sim::FaultOptions>> steps;
        // The logger answers the first n commands and then nothing. The wake-up and the Exit
        // wait for no reply, so a logger that stops before "Service" fails there.
        for (int n = 0; n < RetrievalCommandCount - 1; ++n) {
            sim::FaultOptions faults;
            faults.stopAfterCommands = n;
            steps.emplace_back("silent from " + Printable(RetrievalCommands[n]), faults);
        }
        // Part of a reply, without its OK, then nothing: the part must not reach the forms.
        for (const char* command : {"SerialDriver?\r", "Config3?\r", "System?\r"}) {
            sim::FaultOptions faults;
            faults.silentFrom = command;
            steps.emplace_back("part of the reply to " + Printable(command), faults);
        }
        for (const auto& [step, faults] : steps) {
            qInfo("%s", step.data());
            logger_->SetFaults(faults);
            Press(frame, Action::Retrieve);
            WaitForTheEnd();
            QVERIFY2(Shown(boxes) == QStringList{NoResponseBox()},
                     qPrintable(QString::fromLatin1(step) + QStringLiteral(": ") +
                                Shown(boxes).join(QStringLiteral(" | "))));
            ExpectNothingLost(frame);
            if (QTest::currentTestFailed()) return;
            boxes.Clear();
        }
        ExpectStillTakingInput(frame);
        QCOMPARE(Shown(boxes), QStringList());
    }

    void retrievalFromALoggerThatFallsSilentOnlyBeforeTheLastExit() {
        // Everything that counts has come: the last Exit waits for no reply.
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;
        sim::FaultOptions faults;
        faults.stopAfterCommands = RetrievalCommandCount - 1;
        logger_->SetFaults(faults);
        Press(frame, Action::Retrieve);
        WaitForTheEnd();
        QCOMPARE(Shown(boxes), QStringList());
        QCOMPARE(FirstDifference(SetupText(app_->Document()->Model()),
                                 SetupText(logger_->Configuration())),
                 QString());
        QCOMPARE(TextOf(Control(frame, SystemForm, NameField)),
                 QString::fromStdString(logger_->Configuration().System.Name));
        ExpectResponsive(frame, boxes);
    }

    // ---- A line that hangs up ------------------------------------------------------------

    void hangUpDuringAnOperation_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("hangUpDuring");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Retrieve button")
            << Action::Retrieve << QStringLiteral("Config2?\r") << QStringList{HangUpBox()};
        // The send first reads the logger's configuration for its backup; the line goes while
        // the upload sends the typed name. The verdict repeats what failed.
        QTest::newRow("Logger menu Send")
            << Action::MenuSend << QStringLiteral("Name Kept Station\r")
            << QStringList{HangUpBox(), Verdict(QString::fromLatin1(PortNotFoundMessage))};
    }

    void hangUpDuringAnOperation() {
        QFETCH(Action, action);
        QFETCH(QString, hangUpDuring);
        QFETCH(QStringList, shown);
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;

        sim::FaultOptions faults;
        faults.hangUpDuring = hangUpDuring.toStdString();
        logger_->SetFaults(faults);
        Press(frame, action);
        WaitForTheEnd();
        QVERIFY(LoggerReceived(*logger_, hangUpDuring.toStdString()));
        QCOMPARE(Shown(boxes), shown);
        ExpectNothingLost(frame);
        if (QTest::currentTestFailed()) return;
        boxes.Clear();
        ExpectResponsive(frame, boxes);
    }

    void hangUpDuringALiveReading() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;
        CLiveView& live = LiveView(frame);

        ClickFormButton(frame, CLiveView::Number);
        Click(LiveButton(live, CLiveView::StartButton));
        logger_->Print("Logger started\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(live)->text(), QStringLiteral("Logger started"),
                                  Timeout);
        QCOMPARE(app_->Document()->Runner().Busy(), uint32_t{BusyLiveView});
        logger_->HangUp();
        WaitForTheEnd();
        QCOMPARE(Shown(boxes), QStringList{HangUpBox()});
        QTRY_VERIFY(LiveButton(live, CLiveView::StartButton)->isEnabled());
        QVERIFY(!LiveButton(live, CLiveView::StopButton)->isEnabled());

        // The logger back on the line: Start reads again, Stop ends it.
        boxes.Clear();
        RestartLogger();
        Click(LiveButton(live, CLiveView::StartButton));
        logger_->Print("Logger back\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(LastLine(live)->text(), QStringLiteral("Logger back"), Timeout);
        Click(LiveButton(live, CLiveView::StopButton));
        WaitForTheEnd();
        QCOMPARE(Shown(boxes), QStringList());
        ExpectNothingLost(frame);
        if (QTest::currentTestFailed()) return;
        ExpectResponsive(frame, boxes);
    }

    // ---- A port that another program holds ------------------------------------------------

    void portHeldByAnotherProgram_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("Logger menu Retrieve")
            << Action::MenuRetrieve << QStringList{Error(PortInUse)};
        // The send cannot read the logger's configuration for its backup, so it sends nothing.
        QTest::newRow("Send button")
            << Action::Send
            << QStringList{Error(PortInUse),
                           Verdict(QStringLiteral("Nothing was sent: the logger's configuration "
                                                  "could not be read first (COM port used by "
                                                  "another application)."))};
        QTest::newRow("live view Start") << Action::LiveView << QStringList{Error(PortInUse)};
    }

    void portHeldByAnotherProgram() {
        QFETCH(Action, action);
        QFETCH(QStringList, shown);
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;

        PortHolder otherProgram(linkPath_);
        QVERIFY(otherProgram.Holds());
        Press(frame, action);
        WaitForTheEnd();
        QCOMPARE(Shown(boxes), shown);
        QVERIFY(logger_->CommandLog().empty());
        ExpectNothingLost(frame);
        if (QTest::currentTestFailed()) return;

        otherProgram.Release();
        boxes.Clear();
        ExpectResponsive(frame, boxes);
    }

    // ---- Replies the reply buffer cannot take whole ---------------------------------------

    void noiseAndAReplyTooLongForTheBuffer_data() {
        QTest::addColumn<bool>("noise");
        QTest::addColumn<int>("driverLines");
        // Control and 8-bit bytes never reach the reply: the retrieval reads the logger whole.
        QTest::newRow("noise") << true << -1;
        // The closing OK lies beyond the 10,000 bytes the reply buffer keeps: no attempt finds
        // it, and the buffer is filled to its end and no further.
        int lines = 300;
        while (sim::replies::Reply(sim::replies::DriverReportLines(lines)).size() < 20000) ++lines;
        QTest::newRow("serial-driver report of 20,000 bytes") << false << lines;
    }

    void noiseAndAReplyTooLongForTheBuffer() {
        QFETCH(bool, noise);
        QFETCH(int, driverLines);
        const bool tooLong = driverLines > 0;
        MessageBoxes boxes;
        CMainFrame& frame = Start(tooLong ? LongReplyTiming : LinkTiming::Compressed());
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;

        sim::FaultOptions faults;
        faults.noise = noise;
        faults.driverLines = driverLines;
        logger_->SetFaults(faults);
        const uint64_t sentBefore = logger_->BytesSent();
        Press(frame, Action::Retrieve);
        WaitForTheEnd();
        if (tooLong) {
            QCOMPARE(Shown(boxes), QStringList{NoResponseBox()});
            // Three attempts, each answered with the whole report.
            QVERIFY(logger_->BytesSent() - sentBefore > 3 * 20000);
            ExpectNothingLost(frame);
            if (QTest::currentTestFailed()) return;
            ExpectStillTakingInput(frame);
        } else {
            QCOMPARE(Shown(boxes), QStringList());
            QCOMPARE(FirstDifference(SetupText(app_->Document()->Model()),
                                     SetupText(logger_->Configuration())),
                     QString());
            QCOMPARE(TextOf(Control(frame, SystemForm, NameField)),
                     QString::fromStdString(logger_->Configuration().System.Name));
            ExpectResponsive(frame, boxes);
        }
    }

    // ---- A long serial-driver report ------------------------------------------------------

    void threeHundredDriverLines() {
        MessageBoxes boxes;
        CMainFrame& frame = Start();
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;

        constexpr int Lines = 300;
        sim::FaultOptions faults;
        faults.driverLines = Lines;
        logger_->SetFaults(faults);
        Press(frame, Action::Retrieve);
        WaitForTheEnd();
        // The report fits the reply buffer: the retrieval reads the logger whole.
        QCOMPARE(Shown(boxes), QStringList());
        QCOMPARE(FirstDifference(SetupText(app_->Document()->Model()),
                                 SetupText(logger_->Configuration())),
                 QString());

        // The list keeps 256 entries: the report's column line and its first 255 drivers and
        // values; the forms offer the drivers of entries 1 to 254, each once, with NONE.
        const auto& list = app_->Document()->Model().SerialDriverList;
        QCOMPARE(list[255].Number, 255);
        const std::vector<std::string> report = sim::replies::DriverReportLines(Lines);
        QStringList offered;
        for (int entry = 1; entry <= 254; ++entry) {
            const QStringList fields =
                QString::fromStdString(report[1 + entry]).split(QLatin1Char(','));
            QCOMPARE(fields.size(), 3);
            if (fields[1] == QLatin1String("1")) offered << fields[2];
        }
        QVERIFY(offered.contains(QStringLiteral("GENERIC_250")));

        ClickFormButton(frame, SerialForm);
        const int driverFields[] = {1009, 1016, 1023, 1030, 1037, 1044, 1051, 1057};
        QStringList first;
        for (int input = 0; input < SerialChannels; ++input) {
            auto* driver =
                qobject_cast<QComboBox*>(Control(frame, SerialForm, driverFields[input]));
            QVERIFY(driver != nullptr);
            QStringList items;
            for (int i = 0; i < driver->count(); ++i) items << driver->itemText(i);
            if (first.isEmpty()) first = items;
            QCOMPARE(items, first);
            // Each shows the driver the logger has for its input.
            QCOMPARE(driver->currentText(),
                     QString::fromStdString(logger_->Configuration().Serial[input].Driver));
        }
        QVERIFY(first.contains(QStringLiteral("NONE")));
        for (const QString& driver : offered) {
            QVERIFY2(std::any_of(first.begin(), first.end(),
                                 [&](const QString& item) {
                                     return item.startsWith(driver, Qt::CaseInsensitive);
                                 }),
                     qPrintable(driver));
        }
        for (const char* beyond : {"GENERIC_255", "GENERIC_260", "GENERIC_300"})
            QVERIFY2(!first.contains(QLatin1String(beyond)), beyond);
        QVERIFY(std::is_sorted(first.begin(), first.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }));
        ExpectResponsive(frame, boxes);
    }

    // ---- A logger that acknowledges no line -----------------------------------------------

    void loggerThatAcknowledgesNothingDuringSend() {
        // The boxes as the program really shows them: how long a list looks is the point here.
        ScreenBoxes boxes;
        // Send's question is not what this test looks at.
        QSettings(CTalmarSetupApp::OrganizationName, CTalmarSetupApp::ApplicationName)
            .setValue(CLoggerCommands::AskBeforeSendKey, false);
        CMainFrame& frame = Start(SilentLoggerTiming);
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;
        // The plain upload: a backup or a read-back would read the logger at a timing too quick
        // for it (see SilentLoggerTiming).
        for (int setting : {BackupBeforeSendCommand, VerifyAfterSendCommand}) {
            QAction* action = frame.Command(setting);
            QVERIFY(action->isChecked());
            action->trigger();
            QVERIFY(!action->isChecked());
        }

        // It takes service mode, but no configuration line, clock line or store command.
        sim::FaultOptions faults;
        faults.neverAcknowledge = {
            // The system and modem lines,
            "EWS ", "Name ", "MeasInterval ", "MeasDelay ", "RepInterval ", "LogInterval ",
            "Serial1 ", "Serial2 ", "DataFormat ", "RS485", "ModemInterval ", "ModemOnTime ",
            "ModemOnDuration ", "ModemPIN ", "ModemNumber ", "APN ", "IP ", "EmailFrom ",
            "EmailTo ", "UserName", "Password ", "TimeServer ", "TimeZone ", "Ftp ", "IPConnect ",
            "IPConfig ", "PasswordConfig ", "PasswordApn ", "SmsCenter ", "SmsNumber ",
            // the channel lines,
            "a ", "d ", "i ", "s ", "o ", "e ", "p ",
            // the clock and the store command.
            "Date ", "Time ", "SaveConfig"};
        logger_->SetFaults(faults);
        Press(frame, Action::Send);
        WaitForTheEnd();

        // The list, then the verdict that counts it.
        QTRY_COMPARE(boxes.Seen().size(), std::size_t(2));
        const ScreenBoxes::Box& list = boxes.Seen()[0];
        QCOMPARE(list.caption, QStringLiteral("Commands with no response"));
        QCOMPARE(list.icon, QMessageBox::Critical);
        const QStringList listed = list.WholeText().split(QLatin1Char('\n'));
        // 150 configuration lines, the second "EWS 0", the first SMS number (which ends its
        // block), the closing EWS line and the second store command: the first store command's
        // answer is not looked at.
        QCOMPARE(listed.size(), 154);
        QCOMPARE(listed.first(), QStringLiteral("EWS 0"));
        QVERIFY(listed.contains(QStringLiteral("Name Kept Station")));
        QVERIFY(listed.contains(QStringLiteral("MeasInterval 77")));
        QCOMPARE(listed.filter(QRegularExpression(QStringLiteral("^SmsNumber "))).size(), 1);
        QCOMPARE(listed.filter(QRegularExpression(QStringLiteral("^SmsNumber 1 "))).size(), 1);
        QCOMPARE(listed.filter(QRegularExpression(QStringLiteral("^EWS [01]$"))).size(), 3);
        QCOMPARE(listed.last(), QStringLiteral("SaveConfig"));
        for (const QString& line : listed) QVERIFY2(!line.trimmed().isEmpty(), "an empty line");
        const ScreenBoxes::Box& verdict = boxes.Seen()[1];
        QCOMPARE(verdict.caption, QStringLiteral("BrevantSetup"));
        QCOMPARE(verdict.icon, QMessageBox::Warning);
        QCOMPARE(verdict.text, QStringLiteral("The logger did not acknowledge 154 commands (listed "
                                              "in \"Commands with no response\"): it may not "
                                              "hold those settings.\n\nSent 150 lines; not "
                                              "read back."));
        QCOMPARE(logger_->Configuration().System.Name, sim::BuiltInConfiguration().System.Name);
        ExpectNothingLost(frame);
        if (QTest::currentTestFailed()) return;
        ExpectStillTakingInput(frame);
        QCOMPARE(boxes.Seen().size(), std::size_t(2));

        // Each box fits on the screen, its OK button included.
        for (const ScreenBoxes::Box& box : boxes.Seen()) {
            QVERIFY2(box.screen.contains(box.frame),
                     qPrintable(QStringLiteral("\"%1\" is %2 by %3 pixels on a screen of %4 by %5")
                                    .arg(box.caption)
                                    .arg(box.frame.width())
                                    .arg(box.frame.height())
                                    .arg(box.screen.width())
                                    .arg(box.screen.height())));
        }
    }

    // ---- Exit while an operation runs -----------------------------------------------------

    void exitWhileAnOperationRuns_data() {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("question");
        QTest::newRow("retrieval")
            << Action::Retrieve
            << QStringLiteral(
                   "A retrieval of the logger's configuration is running.\n\nStop it "
                   "and exit?");
        QTest::newRow("send") << Action::Send
                              << QStringLiteral(
                                     "An upload to the logger is running. If it is stopped now, "
                                     "the logger may keep part of the new configuration, which "
                                     "it has not saved.\n\nStop the upload and exit?");
    }

    void exitWhileAnOperationRuns() {
        QFETCH(Action, action);
        QFETCH(QString, question);
        MessageBoxes boxes;
        boxes.Answer(QStringLiteral("Stop"), QMessageBox::Yes);
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        CMainFrame& frame = Start();
        PrepareDocument(frame);
        if (QTest::currentTestFailed()) return;

        // A slow line: every reply takes seconds.
        sim::FaultOptions slow;
        slow.slowBaud = 1200;
        logger_->SetFaults(slow);
        Press(frame, action);
        QTRY_VERIFY_WITH_TIMEOUT(LoggerReceived(*logger_, "Service\r"), Timeout);
        QVERIFY(app_->Document()->Runner().Running());

        frame.Command(AppExitCommand)->trigger();
        QVERIFY(!frame.isVisible());
        // The worker has been stopped and joined before the window went.
        QVERIFY(!app_->Document()->Runner().Running());
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
        QCOMPARE(Shown(boxes),
                 (QStringList{QStringLiteral("BrevantSetup: ") + question,
                              QStringLiteral("BrevantSetup: Save changes to station.txt?")}));
        QVERIFY(!LoggerReceived(*logger_, "SaveConfig\r"));
        app_.reset();
    }

private:
    // The boxes of a silent logger and of a line that hangs up, each with what the user can
    // check on a line of its own.
    QString NoResponseBox() const {
        return Error(NoResponse) +
               QStringLiteral(
                   "\nNo answer on COM250 (%1) at 115200 baud. Check the cable, the "
                   "logger's power and the PC baud rate.")
                   .arg(QString::fromStdString(linkPath_));
    }
    // The simulator's device is gone once it has hung up: no baud rate would help.
    QString HangUpBox() const {
        return Error(QString::fromLatin1(PortNotFoundMessage)) +
               QStringLiteral(
                   "\nCOM250 (%1): the device went away during the operation "
                   "(unplugged?)")
                   .arg(QString::fromStdString(linkPath_));
    }

    CMainFrame& Start(LinkTiming timing = LinkTiming::Compressed()) {
        app_ = std::make_unique<CTalmarSetupApp>();
        StartOptions options;
        options.timing = timing;
        if (!app_->InitInstance(options)) qFatal("the program did not start");
        CMainFrame& frame = *app_->MainFrame();
        if (!QTest::qWaitForWindowExposed(&frame)) qFatal("the program's window did not come up");
        frame.EnsureFormViews();
        return frame;
    }

    static const CFormView::PcComNumbers& PcCom(CMainFrame& frame, int formNumber) {
        return dynamic_cast<CFormView&>(*frame.Form(formNumber)).PcCom();
    }

    // The PC COM group of the form set to the logger's port and line speed.
    void SelectLogger(CMainFrame& frame, int formNumber) {
        TypeInto(Control(frame, formNumber, PcCom(frame, formNumber).port), LoggerPortName);
        TypeInto(Control(frame, formNumber, PcCom(frame, formNumber).baudRate),
                 QString::number(logger_->LineSpeed()));
    }

    // The document as the user has it when the fault comes: a setup file opened, values typed
    // on three forms, and the System form shown with the logger's port chosen.
    void PrepareDocument(CMainFrame& frame) {
        AnswerFileDialog(setupPath_, [&] { frame.Command(FileOpenCommand)->trigger(); });
        QCOMPARE(QString::fromStdString(app_->Document()->PathName()), setupPath_);
        for (const TypedValue& typed : TypedValues) {
            ClickFormButton(frame, typed.form);
            TypeInto(Control(frame, typed.form, typed.control), QString::fromLatin1(typed.text));
        }
        ClickFormButton(frame, SystemForm);  // the last form's values reach the model
        SelectLogger(frame, SystemForm);
        documentBefore_ = SetupText(app_->Document()->Model());
        driversBefore_ = DriverList(app_->Document()->Model());
        QVERIFY(documentBefore_.find("Name Kept Station\r\n") != std::string::npos);
    }

    void Press(CMainFrame& frame, Action action) {
        switch (action) {
            case Action::Retrieve:
                Click(Control(frame, SystemForm, PcCom(frame, SystemForm).retrieve));
                break;
            case Action::Send:
                Click(Control(frame, SystemForm, PcCom(frame, SystemForm).send));
                break;
            case Action::MenuRetrieve: frame.Command(LoggerRetrieveCommand)->trigger(); break;
            case Action::MenuSend: frame.Command(LoggerSendCommand)->trigger(); break;
            case Action::LiveView:
                ClickFormButton(frame, CLiveView::Number);
                Click(LiveButton(LiveView(frame), CLiveView::StartButton));
                break;
        }
    }

    // Until the operation or the reading has ended and its end has reached the window.
    void WaitForTheEnd() {
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
    }

    // The forms, the document and the setup file as the user left them before the fault, and no
    // part of a serial-driver report taken.
    void ExpectNothingLost(CMainFrame& frame) {
        QCOMPARE(FirstDifference(SetupText(app_->Document()->Model()), documentBefore_), QString());
        QCOMPARE(DriverList(app_->Document()->Model()), driversBefore_);
        for (const TypedValue& typed : TypedValues) {
            ClickFormButton(frame, typed.form);
            QCOMPARE(TextOf(Control(frame, typed.form, typed.control)),
                     QString::fromLatin1(typed.text));
        }
        QCOMPARE(FileBytes(setupPath_), setupBytes_);
        ClickFormButton(frame, SystemForm);
    }

    // After the fault the program serves the user as before: a retrieval from a logger in good
    // order shows its configuration.
    void ExpectResponsive(CMainFrame& frame, MessageBoxes& boxes) {
        RestartLogger();
        ClickFormButton(frame, SystemForm);
        // A send leaves the PC's rate at the logger's Serial1, as it always does.
        SelectLogger(frame, SystemForm);
        Click(Control(frame, SystemForm, PcCom(frame, SystemForm).retrieve));
        const ConfigurationModel logger = logger_->Configuration();
        QTRY_COMPARE_WITH_TIMEOUT(TextOf(Control(frame, SystemForm, NameField)),
                                  QString::fromStdString(logger.System.Name), Timeout);
        WaitForTheEnd();
        QCOMPARE(Shown(boxes), QStringList());
        QCOMPARE(FirstDifference(SetupText(app_->Document()->Model()), SetupText(logger)),
                 QString());
    }

    // After a fault at a timing too quick for a retrieval to be trusted (see SilentLoggerTiming),
    // the program still takes the user's input: a value typed on a form reaches the document.
    void ExpectStillTakingInput(CMainFrame& frame) {
        ClickFormButton(frame, ModemForm);
        TypeInto(Control(frame, ModemForm, 1063), QStringLiteral("typed.after.the.fault"));
        ClickFormButton(frame, SystemForm);
        QCOMPARE(app_->Document()->Model().Modem.APN, std::string("typed.after.the.fault"));
        QCOMPARE(app_->Document()->Runner().Busy(), 0u);
    }

    // A logger in good order on the same link: a hang-up has closed the old one's device.
    void RestartLogger() {
        logger_->Stop();
        logger_->SetFaults({});
        logger_->Start(linkPath_);
    }

    static CLiveView& LiveView(CMainFrame& frame) {
        return dynamic_cast<CLiveView&>(*frame.Form(CLiveView::Number));
    }
    static QPushButton* LiveButton(CLiveView& live, int number) {
        auto* button = live.findChild<QPushButton*>(QString::number(number));
        if (button == nullptr) qFatal("the live view has no button %d", number);
        return button;
    }
    static QLineEdit* LastLine(CLiveView& live) {
        return live.findChild<QLineEdit*>(QString::number(CLiveView::LastLine));
    }

    QTemporaryDir home_;
    std::string linkPath_;
    QString setupPath_;
    QByteArray setupBytes_;
    std::string documentBefore_;
    QStringList driversBefore_;
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(FaultsTest);
#include "faults_test.moc"
