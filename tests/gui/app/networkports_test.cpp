// Logger > Network Ports as a user works it: entries added, named and removed in the dialog,
// kept in the settings, made the port map's and offered in every form's Port list with their
// address; bad addresses and clashing numbers refused with what is wrong; and the entries back
// at the next start, offered without a connection to their device server.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/networkportsdialog.h"
#include "apptestsupport.h"
#include "link/operations.h"
#include "link/portmap.h"
#include "tests/qtest/qtestsuites.h"
#include "tests/support/deviceserver.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

namespace {

// COM255 is another port of the map: a new entry takes the highest number below it.
const std::string OtherPort = "/nonexistent/ttyOther";


// A device server's place: a socket listening on the loopback address that tells whether
// anyone has connected.
class Listener {
public:
    // Binds to port 0 of the loopback address, so the system picks a free port, and getsockname
    // reads back which one it picked. If any call in the chain fails, the constructor returns
    // early and port_ stays 0, which the test checks before using the listener.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The || chain stops at the first failure, so a failed socket() never reaches bind with a
        // descriptor of -1.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
    }
    // Closes the descriptor only if socket() gave one.
    ~Listener() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copying is deleted so that two listeners never close the same descriptor.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return port_; }
    // A connection waits to be accepted (one that came and went waits all the same).
    bool Knocked() const {
        // A zero timeout makes poll return at once. POLLIN on a listening socket means a
        // connection is queued, and since nothing here ever accepts, the connection stays queued.
        pollfd waiting{fd_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 1;
    }

private:
    // -1 means no socket; Knocked then polls an invalid descriptor and reports no knock.
    int fd_ = -1;
    int port_ = 0;
};

// Opens Logger > Network Ports and runs steps on the dialog as it is shown; a dialog that the
// steps leave open is cancelled, so that no test waits on it.
void InNetworkPortsDialog(CMainFrame& frame,
                          const std::function<void(CNetworkPortsDialog&)>& steps) {
    // The timer is started before trigger, and ran is checked right after it. This relies on
    // trigger not returning while the modal dialog is open, so the steps run from the timer inside
    // the dialog's own event loop.
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CNetworkPortsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // The timer is stopped before the steps, because the steps spin events themselves and must
        // not run a second time.
        poll.stop();
        ran = true;
        steps(*dialog);
        // A refused OK leaves the dialog open, so it is closed here; otherwise trigger would never
        // return.
        if (dialog->isVisible()) dialog->reject();
    });
    poll.start(10);
    frame.Command(NetworkPortsCommand)->trigger();
    // Stops polling if the dialog never appeared, so no stray tick lands in a later test.
    poll.stop();
    QVERIFY2(ran, "the dialog was shown");
}

// Types into a field of the dialog as a user does: click, select all, type.
void TypeIntoField(QLineEdit* field, const QString& text) {
    // Click focuses the field, and Ctrl+A selects its text so the typing replaces it. An empty
    // text is sent as Delete, because keyClicks with nothing to type would leave the old text
    // selected but still there.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Delete);
    } else {
        QTest::keyClicks(field, text);
    }
}

// Works like TypeIntoField but for the number box: Ctrl+A selects its digits, so 120 replaces 254
// rather than being appended to it.
void SetNumber(QSpinBox* field, int number) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QString::number(number));
}

void ClickOk(CNetworkPortsDialog& dialog) {
    // accept is called by name through the meta-object, so the dialog's own accept runs, checks
    // the entries and may refuse to close.
    QMetaObject::invokeMethod(&dialog, "accept");  // what the OK button does
}

// A cell without an item reads as an empty string, so every row has one string per column and
// compares whole.
QStringList Row(const QTableWidget* table, int row) {
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) != nullptr ? table->item(row, column)->text()
                                                      : QString());
    return cells;
}

}  // namespace

class NetworkPortsTest : public QObject {
    Q_OBJECT

private slots:
    // QSettings on Linux writes under XDG_CONFIG_HOME, so every test's settings go into this
    // temporary folder rather than the user's.
    void initTestCase() {
        QVERIFY(settingsHome_.isValid());
        qputenv("XDG_CONFIG_HOME", settingsHome_.path().toLocal8Bit());
    }

    void init() {
        ClearProgramSettings();
        // COM255 is mapped to a path that does not exist: it takes a number without ever appearing
        // in a list.
        setenv("BREVANTSETUP_PORTMAP", ("default=off COM255=" + OtherPort).c_str(), 1);
    }

