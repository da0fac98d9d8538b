// Takes the picture of the live view: the program on its demo logger, a retrieval (so that the
// outputs give the table its data columns), then the live view reading until it has ROWS rows,
// with the air temperature, its minimum and maximum and the air pressure plotted, on two
// scales; grabbed at the window's start-up size for the screen.
// Usage, under a real display (one command line):
//   xvfb-run -a -s "-screen 0 1024x600x24" env QT_QPA_PLATFORM=xcb
//   brevant_liveview_screenshot docs/live-view.png [ROWS]
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdio>

#include "live/liveplot.h"
#include "live/liveview.h"
#include "tests/gui/app/apptestsupport.h"

using namespace brevant;
using namespace brevant::test;

int main(int argc, char** argv) {
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [ROWS]\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const std::size_t rows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUInt() : 30;
    auto app = StartProgram({QString(), true});
    if (!app) return 1;
    CMainFrame& frame = *app->MainFrame();

    Click(Control(frame, 1, 1506));
    if (!QTest::qWaitFor([&] { return !app->Document()->Runner().Running(); }, 60000)) return 1;
    QCoreApplication::sendPostedEvents();

    ClickFormButton(frame, CLiveView::Number);
    auto* live = dynamic_cast<CLiveView*>(frame.Form(CLiveView::Number));
    if (live == nullptr) return 1;
    QListWidget* columns = live->Plot()->ColumnList();
    for (const QString& name : {QStringLiteral("AirTemp"), QStringLiteral("AirTemp Min"),
                                QStringLiteral("AirTemp Max"), QStringLiteral("Pressure")}) {
        const QList<QListWidgetItem*> found = columns->findItems(name, Qt::MatchExactly);
        if (found.isEmpty()) return 1;
        found.front()->setCheckState(Qt::Checked);
    }
    Click(live->findChild<QPushButton*>(QString::number(CLiveView::StartButton)));
    const int timeoutMs = static_cast<int>(rows) * 5000 + 10000;
    if (!QTest::qWaitFor([&] { return live->Table().StoredRows() >= rows; }, timeoutMs)) return 1;
    QTest::qWait(1200);  // the status bar's figures of this second
    if (!frame.grab().save(output)) return 1;
    std::printf("%s\n", qPrintable(output));
    return 0;
}
