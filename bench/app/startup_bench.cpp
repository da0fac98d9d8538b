// How long the desktop program takes from its start to its main window on the screen, and until
// it is idle after that first frame, beside an empty QMainWindow started the same way (the same
// executable, the same Qt start-up); how many frames the window draws in its first second; how
// long each form takes to appear when it is first shown; and how long one switch between forms
// takes once all nine are built.
//
// Each start is a fresh process: the time runs from spawning it until it reports. The program's
// new document probes all 255 COM ports; the port map points at nothing
// (BREVANTSETUP_PORTMAP=default=off), so the figure is the program's own work.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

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
#include "forms/formregistry.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Starts = 21;     // of each kind, interleaved
constexpr int Switches = 900;  // 100 rounds through the nine forms
constexpr double ShownGoal = 1.2;
constexpr double IdleGoal = 1.5;
constexpr double FirstShowGoalMs = 100;

// Reports on standard output and ends the process at once: the parent's clock stops when the
// line arrives, and tearing down is no part of the start.
[[noreturn]] void Report(const char* line = "shown") {
    std::printf("%s\n", line);
    std::fflush(stdout);
    std::_Exit(0);
}

enum class Until { Shown, Idle, FramesCounted };

// Watches the whole application for the window's first frame: the first paint event starts the
// frame, which is drawn and handed to the screen in one go. Shown reports behind it, posted at
// high priority so that it comes before anything else the program queued meanwhile; Idle
// reports when the event loop has nothing left to do after it and waits; FramesCounted reports
// how many frames the window drew in its first second.
class FirstFrame : public QObject {
public:
    explicit FirstFrame(Until until) : until_(until) {}

    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) return QObject::event(event);
        if (until_ == Until::Shown) Report();
        if (until_ == Until::Idle) {
            connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                    this, [] { Report(); });
        } else {
            QTimer::singleShot(1000, this, [this] { Report(std::to_string(frames_).c_str()); });
        }
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A top-level window's update request is one frame drawn and handed to the screen.
        if (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            ++frames_;
        if (event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Until until_;
    bool posted_ = false;
    int frames_ = 0;
};

enum class Child { Empty, EmptyIdle, OneText, Program, ProgramIdle, ProgramFrames };

int RunChild(int argc, char** argv, Child kind) {
    QApplication application(argc, argv);
    FirstFrame firstFrame(kind == Child::EmptyIdle || kind == Child::ProgramIdle ? Until::Idle
                          : kind == Child::ProgramFrames ? Until::FramesCounted
                                                         : Until::Shown);
    application.installEventFilter(&firstFrame);
    if (kind == Child::Empty || kind == Child::EmptyIdle || kind == Child::OneText) {
        QMainWindow window;
        window.resize(brevant::CMainFrame::InitialWidth, brevant::CMainFrame::InitialHeight);
        // A window that draws no text never starts the font machinery; one word does.
        if (kind == Child::OneText) window.statusBar()->showMessage(QStringLiteral("Ready"));
        window.show();
        return QApplication::exec();
    }
    brevant::CTalmarSetupApp app;
    if (!app.InitInstance({})) return 1;
    return QApplication::exec();
}

// Milliseconds from spawning "self --child kind" until it reports; its report in reply.
double TimeStart(const char* self, const char* kind, std::string* reported = nullptr) {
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
    if (reply.empty() || reply.back() != '\n') {
        std::fprintf(stderr, "the %s start did not report its window\n", kind);
        std::exit(2);
    }
    if (reported != nullptr) *reported = reply.substr(0, reply.size() - 1);
    return std::chrono::duration<double, std::milli>(shown - started).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each form's first show, from the toolbar's switch until its first frame is drawn, then the
// switches between forms once all nine are built.
void TimeSwitching(int argc, char** argv) {
    QApplication application(argc, argv);
    brevant::CTalmarSetupApp app;
    if (!app.InitInstance({})) std::exit(2);
    QApplication::processEvents();
    brevant::CMainFrame& frame = *app.MainFrame();
    std::printf("First show of each form, switch and first frame (goal under %.0f ms):\n",
                FirstShowGoalMs);
    double slowest = 0;
    for (const brevant::FormRegistration& form : brevant::FormRegistry) {
        if (form.number == 1) continue;  // shown at start
        QElapsedTimer shown;
        shown.start();
        frame.SwitchToForm(form.number);
        frame.repaint();  // what the next frame draws, drawn now
        const double ms = shown.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, ms);
        std::printf("  %-8s %6.1f ms\n", form.caption, ms);
        QApplication::processEvents();
    }
    std::printf("  slowest  %6.1f ms\n", slowest);

    std::vector<double> times;
    times.reserve(Switches);
    for (int i = 0; i < Switches; ++i) {
        const int form = brevant::FormRegistry[i % 9].number;
        const Clock::time_point before = Clock::now();
        frame.SwitchToForm(form);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
        if (i % 9 == 8) QApplication::processEvents();  // let the forms paint between rounds
    }
    double total = 0;
    for (double t : times) total += t;
    std::printf(
        "SwitchToForm, nine forms built: mean %.0f us, median %.0f us, "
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
                        kind == "empty"          ? Child::Empty
                        : kind == "empty-idle"   ? Child::EmptyIdle
                        : kind == "text"         ? Child::OneText
                        : kind == "program"      ? Child::Program
                        : kind == "program-idle" ? Child::ProgramIdle
                                                 : Child::ProgramFrames);
    }

    std::vector<double> program;
    std::vector<double> programIdle;
    std::vector<double> empty;
    std::vector<double> emptyIdle;
    std::vector<double> oneText;
    std::vector<int> frames;
    TimeStart(argv[0], "empty");  // warm the caches once
    for (int i = 0; i < Starts; ++i) {
        empty.push_back(TimeStart(argv[0], "empty"));
        program.push_back(TimeStart(argv[0], "program"));
        emptyIdle.push_back(TimeStart(argv[0], "empty-idle"));
        programIdle.push_back(TimeStart(argv[0], "program-idle"));
        oneText.push_back(TimeStart(argv[0], "text"));
    }
    for (int i = 0; i < 3; ++i) {
        std::string counted;
        TimeStart(argv[0], "program-frames", &counted);
        frames.push_back(std::atoi(counted.c_str()));
    }
    const double programMs = Median(program);
    const double programIdleMs = Median(programIdle);
    const double emptyMs = Median(empty);
    const double emptyIdleMs = Median(emptyIdle);
    std::printf("Qt platform: %s\n", std::getenv("QT_QPA_PLATFORM"));
    std::printf("Start to main window shown (median of %d, 255 ports probed, port map empty):\n",
                Starts);
    std::printf("  BrevantSetup                         %7.1f ms\n", programMs);
    std::printf(
        "  empty QMainWindow                    %7.1f ms   ratio %.2f (goal at most %.1f)\n",
        emptyMs, programMs / emptyMs, ShownGoal);
    std::printf("  QMainWindow showing one status text  %7.1f ms   ratio %.2f\n", Median(oneText),
                programMs / Median(oneText));
    std::printf("Start to painted and idle (the event loop waits after the first frame):\n");
    std::printf("  BrevantSetup                         %7.1f ms\n", programIdleMs);
    std::printf(
        "  empty QMainWindow                    %7.1f ms   ratio %.2f (goal at most %.1f)\n",
        emptyIdleMs, programIdleMs / emptyIdleMs, IdleGoal);
    std::printf("  against the empty window shown                  ratio %.2f\n",
                programIdleMs / emptyMs);
    std::printf("Frames the window draws in its first second (three starts): %d, %d, %d\n",
                frames[0], frames[1], frames[2]);
    TimeSwitching(argc, argv);
    return 0;
}
