// Takes the README's pictures of trustworthy sending: the program on its demo logger, a few
// settings changed after a retrieval, the comparison with the logger (compare.png), then a
// send to a logger that keeps its old name, with the verdict (verify.png), and a send stopped
// half-way, with its box and the warning it leaves (stopped-send.png, stopped-send-status.png).
// The whole screen is grabbed, so run it on a display of the window's size.
// Usage: brevant_checkedsend_screenshot OUTPUT_FOLDER
//   e.g. xvfb-run -s "-screen 0 1024x600x24" brevant_checkedsend_screenshot docs
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "app/comparedialog.h"
#include "apptestsupport.h"
#include "tools/loggersim/loggersim.h"

using namespace brevant;
using namespace brevant::test;

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    // The settings and the backups of this run stay in a home folder of its own, where the
    // backups go to their default place.
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    UseHomeFolder(home.path());
    QApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    auto app = StartProgram({QString(), true});
    if (!app) return 1;
    // The pictures are of the sends, not of the question before them.
    QSettings().setValue(CLoggerCommands::AskBeforeSendKey, false);
    CMainFrame& frame = *app->MainFrame();
    const auto idle = [&] {
        return QTest::qWaitFor([&] { return !app->Document()->Runner().Running(); }, 60000);
    };

    ClickFormButton(frame, 7);
    Click(Control(frame, 7, 1503));
    if (!idle()) return 1;
    QCoreApplication::sendPostedEvents();

    // What a technician changed since the retrieval, on three forms.
    ClickFormButton(frame, 8);
    TypeInto(Control(frame, 8, 1063), QStringLiteral("internet.fieldnet.example"));
    ClickFormButton(frame, 6);
    TypeInto(Control(frame, 6, 1180), QStringLiteral("+15550107"));
    ClickFormButton(frame, 7);
    TypeInto(Control(frame, 7, 1526), QStringLiteral("Riverside North"));
    TypeInto(Control(frame, 7, 1527), QStringLiteral("30"));

    frame.Command(CompareWithLoggerCommand)->trigger();
    if (!QTest::qWaitFor([&] { return frame.LoggerCommands().CompareDialog() != nullptr; }, 60000))
        return 1;
    if (!QTest::qWaitForWindowExposed(frame.LoggerCommands().CompareDialog())) return 1;
    if (!GrabScreen(output.filePath(QStringLiteral("compare.png")))) return 1;
    frame.LoggerCommands().CompareDialog()->close();

    // A logger that acknowledges the new name but keeps its old one.
    sim::FaultOptions faults;
    faults.ignoreKey = "Name";
    app->DemoLogger()->SetFaults(faults);
    bool grabbed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        poll.stop();
        grabbed = GrabScreen(output.filePath(QStringLiteral("verify.png")));
        box->accept();
    });
    poll.start(50);
    Click(Control(frame, 7, 1502));
    if (!idle()) return 1;
    if (!QTest::qWaitFor([&] { return !poll.isActive(); }, 60000)) return 1;
    if (!grabbed) return 1;

    // A send stopped half-way: the box that offers the backup taken before it (stopped-send.png).
    // The backup is read at full speed, the lines go slowly enough to stop.
    app->DemoLogger()->SetFaults({});
    grabbed = false;
    QTimer stoppedBox;
    QObject::connect(&stoppedBox, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        stoppedBox.stop();
        grabbed = GrabScreen(output.filePath(QStringLiteral("stopped-send.png")));
        box->done(QMessageBox::No);
    });
    Click(Control(frame, 7, 1502));
    auto* phase = frame.Form(7)->findChild<QLabel*>(QStringLiteral("phase"));
    if (phase == nullptr ||
        !QTest::qWaitFor([&] { return phase->text().startsWith(QStringLiteral("Sending")); },
                         60000))
        return 1;
    faults = {};
    faults.slowBaud = 2400;
    app->DemoLogger()->SetFaults(faults);
    if (!QTest::qWaitFor([&] { return phase->text().startsWith(QStringLiteral("Sending 4")); },
                         60000))
        return 1;
    stoppedBox.start(50);
    Click(frame.Form(7)->findChild<QPushButton*>(QStringLiteral("stop")));
    if (!idle()) return 1;
    if (!QTest::qWaitFor([&] { return !stoppedBox.isActive(); }, 60000)) return 1;
    app->DemoLogger()->SetFaults({});
    // The warning stays in the status bar: the window as it is left.
    QTest::qWait(200);
    if (!GrabScreen(output.filePath(QStringLiteral("stopped-send-status.png")))) return 1;
    return grabbed ? 0 : 1;
}
