// The forms' port lists while adapters are plugged in and out: an adapter's device appears in a
// device tree of the test's own (a link to a pseudo-terminal, described as a USB adapter) and the
// lists follow, with what the adapter is, without a restart or File New, and without opening the
// port that the live view reads from.
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/portwatcher.h"
#include "apptestsupport.h"
#include "live/liveview.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/fakesystemtree.h"
#include "tests/support/ptypeer.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

constexpr int Timeout = 20000;  // ms; generous for sanitizer builds


// What the text under the port list reads, without the places where it may wrap.
QString PortDescription(CMainFrame& frame, int formNumber) {
    auto* label = frame.Form(formNumber)->findChild<QLabel*>(QStringLiteral("portDescription"));
    return label != nullptr ? label->text().remove(QChar(0x200b)) : QStringLiteral("(none)");
}

}  // namespace

class PortWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        qputenv("XDG_CONFIG_HOME", folder_.path().toLocal8Bit());
    }

    void init() {
        system_.emplace(root_.path().toStdString());
        fs::create_directories(Node().parent_path());
        logger_.emplace();
        logger_->Start();
        // COM40 is the adapter's port: mapped, but nothing is plugged in yet.
        setenv(
            "BREVANTSETUP_PORTMAP",
            ("default=off COM250=" + logger_->DevicePath() + " COM40=" + Node().string()).c_str(),
            1);
        setenv("BREVANTSETUP_SYSTEM_ROOT", root_.path().toLocal8Bit().constData(), 1);
    }

    void cleanup() {
        logger_.reset();
        system_.reset();
        fs::remove_all(root_.path().toStdString());
        fs::create_directory(root_.path().toStdString());
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
        unsetenv("BREVANTSETUP_SYSTEM_ROOT");
    }

    void theListsFollowAnAdapterPluggedInAndPulledOut() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        QSignalSpy changes(app->PortWatcher(), &CPortWatcher::PortsChanged);
        ClickFormButton(frame, 7);
        QCOMPARE(ListItems(Control(frame, 7, 1103)), QStringList({"COM250"}));
        // Typed and not saved: a refresh keeps it.
        TypeInto(Control(frame, 7, 1103), QStringLiteral("COM250"));
        QCOMPARE(PortDescription(frame, 7), QString::fromStdString(logger_->DevicePath()));

        PtyPeer adapter;
        PlugIn(adapter);
        for (int form = 1; form <= 8; ++form) {
            QTRY_COMPARE_WITH_TIMEOUT(ListItems(Control(frame, form, 1103)),
                                      QStringList({"COM250", "COM40"}), Timeout);
        }
        const QString adapterText =
            QString::fromStdString(Node().string()) +
            QStringLiteral("\nFTDI FT232R USB UART\nSerial number A50285BI");
        QCOMPARE(ItemToolTip(Control(frame, 7, 1103), QStringLiteral("COM40")), adapterText);
        QCOMPARE(TextOf(Control(frame, 7, 1103)), QStringLiteral("COM250"));
        QCOMPARE(app->Document()->Model().AvailablePorts[40], 1);
        QVERIFY(changes.count() >= 1);

        // Chosen from the open list, the adapter's port says under the list what it is.
        auto* list = qobject_cast<QComboBox*>(Control(frame, 7, 1103));
        list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        QVERIFY2(list->view()->width() > list->width(), "wide enough for the devices");
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QCOMPARE(TextOf(Control(frame, 7, 1103)), QStringLiteral("COM40"));
        QCOMPARE(PortDescription(frame, 7), adapterText);

        fs::remove(Node());
        for (int form = 1; form <= 8; ++form) {
            QTRY_COMPARE_WITH_TIMEOUT(ListItems(Control(frame, form, 1103)), QStringList({"COM250"}),
                                      Timeout);
        }
        // The field keeps the port; what is under the list says it has gone.
        QCOMPARE(TextOf(Control(frame, 7, 1103)), QStringLiteral("COM40"));
        QCOMPARE(PortDescription(frame, 7),
                 QString::fromStdString(Node().string()) + QStringLiteral(" (not present)"));
        QVERIFY(boxes.Seen().empty());
    }

    void aRefreshDuringTheLiveViewLeavesItsPortAlone() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        ClickFormButton(frame, 7);
        TypeInto(Control(frame, 7, 1103), QStringLiteral("COM250"));
        TypeInto(Control(frame, 7, 1105), QString::number(logger_->LineSpeed()));
        logger_->SetMeasurementInterval(20ms);
        ClickFormButton(frame, CLiveView::Number);
        auto* live = dynamic_cast<CLiveView*>(frame.Form(CLiveView::Number));
        Click(live->findChild<QPushButton*>(QString::number(CLiveView::StartButton)));
        QTRY_VERIFY_WITH_TIMEOUT(live->Table().StoredRows() >= 1, Timeout);
        OpenCounter opens(logger_->DevicePath());

        PtyPeer adapter;
        PlugIn(adapter);
        QTRY_COMPARE_WITH_TIMEOUT(ListItems(Control(frame, 7, 1103)), QStringList({"COM250", "COM40"}),
                                  Timeout);
        const std::size_t rows = live->Table().StoredRows();
        QTRY_VERIFY_WITH_TIMEOUT(live->Table().StoredRows() > rows, Timeout);
        QCOMPARE(app->Document()->Runner().Busy(), uint32_t{BusyLiveView});
        QCOMPARE(opens.Opens(), 0);

        live->OnStop();
        QTRY_COMPARE_WITH_TIMEOUT(app->Document()->Runner().Busy(), 0u, Timeout);
        QVERIFY(boxes.Seen().empty());
    }

private:
    fs::path Node() const { return fs::path(root_.path().toStdString()) / "dev" / "ttyUSB0"; }

    // What plugging the adapter in makes appear: its device node and what sysfs says of it.
    void PlugIn(const PtyPeer& adapter) {
        FakeUsbAdapter ftdi;
        ftdi.manufacturer = "FTDI";
        ftdi.product = "FT232R USB UART";
        ftdi.serial = "A50285BI";
        system_->AddUsbTty(adapter.DevicePath(), ftdi);
        fs::create_symlink(adapter.DevicePath(), Node());
    }

    QTemporaryDir folder_;
    QTemporaryDir root_;
    std::optional<FakeSystemTree> system_;
    std::optional<sim::LoggerSimulator> logger_;
};

BREVANT_QTEST(PortWatcherTest);
#include "portwatcher_test.moc"
