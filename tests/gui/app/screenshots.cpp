// Takes the README's pictures of the forms: the program started on its demo logger, a
// retrieval, then each form shown and grabbed at the window's start-up size, or filling the
// screen as a maximised window does. A form number followed by "s" is grabbed scrolled to its
// end, and its file named "-scrolled".
// Usage: brevant_screenshots OUTPUT_FOLDER [--fill-screen] [--suffix=TEXT] [FORM[s]...]
//   (run under a real display, e.g. Xvfb)
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

#include "apptestsupport.h"

using namespace brevant;
using namespace brevant::test;

namespace {

const char* const FileNames[] = {"",           "analog-form", "digital-form", "serial-form",
                                 "internal-form", "outputs-form", "ews-form",  "system-form",
                                 "modem-form"};

}  // namespace

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [FORM...]\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const QDir output(QString::fromLocal8Bit(argv[1]));
    // The forms as the program builds them, each when it is first shown.
    auto app = StartProgram({QString(), true}, StartedForms::AsBuilt);
    if (!app) return 1;
    CMainFrame& frame = *app->MainFrame();

    ClickFormButton(frame, 1);
    Click(Control(frame, 1, 1506));
    if (!QTest::qWaitFor([&] { return !app->Document()->Runner().Running(); }, 60000)) return 1;
    QCoreApplication::sendPostedEvents();

    QString suffix;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--fill-screen")) {
            // No window manager maximises it under Xvfb.
            frame.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            QTest::qWait(200);
            continue;
        }
        if (argument.startsWith(QLatin1String("--suffix="))) {
            suffix = argument.mid(9);
            continue;
        }
        const bool scrolled = argument.endsWith(QLatin1Char('s'));
        const int form = (scrolled ? argument.chopped(1) : argument).toInt();
        if (form < 1 || form > 8) return 2;
        ClickFormButton(frame, form);
        QTest::qWait(200);  // the first visit lays the form out
        if (scrolled) {
            auto* area = frame.Form(form)->findChild<QScrollArea*>();
            if (area == nullptr) return 1;
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
            QTest::qWait(200);
        }
        const QString path = output.filePath(QString::fromLatin1(FileNames[form]) +
                                             (scrolled ? QStringLiteral("-scrolled") : QString()) +
                                             suffix + ".png");
        if (!frame.grab().save(path)) return 1;
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
