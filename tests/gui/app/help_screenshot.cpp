// Takes the README's pictures of a program that explains itself, on its demo logger after a
// retrieval: a field's tooltip (tooltip.png), the search box with its matches (search.png), the
// settings reference (reference.png), settings changed since the retrieval marked and counted
// (changed.png), and a send under way with its phase and Stop (send-phase.png). The whole screen
// is grabbed, so run it on a display of the window's size; SUFFIX goes before ".png".
// Usage: brevant_help_screenshot OUTPUT_FOLDER [SUFFIX]
//   e.g. xvfb-run -s "-screen 0 1024x600x24" brevant_help_screenshot docs
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <cstdio>

#include "app/settingsfinder.h"
#include "apptestsupport.h"

using namespace brevant;
using namespace brevant::test;

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [SUFFIX]\n", argv[0]);
        return 2;
    }
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    UseHomeFolder(home.path());
    QApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    const QString suffix = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto file = [&](const char* name) {
        return output.filePath(QString::fromLatin1(name) + suffix + QStringLiteral(".png"));
    };
    MessageBoxes boxes;  // the send's verdict is answered, not waited for
    auto app = StartProgram({QString(), true});
    if (!app) return 1;
    CMainFrame& frame = *app->MainFrame();
    // No window manager maximises it under Xvfb.
    frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    const auto idle = [&] {
        return QTest::qWaitFor([&] { return !app->Document()->Runner().Running(); }, 60000);
    };
    ClickFormButton(frame, 7);
    Click(Control(frame, 7, 1503));
    if (!idle()) return 1;
    QCoreApplication::sendPostedEvents();

    // A field's tooltip: what the setting does, its unit, range and default.
    QWidget* delay = Control(frame, 7, 1528);
    delay->setFocus();
    QTest::qWait(200);
    QToolTip::showText(delay->mapToGlobal(QPoint(delay->width() / 2, delay->height())),
                       delay->toolTip(), delay);
    if (!GrabScreen(file("tooltip"))) return 1;
    QToolTip::hideText();

    // Changes since the retrieval: marked where they are, counted in the status bar.
    TypeInto(Control(frame, 7, 1526), QStringLiteral("Riverside North"));
    TypeInto(Control(frame, 7, 1527), QStringLiteral("30"));
    ClickFormButton(frame, 8);
    TypeInto(Control(frame, 8, 1063), QStringLiteral("internet.fieldnet.example"));
    ClickFormButton(frame, 7);
    QWidget* name = Control(frame, 7, 1526);
    QToolTip::showText(name->mapToGlobal(QPoint(name->width() / 2, name->height())),
                       name->toolTip(), name);
    if (!GrabScreen(file("changed"))) return 1;
    QToolTip::hideText();

    // Ctrl+F and a few letters.
    frame.Command(EditFindSettingCommand)->trigger();
    QTest::keyClicks(frame.SearchBox(), QStringLiteral("interval"));
    if (!GrabScreen(file("search"))) return 1;
    QTest::keyClick(frame.SearchBox(), Qt::Key_Escape);

    frame.Command(HelpSettingsReferenceCommand)->trigger();
    CSettingsReferenceDialog* reference = frame.SettingsReference();
    QTest::keyClicks(reference->Filter(), QStringLiteral("sms"));
    if (!GrabScreen(file("reference"))) return 1;
    reference->close();

    // A send under way: its phase and count beside the bar, and Stop.
    Click(Control(frame, 7, 1502));
    const QRegularExpression sending(QStringLiteral("^Sending (\\d+) of \\d+$"));
    QLabel* phase = frame.Form(7)->findChild<QLabel*>(QStringLiteral("phase"));
    if (phase == nullptr) return 1;
    if (!QTest::qWaitFor(
            [&] {
                const auto match = sending.match(phase->text());
                return match.hasMatch() && match.captured(1).toInt() >= 40;
            },
            60000))
        return 1;
    if (!GrabScreen(file("send-phase"))) return 1;
    return idle() ? 0 : 1;
}
