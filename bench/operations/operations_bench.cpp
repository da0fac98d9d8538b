// A full retrieval and a full upload against the logger simulator at 115200 baud, each next to
// its floor: what the protocol itself costs. The floor adds every wait and settle delay the
// operation has by design, for each command that awaits a reply its 1 ms poll wait and one
// 10 ms read interval after the reply's last byte, and every byte on the line at 10 bits a byte.
// Then Quick Send of one changed setting, its backup and read-back included, beside a full send.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "link/operationrunner.h"
#include "link/serialport.h"
#include "bench/support/waitingfrontend.h"
#include "tools/loggersim/loggersim.h"

namespace {

using namespace brevant;
using Clock = std::chrono::steady_clock;

constexpr int Baud = 115200;
constexpr int SettleMs = 50;
constexpr int ReplyWaitMs = 1 + 10;

using bench::WaitingFrontEnd;

bool AwaitsReply(const std::string& command) {
    return command != "\r" && command != "Exit\r" && command.rfind("Serial2 ", 0) != 0;
}

struct Run {
    double wallMs = 0;
    double floorMs = 0;
};

// The floor of what crossed the line to and from this logger, beside the fixed waits.
double FloorMs(const sim::LoggerSimulator& logger, int fixedWaitsMs) {
    double bytes = static_cast<double>(logger.BytesSent());
    double floor = fixedWaitsMs;
    for (const sim::LoggedCommand& c : logger.CommandLog()) {
        bytes += static_cast<double>(c.text.size());
        floor += SettleMs + (AwaitsReply(c.text) ? ReplyWaitMs : 0);
    }
    return floor + bytes * 10.0 * 1000.0 / Baud;
}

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

    run.floorMs = FloorMs(logger, fixedWaitsMs);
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

// 150 + 150 after the wake-up and Exit, 100 after service mode, 100 before each query from
// SerialDriver? on, 100 after Modem? and System? (settles), 100 before the port closes.
constexpr int ReadWaitsMs(int queries, int settles) {
    return 150 + 150 + 100 + queries * 100 + settles * 100 + 100;
}
constexpr int RetrievalWaitsMs = ReadWaitsMs(9, 2);

void FullRetrieval(benchmark::State& state) {
    Run run;
    for (auto _ : state) run = Measure(&OperationRunner::StartRetrieval, RetrievalWaitsMs, state);
    Report(state, run, "Full retrieval");
}
BENCHMARK(FullRetrieval)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The upload's waits for rows line rows: 100 after the wake-up, 150 after Exit; 50 before each
// row (a clock row waits even when no clock line is due), 100 rather than 50 before the second
// EWS 0; 50 + 50 around the Serial2 switch; 500 + 500 around the reopen; then 50, 50, 100, 50,
// 50 before the closing commands.
constexpr int UploadWaitsMs(int rows) {
    return 100 + 150 + rows * 50 + 50 + 50 + 50 + 500 + 500 + 50 + 50 + 100 + 50 + 50 + 50;
}

void FullUpload(benchmark::State& state) {
    Run run;
    // 165 configuration lines, both EWS 0 and the two clock rows.
    for (auto _ : state) run = Measure(&OperationRunner::StartUpload, UploadWaitsMs(169), state);
    Report(state, run, "Full upload");
}
BENCHMARK(FullUpload)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

using SendStarter =
    std::function<StartResult(OperationRunner&, const ConfigurationModel&, OperationFrontEnd&)>;

// One send of the logger's own configuration with one setting changed, on a fresh logger, at
// the real timing: its wall time and its floor.
Run TimeSend(const SendStarter& start, int fixedWaitsMs, benchmark::State& state) {
    sim::LoggerSimulator logger;
    logger.Start();
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM250=" + logger.DevicePath()).c_str(), 1);
    ConfigurationModel model = logger.Configuration();
    model.PcCom.Port = "COM250";
    model.PcCom.BaudRate = std::to_string(Baud);
    model.Outputs[11].Alias = "Gauge";
    WaitingFrontEnd frontEnd;
    OperationRunner runner;
    const Clock::time_point begin = Clock::now();
    if (!start(runner, model, frontEnd)) state.SkipWithError("the send did not start");
    const OperationOutcome outcome = frontEnd.Wait();
    Run run;
    run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    runner.Join();
    const bool held =
        !outcome.checks || SendVerdict(outcome) == "The logger holds every setting that was sent.";
    if (outcome.linkError != LinkOk || !outcome.noResponseList.empty() || !held)
        state.SkipWithError("the send failed");
    run.floorMs = FloorMs(logger, fixedWaitsMs);
    logger.Stop();
    return run;
}

void QuickSendBesideFullSend(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "quicksend-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) state.SkipWithError("no temporary folder");
    SendChecks checks;
    checks.backup = true;
    checks.backupFolder = folder + "/backups";
    checks.verify = true;
    checks.changedOnly = true;
    // A retrieval before; both EWS 0, the changed line and the two clock rows; then the
    // read-back of the output's section and those of the frame's EWS and Serial2 lines
    // (Config4?, EarlyWarning?, System? with its settle).
    constexpr int quickWaitsMs = RetrievalWaitsMs + UploadWaitsMs(5) + ReadWaitsMs(3, 1);
    Run quick;
    Run full;
    for (auto _ : state) {
        quick = TimeSend(
            [&checks](OperationRunner& runner, const ConfigurationModel& model,
                      OperationFrontEnd& frontEnd) {
                return runner.StartCheckedUpload(model, checks, frontEnd);
            },
            quickWaitsMs, state);
        full = TimeSend(
            [](OperationRunner& runner, const ConfigurationModel& model,
               OperationFrontEnd& frontEnd) { return runner.StartUpload(model, frontEnd); },
            UploadWaitsMs(169), state);
    }
    std::filesystem::remove_all(folder);
    const double ratio = quick.wallMs / full.wallMs;
    state.counters["quick_send_ms"] = quick.wallMs;
    state.counters["full_send_ms"] = full.wallMs;
    state.counters["ratio"] = ratio;
    state.counters["floor_ratio"] = quick.floorMs / full.floorMs;
    std::printf(
        "Quick Send of one changed setting at %d baud, backup and verify included: wall %.1f ms "
        "(floor %.1f ms)\n"
        "Full send (plain upload): wall %.1f ms (floor %.1f ms)\n"
        "Ratio %.3f, goal at most 0.35: %s (the floors' ratio is %.3f)\n",
        Baud, quick.wallMs, quick.floorMs, full.wallMs, full.floorMs, ratio,
        ratio <= 0.35 ? "met" : "NOT met", quick.floorMs / full.floorMs);
}
BENCHMARK(QuickSendBesideFullSend)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