    // Clears the saved entries and the program's entries, so the next test starts with neither.
    void cleanup() {
        QSettings().clear();
        SetProgramPortEntries({});
        setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
    }

    void anAddedEntryIsKeptMappedAndOfferedWithItsAddress() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        // The list is empty: default=off hides the machine's ports, and COM255 has no device.
        QCOMPARE(ListItems(Control(frame, 7, 1103)), QStringList());

        InNetworkPortsDialog(frame, [](CNetworkPortsDialog& dialog) {
            QCOMPARE(dialog.Table()->rowCount(), 0);
            QVERIFY(!dialog.AddressField()->isEnabled());
            QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
            // The first Add takes 254, the highest number below the taken 255; the second Add
            // below takes 253.
            QCOMPARE(dialog.PortField()->value(), 254);
            // The dialog's focus, whichever window the test platform has made active.
            QCOMPARE(dialog.focusWidget(), dialog.AddressField());
            QTest::keyClicks(dialog.AddressField(), QStringLiteral("tcp://10.0.0.5:4001"));
            TypeIntoField(dialog.LabelField(), QStringLiteral("Pump station 3"));
            QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
            QCOMPARE(dialog.PortField()->value(), 253);
            // The spaces stay in the table as typed, but the saved entry and the port map both
            // hold the address trimmed.
            QTest::keyClicks(dialog.AddressField(), QStringLiteral(" rfc2217://[fd00::7]:2217 "));
            // Renumbering the second entry to 120 puts it first in the port lists, which are
            // ordered by number, while the table keeps the order in which the entries were added.
            SetNumber(dialog.PortField(), 120);
            QCOMPARE(Row(dialog.Table(), 0),
                     QStringList({"COM254", "tcp://10.0.0.5:4001", "Pump station 3"}));
            QCOMPARE(Row(dialog.Table(), 1),
                     QStringList({"COM120", " rfc2217://[fd00::7]:2217 ", ""}));
            ClickOk(dialog);
            QVERIFY(!dialog.isVisible());
        });
        QVERIFY(boxes.Seen().empty());

