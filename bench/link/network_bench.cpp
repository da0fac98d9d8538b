// A full retrieval from the logger simulator at the logger's real timing, on its
// pseudo-terminal directly and over loopback TCP through ser2net (raw, and Telnet with
// COM-port control), as a ratio to the direct one: what the network path costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/operationrunner.h"
#include "link/serialport.h"
#include "tests/support/deviceserver.h"
#include "bench/support/waitingfrontend.h"
#include "tools/loggersim/loggersim.h"

namespace {

using namespace brevant;
using Clock = std::chrono::steady_clock;
using Kind = test::DeviceServer::Kind;

using bench::WaitingFrontEnd;

// One retrieval's wall time in milliseconds, or a negative value when it failed.
double TimeRetrieval(const sim::LoggerSimulator& logger, const std::string& device) {
    setenv("BREVANTSETUP_PORTMAP", ("default=off COM40=" + device).c_str(), 1);
    ConfigurationModel model = logger.Configuration();
    model.PcCom.Port = "COM40";
    model.PcCom.BaudRate = std::to_string(logger.LineSpeed());
    WaitingFrontEnd frontEnd;
    OperationRunner runner;  // the real timing
    const Clock::time_point begin = Clock::now();
    if (!runner.StartRetrieval(model, frontEnd)) return -1;
    const OperationOutcome outcome = frontEnd.Wait();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    runner.Join();
    return outcome.linkError == LinkOk ? ms : -1;
}

// Direct and networked runs alternate, so that a slow moment of the machine weighs on both.
void Compare(benchmark::State& state, Kind kind, const char* name) {
    const std::string missing = test::DeviceServer::Unavailable(kind);
    if (!missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    sim::LoggerSimulator logger;
    logger.Start();
    test::DeviceServer server(kind, logger.DevicePath(), logger.LineSpeed());
    constexpr int Rounds = 3;
    double direct = 0;
    double networked = 0;
    for (auto _ : state) {
        for (int round = 0; round < Rounds; ++round) {
            const double viaPty = TimeRetrieval(logger, logger.DevicePath());
            const double viaTcp = TimeRetrieval(logger, server.Address());
            if (viaPty < 0 || viaTcp < 0) {
                state.SkipWithError("a retrieval failed");
                return;
            }
            direct += viaPty;
            networked += viaTcp;
        }
    }
    direct /= Rounds;
    networked /= Rounds;
    state.counters["direct_ms"] = direct;
    state.counters["network_ms"] = networked;
    state.counters["ratio"] = networked / direct;
    std::printf(
        "Full retrieval over %s: %.1f ms, on the pseudo-terminal: %.1f ms, ratio %.3f "
        "(goal at most 1.05)\n",
        name, networked, direct, networked / direct);
}

void RetrievalOverRawTcp(benchmark::State& state) {
    Compare(state, Kind::Ser2netRaw, "raw TCP through ser2net");
}
BENCHMARK(RetrievalOverRawTcp)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void RetrievalOverTelnetComPort(benchmark::State& state) {
    Compare(state, Kind::Ser2netRfc2217, "Telnet with COM-port control through ser2net");
}
BENCHMARK(RetrievalOverTelnetComPort)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
