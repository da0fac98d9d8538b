// The whole way a technician goes, on every form at once: retrieve from the logger simulator,
// change a value on each of the eight forms, send, start over with a new document, retrieve
// again, and find every change in the logger and back on the forms.
#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apptestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

constexpr int Timeout = 30000;  // ms; generous for sanitizer builds
constexpr int NewCommand = 57600;
const QString SentVerdict = QStringLiteral("The logger holds every setting that was sent.");

// A value typed into a field and where the configuration keeps it.
struct TextChange {
    int form;
    int control;
    QString typed;
    std::function<std::string(const ConfigurationModel&)> field;
};

// A check box clicked and the flag it sets.
struct FlagChange {
    int form;
    int control;
    std::function<int32_t(const ConfigurationModel&)> flag;
};

const std::vector<TextChange>& TextChanges() {
    using M = ConfigurationModel;
    static const std::vector<TextChange> changes = {
        {1, 1106, "312", [](const M& m) { return m.Analog[8].Range; }},            // AIN9 RANGE
        {2, 1258, "TIME", [](const M& m) { return m.Digital[1].Type; }},           // DIN2 TYPE
        {3, 1397, "42", [](const M& m) { return m.Serial[0].Address; }},           // SIN1 ADDRESS
        {3, 1394, "4800", [](const M& m) { return m.Serial[0].BaudRate; }},        // SIN1 BRATE
        {4, 1115, "O5", [](const M& m) { return m.Internal[11].Input1; }},         // IIN12 INPUT1
        {5, 1327, "WindDir", [](const M& m) { return m.Outputs[11].Alias; }},      // OUT12 Alias
        {6, 1168, "MORE24H", [](const M& m) { return m.Warnings[4].Type; }},       // Rule 5 TYPE
        {6, 1180, "+15550107", [](const M& m) { return m.Modem.SmsNumbers[6]; }},  // SMS 7
        {7, 1526, "Roundtrip Station", [](const M& m) { return m.System.Name; }},
        {8, 1063, "apn.roundtrip.example", [](const M& m) { return m.Modem.APN; }},
    };
    return changes;
}

const std::vector<FlagChange>& FlagChanges() {
    using M = ConfigurationModel;
    static const std::vector<FlagChange> changes = {
        {1, 1148, [](const M& m) { return m.Analog[9].Ratio; }},   // AIN10 RATIO
        {6, 1010, [](const M& m) { return m.Warnings[1].T[2]; }},  // Rule 2 T3
    };
    return changes;
}

// P4 a1 takes a number; the form shows it with six significant digits.
constexpr int P4A1 = 1252 + 4 * 3 + 1;

}  // namespace

class AllFormsLoggerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(settingsHome_.isValid());
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", settingsHome_.path().toLocal8Bit());  // Send's backups
    }

    void cleanup() {
        app_.reset();
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
        QCOMPARE(BusyFlags.load(), 0u);
    }

    void aChangeOnEveryFormReachesTheLoggerAndComesBack() {
        logger_.emplace();
        logger_->Start();
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);
        MessageBoxes boxes;
        boxes.Answer(QStringLiteral("Save changes"), QMessageBox::Discard);
        app_ = StartProgram();
        QVERIFY(app_);
        CMainFrame& frame = *app_->MainFrame();

        Retrieve(frame);
        const ConfigurationModel before = logger_->Configuration();

        for (const TextChange& change : TextChanges()) {
            QVERIFY2(change.field(before) != change.typed.toStdString(),
                     qPrintable(QString::number(change.control) + " already holds the value"));
            ClickFormButton(frame, change.form);
            TypeInto(Control(frame, change.form, change.control), change.typed);
        }
        for (const FlagChange& change : FlagChanges()) {
            ClickFormButton(frame, change.form);
            Click(Control(frame, change.form, change.control));
        }
        ClickFormButton(frame, 5);
        TypeInto(Control(frame, 5, P4A1), QStringLiteral("2.5"));
        QVERIFY(before.Polys[3].A1 != 2.5f);

        // Send from the modem form: leaving each form on the way saved it.
        ClickFormButton(frame, 8);
        Click(Control(frame, 8, 1517));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{SentVerdict}, Timeout);

        const ConfigurationModel sent = logger_->Configuration();
        for (const TextChange& change : TextChanges())
            QCOMPARE(QString::fromStdString(change.field(sent)), change.typed);
        for (const FlagChange& change : FlagChanges()) {
            QVERIFY2(change.flag(sent) == (change.flag(before) == 1 ? 0 : 1),
                     qPrintable(QString::number(change.control)));
        }
        QCOMPARE(sent.Polys[3].A1, 2.5f);

        // A new document forgets it all; the logger gives it back. New asks about the sent
        // configuration, which is in no file.
        const QString title = QString::fromStdString(app_->Document()->Title());
        frame.Command(NewCommand)->trigger();
        QVERIFY(app_->Document()->Model().System.SN.empty());
        QVERIFY(app_->Document()->Model().System.Name != "Roundtrip Station");
        Retrieve(frame);
        for (const TextChange& change : TextChanges()) {
            ClickFormButton(frame, change.form);
            QCOMPARE(TextOf(Control(frame, change.form, change.control)), change.typed);
        }
        for (const FlagChange& change : FlagChanges()) {
            ClickFormButton(frame, change.form);
            auto* box = qobject_cast<QCheckBox*>(Control(frame, change.form, change.control));
            QVERIFY(box);
            QCOMPARE(box->isChecked(), change.flag(sent) == 1);
        }
        ClickFormButton(frame, 5);
        QCOMPARE(TextOf(Control(frame, 5, P4A1)), QStringLiteral("2.5"));
        QVERIFY2(boxes.Texts() ==
                     (QStringList{SentVerdict, QStringLiteral("Save changes to %1?").arg(title)}),
                 qPrintable(boxes.Texts().join('\n')));
    }

private:
    // Retrieve on the analog form, the first one, with the simulator's port and speed.
    void Retrieve(CMainFrame& frame) {
        ClickFormButton(frame, 1);
        TypeInto(Control(frame, 1, 1103), QStringLiteral("COM250"));
        TypeInto(Control(frame, 1, 1105), QString::number(logger_->LineSpeed()));
        Click(Control(frame, 1, 1506));
        QTRY_VERIFY_WITH_TIMEOUT(!app_->Document()->Runner().Running(), Timeout);
        // The worker has posted its completion before it ended; the model takes it here.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(QString::fromStdString(app_->Document()->Model().System.SN),
                 QString::fromStdString(logger_->Configuration().System.SN));
    }

    QTemporaryDir settingsHome_;
    std::optional<sim::LoggerSimulator> logger_;
    std::unique_ptr<CTalmarSetupApp> app_;
};

BREVANT_QTEST(AllFormsLoggerTest);
#include "allforms_logger_test.moc"
