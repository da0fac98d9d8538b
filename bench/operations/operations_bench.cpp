// A full retrieval and a full upload against the logger simulator at 115200 baud, each next to
// its floor: what the protocol itself costs. The floor adds every wait and settle delay the
// operation has by design, for each command that awaits a reply its 1 ms poll wait and one
// 10 ms read interval after the reply's last byte, and every byte on the line at 10 bits a byte.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "link/operationrunner.h"
#include "link/serialport.h"
#include "tools/loggersim/loggersim.h"

namespace {

using namespace brevant;
using Clock = std::chrono::steady_clock;

constexpr int Baud = 115200;
constexpr int SettleMs = 50;
constexpr int ReplyWaitMs = 1 + 10;

class WaitingFrontEnd : public OperationFrontEnd {
public:
    void ShowProgress(int) override {}
    void ShowMessageBox(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
    void OperationFinished(const OperationOutcome& outcome) override {
        std::lock_guard<std::mutex> hold(mutex_);
        outcome_ = outcome;
        finished_ = true;
        done_.notify_all();
    }
    OperationOutcome Wait() {
        std::unique_lock<std::mutex> hold(mutex_);
        done_.wait(hold, [&] { return finished_; });
        return outcome_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    OperationOutcome outcome_;
};

bool AwaitsReply(const std::string& command) {
    return command != "\r" && command != "Exit\r" && command.rfind("Serial2 ", 0) != 0;
}

struct Run {
    double wallMs = 0;
    double floorMs = 0;
};

// Runs one operation and works out its floor from what actually crossed the line.
using Starter = StartResult (OperationRunner::*)(const ConfigurationModel&, OperationFrontEnd&);

Run Measure(Starter start, int fixedWaitsMs, benchmark::State& state) {
    sim::LoggerSimulator logger;
    logger.Start();
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);
    ConfigurationModel model = logger.Configuration();
    model.PcCom.Port = "COM250";
    model.PcCom.BaudRate = std::to_string(Baud);
    WaitingFrontEnd frontEnd;
    OperationRunner runner;  // the real timing
    const Clock::time_point begin = Clock::now();
    if (!(runner.*start)(model, frontEnd)) state.SkipWithError("the operation did not start");
    const OperationOutcome outcome = frontEnd.Wait();
    Run run;
    run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (outcome.linkError != LinkOk || !outcome.noResponseList.empty()) {
        state.SkipWithError("the operation failed");
    }

    double bytes = static_cast<double>(logger.BytesSent());
    double floor = fixedWaitsMs;
    for (const sim::LoggedCommand& c : logger.CommandLog()) {
        bytes += static_cast<double>(c.text.size());
        floor += SettleMs + (AwaitsReply(c.text) ? ReplyWaitMs : 0);
    }
    run.floorMs = floor + bytes * 10.0 * 1000.0 / Baud;
    logger.Stop();
    return run;
}

void Report(benchmark::State& state, const Run& run, const char* what) {
    state.counters["wall_ms"] = run.wallMs;
    state.counters["floor_ms"] = run.floorMs;
    state.counters["ratio"] = run.wallMs / run.floorMs;
    std::printf("%s at %d baud: wall %.1f ms, floor %.1f ms, ratio %.3f\n", what, Baud, run.wallMs,
                run.floorMs, run.wallMs / run.floorMs);
}

void FullRetrieval(benchmark::State& state) {
    // 150 + 150 after the wake-up and Exit, 100 after service mode, 100 before each of the nine
    // queries from SerialDriver? on, 100 after Modem? and System?, 100 before the port closes.
    constexpr int fixedWaitsMs = 150 + 150 + 100 + 9 * 100 + 2 * 100 + 100;
    Run run;
    for (auto _ : state) run = Measure(&OperationRunner::StartRetrieval, fixedWaitsMs, state);
    Report(state, run, "Full retrieval");
}
BENCHMARK(FullRetrieval)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void FullUpload(benchmark::State& state) {
    // 100 after the wake-up, 150 after Exit; 50 before each of the 169 line rows (a clock row
    // waits even when no clock line is due), 100 rather than 50 before the second EWS 0;
    // 50 + 50 around the Serial2 switch; 500 + 500 around the reopen; then 50, 50, 100, 50, 50
    // before the closing commands.
    constexpr int fixedWaitsMs =
        100 + 150 + 169 * 50 + 50 + 50 + 50 + 500 + 500 + 50 + 50 + 100 + 50 + 50 + 50;
    Run run;
    for (auto _ : state) run = Measure(&OperationRunner::StartUpload, fixedWaitsMs, state);
    Report(state, run, "Full upload");
}
BENCHMARK(FullUpload)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