        // LoadNetworkPorts gives the entries in table order; ProgramPortEntries is keyed by
        // number.
        const std::vector<NetworkPortEntry> kept = {
            {254, "tcp://10.0.0.5:4001", "Pump station 3"},
            {120, "rfc2217://[fd00::7]:2217", ""},
        };
        QVERIFY(LoadNetworkPorts() == kept);
        QCOMPARE(ProgramPortEntries(), (std::map<int, std::string>{
                                           {120, "rfc2217://[fd00::7]:2217"},
                                           {254, "tcp://10.0.0.5:4001"},
                                       }));
        // Every one of the eight forms gets the same list.
        for (int form = 1; form <= 8; ++form)
            QCOMPARE(ListItems(Control(frame, form, 1103)), QStringList({"COM120", "COM254"}));
        // The tooltip holds three lines: address, label, then what kind of network port it is.
        QCOMPARE(ItemToolTip(Control(frame, 7, 1103), QStringLiteral("COM254")),
                 QStringLiteral("tcp://10.0.0.5:4001\nPump station 3\nNetwork port, raw TCP: the "
                                "device server sets the line's speed"));
        // The network entry counts as available without any connection being made to its device
        // server.
        QCOMPARE(app->Document()->Model().AvailablePorts[254], 1);
        QCOMPARE(app->Document()->Model().AvailablePorts[255], 0);  // as the probe found it
    }

    void badAddressesAndClashingNumbersAreRefusedWithWhatIsWrong() {
        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();

        InNetworkPortsDialog(frame, [&](CNetworkPortsDialog& dialog) {
            // A single Add gives the COM254 row. Each case below retypes its address and expects
            // exactly one message, the dialog still open, and focus back on the address field.
            QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
            struct Case {
                const char* address;
                const char* message;
            };
            // Messages are matched with contains, so most cases list only the distinctive end of
            // the text.
            const Case cases[] = {
                {"", "COM254 has no address."},
                {"10.0.0.5:4001",
                 "The address of COM254, \"10.0.0.5:4001\", does not begin with tcp:// or "
                 "rfc2217://."},
                {"tcp://10.0.0.5", "The address of COM254, \"tcp://10.0.0.5\", has no port."},
                {"tcp://:4001", "has no host."},
                {"rfc2217://10.0.0.5:99999", "has port 99999; a port is a number from 1 to 65535."},
                {"tcp://10.0.0.5:40o1", "has a port that is not a number (\"40o1\")."},
                {"tcp://fe80::1:4001", "has an IPv6 address without brackets"},
                {"tcp://[fe80::1:4001", "has an IPv6 address without its closing \"]\""},
                {"tcp://user@host:4001", "has a host name with \"@\" in it"},
            };
            for (const Case& c : cases) {
                boxes.Clear();
                TypeIntoField(dialog.AddressField(), QString::fromLatin1(c.address));
                ClickOk(dialog);
                QVERIFY2(dialog.isVisible(), c.address);
                QCOMPARE(boxes.Seen().size(), std::size_t(1));
                QVERIFY2(boxes.Seen()[0].text.contains(QString::fromLatin1(c.message)),
                         qPrintable(boxes.Seen()[0].text));
                QCOMPARE(dialog.focusWidget(), dialog.AddressField());
            }

            // Two entries on one number, then a number that another port of the map has.
            TypeIntoField(dialog.AddressField(), QStringLiteral("tcp://10.0.0.5:4001"));
            // The second Add proposes 253, and SetNumber below makes it clash with 254.
            QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
            TypeIntoField(dialog.AddressField(), QStringLiteral("tcp://10.0.0.6:4001"));
            SetNumber(dialog.PortField(), 254);
            boxes.Clear();
            ClickOk(dialog);
            QVERIFY(dialog.isVisible());
            QCOMPARE(boxes.Texts(),
                     QStringList({"COM254 is given to two network ports, tcp://10.0.0.5:4001 and "
                                  "tcp://10.0.0.6:4001: give each a number of its own."}));
            // A clashing number sends focus to the number box, not the address field.
            QCOMPARE(dialog.focusWidget(), dialog.PortField());
            // 255 is free of the dialog's own entries but is taken by OtherPort, which init
            // mapped.
            SetNumber(dialog.PortField(), 255);
            boxes.Clear();
            ClickOk(dialog);
            QVERIFY(dialog.isVisible());
            QCOMPARE(boxes.Texts(),
                     QStringList({QStringLiteral("COM255 is already the port of %1: choose a "
                                                 "number that no other port uses for "
                                                 "tcp://10.0.0.6:4001.")
                                      .arg(QString::fromStdString(OtherPort))}));
            // Cancel keeps what there was: nothing.
            dialog.reject();
        });
        // After Cancel, nothing is saved or mapped, and no list changes.
        QVERIFY(LoadNetworkPorts().empty());
        QVERIFY(ProgramPortEntries().empty());
        QCOMPARE(ListItems(Control(frame, 1, 1103)), QStringList());
    }

    void theEntriesComeBackAtStartWithoutAConnectionAndRemoveTakesOneAway() {
        // The listener stands in for the device server behind COM200, so any connection made to it
        // at start or while listing would show in Knocked.
        Listener server;
        QVERIFY(server.Port() != 0);
        const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(server.Port());
        SaveNetworkPorts({{200, address, QStringLiteral("Weir")},
                          {201, QStringLiteral("rfc2217://10.0.0.7:2217"), QString()}});

        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        QCOMPARE(ProgramPortEntries(), (std::map<int, std::string>{
                                           {200, address.toStdString()},
                                           {201, "rfc2217://10.0.0.7:2217"},
                                       }));
        QCOMPARE(ListItems(Control(frame, 1, 1103)), QStringList({"COM200", "COM201"}));
        // With no port saved, the field shows COM200, the first entry in the list.
        QCOMPARE(TextOf(Control(frame, 1, 1103)), QStringLiteral("COM200"));
        QVERIFY2(!server.Knocked(), "listing the port connected to it");

        InNetworkPortsDialog(frame, [&](CNetworkPortsDialog& dialog) {
            QCOMPARE(Row(dialog.Table(), 0), QStringList({"COM200", address, "Weir"}));
            // The first row is selected when the dialog opens, so the fields show its address.
            QCOMPARE(dialog.AddressField()->text(), address);
            // Remove takes the selected row, and the selection moves to the row that remains, so
            // the fields show COM201.
            QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
            QCOMPARE(dialog.Table()->rowCount(), 1);
            QCOMPARE(dialog.AddressField()->text(), QStringLiteral("rfc2217://10.0.0.7:2217"));
            ClickOk(dialog);
        });
        QVERIFY(boxes.Seen().empty());
        QVERIFY(LoadNetworkPorts() ==
                std::vector<NetworkPortEntry>({{201, "rfc2217://10.0.0.7:2217", ""}}));
        QCOMPARE(ProgramPortEntries(),
                 (std::map<int, std::string>{{201, "rfc2217://10.0.0.7:2217"}}));
        QCOMPARE(ListItems(Control(frame, 1, 1103)), QStringList({"COM201"}));
        // The removed port is no longer counted as available.
        QCOMPARE(app->Document()->Model().AvailablePorts[200], 0);
        // The field keeps the port that went, as it keeps an adapter pulled out.
        QCOMPARE(TextOf(Control(frame, 1, 1103)), QStringLiteral("COM200"));
        QVERIFY(!server.Knocked());
    }

    // A logger behind ser2net's Telnet mode, given a number in the dialog: Retrieve fills the
    // forms from it, and a server that goes away mid-way is told as a dropped connection.
    void aLoggerBehindADeviceServerIsRetrievedThroughItsEntry() {
        using Server = DeviceServer;
        // Unavailable gives a reason why this kind of server cannot run here; an empty reason
        // means it can, and anything else skips the test.
        const std::string missing = Server::Unavailable(Server::Kind::Ser2netRfc2217);
        if (!missing.empty()) QSKIP(missing.c_str());
        sim::LoggerSimulator logger;
        logger.Start();
        // The server serves the simulator's device at the simulator's line speed; its Address() is
        // what is typed into the dialog.
        Server server(Server::Kind::Ser2netRfc2217, logger.DevicePath(), logger.LineSpeed());

        MessageBoxes boxes;
        auto app = StartProgram();
        QVERIFY(app);
        CMainFrame& frame = *app->MainFrame();
        InNetworkPortsDialog(frame, [&](CNetworkPortsDialog& dialog) {
            QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
            QTest::keyClicks(dialog.AddressField(), QString::fromStdString(server.Address()));
            TypeIntoField(dialog.LabelField(), QStringLiteral("Weir"));
            ClickOk(dialog);
        });
        QVERIFY(boxes.Seen().empty());

        // The entry added above gets 254, the highest number below the COM255 of init, and that
        // number is typed below.
        constexpr int SystemForm = 7;
        ClickFormButton(frame, SystemForm);
        TypeInto(Control(frame, SystemForm, 1103), QStringLiteral("COM254"));
        TypeInto(Control(frame, SystemForm, 1105), QString::number(logger.LineSpeed()));
        Click(Control(frame, SystemForm, 1503));  // Retrieve
        // The retrieve has worked once the field shows the system name from the simulator's
        // configuration.
        QTRY_COMPARE_WITH_TIMEOUT(TextOf(Control(frame, SystemForm, 1526)),
                                  QString::fromStdString(logger.Configuration().System.Name),
                                  30000);
        // The second Retrieve must wait until the runner is idle, or it would overlap the first.
        QTRY_COMPARE_WITH_TIMEOUT(app->Document()->Runner().Busy(), 0u, 10000);
        QVERIFY(boxes.Seen().empty());

        sim::FaultOptions faults;
        // From this command on, the logger stops answering, so the second retrieve stalls part-way
        // and the server can be stopped under it.
        faults.silentFrom = "Config3?\r";
        logger.SetFaults(faults);
        // Clearing the log means WaitForCommand sees only the commands of this retrieve, not those
        // of the first.
        logger.ClearCommandLog();
        Click(Control(frame, SystemForm, 1503));
        // The worker needs this thread for its progress: wait with the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(logger.WaitForCommand("Config3?\r", std::chrono::milliseconds(0)),
                                 30000);
        // Stopping the server closes the connection from its end, which the message below reports
        // with the port's number and address.
        server.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.Seen().empty(), 30000);
        QCOMPARE(boxes.Texts(),
                 QStringList({QStringLiteral("Communication Error. Check PC baud rate setting, "
                                             "please.\nCOM254 (%1): the connection was dropped "
                                             "(closed by the far end)")
                                  .arg(QString::fromStdString(server.Address()))}));
        // After the failure, the runner goes back to idle, so the next test's program finds no
        // work still running.
        QTRY_COMPARE_WITH_TIMEOUT(app->Document()->Runner().Busy(), 0u, 10000);
    }

private:
    // Created with the test object, so the folder stays for every test and goes when the object is
    // destroyed.
    QTemporaryDir settingsHome_;
};

BREVANT_QTEST(NetworkPortsTest);

#include "networkports_test.moc"
