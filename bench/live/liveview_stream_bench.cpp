// Whether the live view keeps up with a logger printing at the full speed of its line: a
// stream of data lines at 115200 bps (11520 bytes a second, 8N1) for 60 s through a
// pseudo-terminal into the desktop program's live view, shown in the main window with the
// pressure and the temperature plotted. Prints the lines shown in the table against the lines
// sent, whether they kept their order, and the program's CPU time per line (the reading and
// the window together; the writer is a process of its own and not counted).
//
// The writer does not wait for the reader: like a serial port without flow control, bytes the
// terminal cannot take any more are lost, so a reader that falls behind loses lines.
//
// Usage: liveview_stream_bench [SECONDS]   (60 unless given)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/mainfrm.h"
#include "app/talmarsetup.h"
#include "document/talmarsetupdoc.h"
#include "link/operations.h"
#include "link/serialport.h"
#include "live/liveplot.h"
#include "live/liveview.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LineSpeed = 115200;
constexpr double BytesPerSecond = LineSpeed / 10.0;  // a start bit, 8 data bits, a stop bit
constexpr double CpuGoalMs = 0.5;
const char* const PortName = "COM250";

// Line n as a weather logger prints it, one measurement a second of its own clock: the
// sequence number first (to check that no line went missing or moved), then values of very
// different size, as pressure and temperature are.
std::string Line(long n) {
    const long second = n % 86400;
    char text[160];
    std::snprintf(text, sizeof text,
                  "17.12.2026 %02ld:%02ld:%02ld %ld %.2f %.2f %.1f %.1f %.2f\r\n", second / 3600,
                  second / 60 % 60, second % 60, n, 1010.0 + (n % 700) / 100.0,
                  20.0 + (n % 300) / 100.0 - 1.5, 60.0 + (n % 200) / 10.0, (n % 97) / 10.0,
                  12.6 + (n % 50) / 100.0);
    return text;
}

