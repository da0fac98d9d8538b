// How long the desktop program takes from its start to its main window on the screen, beside an
// empty QMainWindow started the same way (the same executable, the same Qt start-up), and how
// long one switch between forms takes with all nine forms registered.
//
// Each start is a fresh process: the time runs from spawning it until it reports its window's
// first frame drawn. The program's new document probes all 255 COM ports; the port map points at
// nothing (BREVANTSETUP_PORTMAP=default=off), so the figure is the program's own work.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/mainfrm.h"
#include "app/talmarsetup.h"
#include "document/talmarsetupdoc.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Starts = 21;     // of each kind, interleaved
constexpr int Switches = 900;  // 100 rounds through the nine forms
constexpr double RatioGoal = 1.5;

// Reports on standard output and ends the process at once: the parent's clock stops when the
// line arrives, and tearing down is no part of the start.
[[noreturn]] void Report() {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

// Reports once the window's first frame has been drawn: the first paint event starts the frame,
// which is drawn and handed to the screen in one go. The report is posted behind it at high
// priority, so that it comes before anything else the program queued meanwhile.
class FirstFrame : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) Report();
        return QObject::event(event);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool posted_ = false;
};

enum class Child { Empty, OneText, ProgramShown, ProgramReady };

int RunChild(int argc, char** argv, Child kind) {
    QApplication application(argc, argv);
    FirstFrame firstFrame;
    if (kind != Child::ProgramReady) application.installEventFilter(&firstFrame);
    if (kind == Child::Empty || kind == Child::OneText) {
        QMainWindow window;
        window.resize(brevant::CMainFrame::InitialWidth, brevant::CMainFrame::InitialHeight);
        // A window that draws no text never starts the font machinery; one word does.
        if (kind == Child::OneText) window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.show();
        return QApplication::exec();
    }
    brevant::CTalmarSetupApp app;
    if (!app.InitInstance({})) return 1;
    QObject::connect(app.MainFrame(), &brevant::CMainFrame::FormViewsBuilt, [] { Report(); });
    return QApplication::exec();
}

// Milliseconds from spawning "self --child kind" until it reports its window painted.
double TimeStart(const char* self, const char* kind) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) std::exit(2);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* const arguments[] = {const_cast<char*>(self), const_cast<char*>("--child"),
                               const_cast<char*>(kind), nullptr};
    const Clock::time_point started = Clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, self, &actions, nullptr, arguments, environ) != 0) std::exit(2);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string reply;
    char c = 0;
    while (reply.find('\n') == std::string::npos && read(pipeEnds[0], &c, 1) == 1) reply += c;
    const Clock::time_point shown = Clock::now();
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (reply != "shown\n") {
        std::fprintf(stderr, "the %s start did not report its window\n", kind);
        std::exit(2);
    }
    return std::chrono::duration<double, std::milli>(shown - started).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void TimeSwitching(int argc, char** argv) {
    QApplication application(argc, argv);
    brevant::CTalmarSetupApp app;
    if (!app.InitInstance({})) std::exit(2);
    QApplication::processEvents();
    brevant::CMainFrame& frame = *app.MainFrame();
    std::vector<double> times;
    times.reserve(Switches);
    for (int i = 0; i < Switches; ++i) {
        const int form = brevant::FormCommands[i % 9].formNumber;
        const Clock::time_point before = Clock::now();
        frame.SwitchToForm(form);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        if (i % 9 == 8) QApplication::processEvents();  // let the forms paint between rounds
    }
    double total = 0;
    for (double t : times) total += t;
    std::printf(
        "SwitchToForm, nine forms registered: mean %.0f us, median %.0f us, "
        "slowest %.0f us (%d switches)\n",
        total / times.size(), Median(times), *std::max_element(times.begin(), times.end()),
        Switches);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("BREVANTSETUP_PORTMAP", "default=off", 1);
    // A display is not needed: unless told otherwise, Qt draws offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        const std::string kind = argv[2];
        return RunChild(argc, argv,
                        kind == "empty"     ? Child::Empty
                        : kind == "text"    ? Child::OneText
                        : kind == "program" ? Child::ProgramShown
                                            : Child::ProgramReady);
    }

    std::vector<double> program;
    std::vector<double> ready;
    std::vector<double> empty;
    std::vector<double> oneText;
    TimeStart(argv[0], "empty");  // warm the caches once
    for (int i = 0; i < Starts; ++i) {
        empty.push_back(TimeStart(argv[0], "empty"));
        program.push_back(TimeStart(argv[0], "program"));
        oneText.push_back(TimeStart(argv[0], "text"));
        ready.push_back(TimeStart(argv[0], "ready"));
    }
    const double programMs = Median(program);
    const double emptyMs = Median(empty);
    const double oneTextMs = Median(oneText);
    std::printf("Qt platform: %s\n", std::getenv("QT_QPA_PLATFORM"));
    std::printf("Start to main window shown (median of %d, 255 ports probed, port map empty):\n",
                Starts);
    std::printf("  BrevantSetup                         %7.1f ms\n", programMs);
    std::printf(
        "  empty QMainWindow                    %7.1f ms   ratio %.2f (goal at most %.1f)\n",
        emptyMs, programMs / emptyMs, RatioGoal);
    std::printf("  QMainWindow showing one status text  %7.1f ms   ratio %.2f\n", oneTextMs,
                programMs / oneTextMs);
    std::printf("Start to all nine forms built (forms 2 to 9 follow the first frame): %.1f ms\n",
                Median(ready));
    TimeSwitching(argc, argv);
    return 0;
}
