// The traffic panel against the logger simulator: opened from the View menu it shows what a
// Retrieve sent and received, Clear empties it, Save writes it, and closed it logs nothing.
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/trafficpanel.h"
#include "apptestsupport.h"
#include "tests/qtest/qtestsuites.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

// Bounds how long Retrieve waits for the runner to stop; QTRY_VERIFY_WITH_TIMEOUT polls until then
// and fails the test once it passes.
constexpr int Timeout = 20000;  // ms; generous for sanitizer builds
// The command id that frame.Command looks up for the View menu's traffic action; triggering it
// opens the panel, starts its logging and checks the menu item.
constexpr int ViewTraffic = 32790;

}  // namespace

// Both tests share one simulator and one settings folder for the whole suite, and each starts its
// own program against them.
class TrafficPanelTest : public QObject {
    Q_OBJECT

private slots:
    // The order matters: the config home is redirected before any program starts, so its settings
    // land in the temporary folder. The simulator must be running before its DevicePath goes into
    // the port map, which turns every port off except COM250.
    void initTestCase() {
        QVERIFY(folder_.isValid());
        qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
        logger_.emplace();
        logger_->Start();
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger_->DevicePath()).c_str(), 1);
    }

    // The simulator goes first, and then the port map is put back to all ports off, so a later
    // suite finds no COM250 that points at a device that is gone.
    void cleanupTestCase() {
        logger_.reset();
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
    }

    void panelShowsARetrievalAndClearsAndSavesIt() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        CTrafficPanel& panel = *frame.TrafficPanel();
        QVERIFY(panel.isHidden());
        QVERIFY(!panel.Logging());

        // Before this the panel is hidden and not logging; logging starts only once it is opened.
        frame.Command(ViewTraffic)->trigger();
        QVERIFY(panel.isVisible());
        QVERIFY(panel.Logging());
        QVERIFY(frame.Command(ViewTraffic)->isChecked());
        QVERIFY(panel.View()->isReadOnly());

        Retrieve(*app);
        QCoreApplication::sendPostedEvents();  // the entries the worker posted before it ended
        const QString shown = panel.View()->toPlainText();
        // Sent lines are marked " > " and received lines " < ", with control characters written
        // out as <CR> and <LF>.
        QVERIFY(shown.contains(QStringLiteral(" > Service<CR>\n")));
        QVERIFY(shown.contains(QStringLiteral(" > System?<CR>\n")));
        QVERIFY(shown.contains(QStringLiteral(" < Service mode started<CR><LF>OK<CR><LF>")));
        QVERIFY(shown.contains(QStringLiteral("ModemPIN ****<CR><LF>")));
        // The modem password from the simulator's configuration must not appear anywhere; the
        // ModemPIN line shows it only as ****.
        QVERIFY(!shown.contains(QString::fromStdString(logger_->Configuration().Modem.Password)));

        const QString path = folder_.filePath(QStringLiteral("saved.log"));
        AnswerFileDialog(path, [&] { QTest::mouseClick(panel.SaveButton(), Qt::LeftButton); });
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file holds exactly the shown text plus one closing newline, compared byte for
        // byte as Latin-1.
        QCOMPARE(QString::fromLatin1(saved.readAll()), shown + QLatin1Char('\n'));

        QTest::mouseClick(panel.ClearButton(), Qt::LeftButton);
        QVERIFY(panel.View()->toPlainText().isEmpty());
        // Nothing during the retrieval, the save or the clear may raise a message box.
        QVERIFY(boxes.Seen().empty());
    }

    void closedPanelLogsNothing() {
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        CTrafficPanel& panel = *frame.TrafficPanel();
        frame.Command(ViewTraffic)->trigger();
        QVERIFY(panel.Logging());
        // Closed by its own title-bar button: the menu's check mark follows.
        panel.close();
        QVERIFY(!panel.Logging());
        QVERIFY(!frame.Command(ViewTraffic)->isChecked());

        Retrieve(*app);
        QCoreApplication::sendPostedEvents();
        // The retrieval ran as in the first test, but with logging off the view stays empty.
        QVERIFY(panel.View()->toPlainText().isEmpty());
    }

private:
    // Drives a full retrieval through form 7: it enters the port and the simulator's line speed,
    // clicks the retrieve control, and returns only after the worker has finished. logger_ must
    // already be running.
    void Retrieve(CTalmarSetupApp& app) {
        CMainFrame& frame = *app.MainFrame();
        ClickFormButton(frame, 7);
        TypeInto(Control(frame, 7, 1103), QStringLiteral("COM250"));
        TypeInto(Control(frame, 7, 1105), QString::number(logger_->LineSpeed()));
        Click(Control(frame, 7, 1503));
        // The click must start the runner at once; if it is not running here, the retrieval never
        // began, and waiting would only time out.
        QVERIFY(app.Document()->Runner().Running());
        QTRY_VERIFY_WITH_TIMEOUT(!app.Document()->Runner().Running(), Timeout);
    }

    QTemporaryDir folder_;
    // Kept in an optional so that initTestCase can start it and cleanupTestCase can destroy it
    // before the port map is reset.
    std::optional<sim::LoggerSimulator> logger_;
};

BREVANT_QTEST(TrafficPanelTest);
#include "trafficpanel_test.moc"