// The writer, in a process of its own: waits for the go byte, then writes lines at the
// line's pace for the given time, dropping what the terminal does not take. Reports the
// number of lines it began to write.
[[noreturn]] void RunWriter(int master, int go, int report, int seconds) {
    char byte = 0;
    if (read(go, &byte, 1) != 1) _exit(1);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    long lines = 0;
    double sent = 0;  // bytes put on the line, lost ones included
    std::string out;
    for (Clock::time_point now = start; now < end; now = Clock::now()) {
        const double due = std::chrono::duration<double>(now - start).count() * BytesPerSecond;
        out.clear();
        while (sent + static_cast<double>(out.size()) < due) out += Line(lines++);
        sent += static_cast<double>(out.size());
        // What the terminal does not take is lost, as on a port that overflows.
        if (!out.empty() && write(master, out.data(), out.size()) < 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (write(report, &lines, sizeof lines) != sizeof lines) _exit(1);
    _exit(0);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until done() or the time is up, looking every 10 ms: the program's own
// events are handled as they come, and the looking costs next to nothing.
template <typename Done>
bool Wait(Done done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (done() || timer.elapsed() > milliseconds) loop.quit();
    });
    look.start(10);
    if (!done()) loop.exec();
    return done();
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
        return 2;
    }
    // The logger's side of the line, and the writer, before any thread starts.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pseudo-terminal");
        return 2;
    }
    const std::string device = ptsname(master);
    int go[2], report[2];
    if (pipe(go) != 0 || pipe(report) != 0) return 2;
    const pid_t writer = fork();
    if (writer == 0) RunWriter(master, go[0], report[1], seconds);

    // The program's settings go to a folder of their own, not to the user's.
    char settings[] = "/tmp/liveview-bench-XXXXXX";
    if (mkdtemp(settings) == nullptr) return 2;
    setenv("XDG_CONFIG_HOME", settings, 1);
    const std::string map = std::string("default=off ") + PortName + "=" + device;
    setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    brevant::CTalmarSetupApp app;
    if (!app.InitInstance({QString(), false, brevant::LinkTiming::Real()})) return 2;
    brevant::CMainFrame& frame = *app.MainFrame();
    frame.EnsureFormViews();

    brevant::ConfigurationModel& model = app.Document()->Model();
    model.PcCom.Port = PortName;
    model.PcCom.BaudRate = std::to_string(LineSpeed);
    model.System.DataFormat = "Default";
    const char* const aliases[] = {"Seq", "Pressure", "AirTemp", "Humidity", "Wind", "Battery"};
    for (int k = 0; k < 6; ++k) model.Outputs[k] = {"A" + std::to_string(k + 1), 0, 0, 0, 0, "",
                                                    aliases[k]};
    frame.SwitchToForm(brevant::CLiveView::Number);
    auto* live = dynamic_cast<brevant::CLiveView*>(frame.Form(brevant::CLiveView::Number));
    if (live == nullptr) return 2;
    // The plot draws the pressure and the temperature, on two scales.
    live->Plot()->SetTicked(1, true);
    live->Plot()->SetTicked(2, true);
    live->Plot()->SetTicked(0, false);
    live->OnStart();
    brevant::CSerialPort& port = app.Document()->Runner().Port();
    if (!Wait([&] { return port.IsOpen(); }, 5000)) return 2;
    Wait([] { return false; }, 300);  // the reading's first pass

    const double cpuBefore = CpuSeconds();
    const Clock::time_point start = Clock::now();
    if (write(go[1], "g", 1) != 1) return 2;
    long sent = 0;
    Wait([&] { return Clock::now() - start > std::chrono::seconds(seconds); }, seconds * 1000 + 5000);
    if (read(report[0], &sent, sizeof sent) != sizeof sent) return 2;
    // What is still on its way: until a second passes without a new row.
    std::size_t rows = live->Table().StoredRows();
    for (int i = 0; i < 30; ++i) {
        Wait([] { return false; }, 1000);
        const std::size_t now = live->Table().StoredRows();
        if (now == rows) break;
        rows = now;
    }
    const double cpu = CpuSeconds() - cpuBefore;
    live->OnStop();
    Wait([&] { return !app.Document()->Runner().Running(); }, 5000);
    waitpid(writer, nullptr, 0);

    // The rows in the order received: each should carry the next sequence number.
    const brevant::LiveTableModel& table = live->Table();
    std::size_t exact = 0, backwards = 0;
    long previous = -1;
    for (std::size_t row = 0; row < table.StoredRows(); ++row) {
        const long number = std::atol(std::string(table.Cell(row, 2)).c_str());
        if (number == static_cast<long>(row)) ++exact;
        if (number <= previous) ++backwards;
        previous = number;
    }
    const double cpuPerLineMs = rows > 0 ? cpu * 1000.0 / static_cast<double>(rows) : 0.0;
    std::printf("Qt platform: %s\n", std::getenv("QT_QPA_PLATFORM"));
    std::printf("%d s of data lines at %d bps (%.0f bytes a second, %zu bytes a line) through a "
                "pseudo-terminal into the live view:\n",
                seconds, LineSpeed, BytesPerSecond, Line(0).size());
    std::printf("  lines sent %ld, lines shown %zu (%.1f %%), shown as sent and in place %zu, "
                "out of order %zu\n",
                sent, rows,
                sent > 0 ? 100.0 * static_cast<double>(rows) / static_cast<double>(sent) : 0.0,
                exact, backwards);
    std::printf("  CPU %.2f s, %.3f ms a line shown (goal at most %.1f ms)\n", cpu, cpuPerLineMs,
                CpuGoalMs);
    const bool all = sent > 0 && rows == static_cast<std::size_t>(sent) &&
                     exact == static_cast<std::size_t>(sent);
    std::printf("Every line shown in order: %s; CPU a line: %s\n", all ? "met" : "NOT met",
                rows > 0 && cpuPerLineMs <= CpuGoalMs ? "met" : "NOT met");
    close(master);
    std::filesystem::remove_all(settings);
    return 0;
}
