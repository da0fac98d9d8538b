// Takes the README's picture of Logger > Network Ports with two device servers' loggers, over
// the window whose PC COM group shows what the chosen one is. The whole screen is grabbed, so run it on a display
// of the window's size.
// Usage: brevant_networkports_screenshot OUTPUT_FILE
//   e.g. xvfb-run -s "-screen 0 1024x600x24" brevant_networkports_screenshot docs/network-ports.png
#include <QApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

#include "app/networkportsdialog.h"
#include "apptestsupport.h"

using namespace brevant;
using namespace brevant::test;

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    UseHomeFolder(home.path());
    // Only the network ports: the picture shows no serial port of the machine it was taken on.
    setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(CTalmarSetupApp::OrganizationName));
    QCoreApplication::setApplicationName(QString::fromLatin1(CTalmarSetupApp::ApplicationName));
    SaveNetworkPorts(
        {{250, QStringLiteral("tcp://10.0.0.5:4001"), QStringLiteral("Pump station 3")},
         {249, QStringLiteral("rfc2217://192.168.20.14:2217"),
          QStringLiteral("Weir at Lower Ford")}});
    auto app = StartProgram();
    if (!app) return 1;
    CMainFrame& frame = *app->MainFrame();
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    ClickFormButton(frame, 7);
    TypeInto(Control(frame, 7, 1103), QStringLiteral("COM250"));

    bool grabbed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CNetworkPortsDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        // Beside the PC COM group, which shows what the chosen port is.
        dialog->move(frame.mapToGlobal(QPoint(12, 60)));
        dialog->Table()->selectRow(1);
        grabbed = GrabScreen(QString::fromLocal8Bit(argv[1]));
        dialog->reject();
    });
    poll.start(10);
    frame.Command(NetworkPortsCommand)->trigger();
    return grabbed ? 0 : 1;
}
