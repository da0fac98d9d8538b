// One configuration query with the logger simulator at 115200 bd, set against its floor: the
// 50 ms settle delay, the reply's bytes on the wire (10 bits a byte) and one 10 ms read
// interval. The reply streams in while the settle delay runs, so a ratio below 1 is expected.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/serialport.h"
#include "link/transact.h"
#include "tools/loggersim/loggersim.h"

namespace brevant {
namespace {

constexpr int LineSpeed = 115200;

void BM_TransactConfigQuery(benchmark::State& state) {
    sim::LoggerSimulator logger;
    logger.Start();
    const std::string portMap = "default=off COM250=" + logger.DevicePath();
    ::setenv("BREVANTSETUP_PORTMAP", portMap.c_str(), 1);
    if (logger.LineSpeed() != LineSpeed) {
        state.SkipWithError("the simulated logger does not run at 115200 bd");
        return;
    }
    LoggerPort.Open(250, LineSpeed);
    SerialTimeouts timeouts;
    timeouts.ReadInterval = 10;
    timeouts.ReadTotalConstant = 100;
    LoggerPort.SetTimeouts(timeouts);
    if (Transact(ProgramLink(), "Service\r", "Service mode started", 10) != TransactResult::Ok) {
        state.SkipWithError("the simulated logger did not enter service mode");
        return;
    }

    std::chrono::steady_clock::duration total{};
    std::size_t replyBytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const TransactResult result = Transact(ProgramLink(), "Config1?\r", "\r\nOK", 350);
        total += std::chrono::steady_clock::now() - start;
        if (result != TransactResult::Ok) {
            state.SkipWithError("no reply to Config1?");
            break;
        }
        // The reply ends with "\r\nOK\r\n"; the purge after the match may drop its last bytes
        // from the buffer, so count the reply as the logger sends it.
        replyBytes =
            static_cast<std::size_t>(std::strstr(ReceiveBuffer, "\r\nOK") - ReceiveBuffer) + 6;
    }
    LoggerPort.Close();
    if (state.iterations() == 0) return;

    const double transactMs = std::chrono::duration<double, std::milli>(total).count() /
                              static_cast<double>(state.iterations());
    const double floorMs =
        50.0 + static_cast<double>(replyBytes) * 10.0 * 1000.0 / LineSpeed + 10.0;
    state.counters["reply_bytes"] = static_cast<double>(replyBytes);
    state.counters["transact_ms"] = transactMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = transactMs / floorMs;
    std::printf("Config1? at %d bd: %zu reply bytes, Transact %.1f ms, floor %.1f ms, ratio %.2f\n",
                LineSpeed, replyBytes, transactMs, floorMs, transactMs / floorMs);
}
BENCHMARK(BM_TransactConfigQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace brevant

BENCHMARK_MAIN();
