// fleet retrieve of 32 simulated loggers beside one retrieval alone, at the logger's real
// timing, through the built program: what running them at once costs over running one (the goal
// is at most 1.3). Then a mixed fleet, one logger silent, beside that slowest member alone: a
// silent logger holds its row for its whole "No Response" time, so that is the fleet's floor.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/loggersim/loggersim.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// count simulators on COM1 upwards, the first silentCount of them silent, and a folder to run in.
class Loggers {
public:
    Loggers(int count, int silentCount) {
        std::string pattern = (fs::temp_directory_path() / "fleet-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        std::string map = "default=off";
        std::ofstream list(folder_ / "list.csv");
        for (int k = 0; k < count; ++k) {
            simulators_.push_back(std::make_unique<brevant::sim::LoggerSimulator>());
            if (k < silentCount) {
                brevant::sim::FaultOptions silent;
                silent.silent = true;
                simulators_.back()->SetFaults(silent);
            }
            simulators_.back()->Start();
            map += " COM" + std::to_string(k + 1) + "=" + simulators_.back()->DevicePath();
            list << "L" << k + 1 << ",COM" << k + 1 << ",l" << k + 1 << ".txt\n";
        }
        setenv("BREVANTSETUP_PORTMAP", map.c_str(), 1);
    }
    ~Loggers() {
        for (auto& simulator : simulators_) simulator->Stop();
        unsetenv("BREVANTSETUP_PORTMAP");
        fs::remove_all(folder_);
    }

    // Runs the program in the folder, its output discarded; the wall time in milliseconds.
    double Run(const std::vector<std::string>& args) const {
        const auto began = Clock::now();
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(folder_.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout) ||
                !std::freopen("/dev/null", "w", stderr))
                ::_exit(127);
            std::vector<char*> argv{const_cast<char*>(BREVANTSETUP_CLI)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(BREVANTSETUP_CLI, argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    }
    int LastStatus() const { return status_; }

private:
    fs::path folder_;
    std::vector<std::unique_ptr<brevant::sim::LoggerSimulator>> simulators_;
    mutable int status_ = 0;
};

void Report(benchmark::State& state, const char* what, double fleetMs, double aloneMs,
            const char* goal) {
    state.counters["fleet_ms"] = fleetMs;
    state.counters["alone_ms"] = aloneMs;
    state.counters["ratio"] = fleetMs / aloneMs;
    std::printf("%s: fleet %.0f ms, alone %.0f ms, ratio %.3f%s\n", what, fleetMs, aloneMs,
                fleetMs / aloneMs, goal);
}

void FleetRetrievalOf32BesideOneAlone(benchmark::State& state) {
    double fleetMs = 0, aloneMs = 0;
    for (auto _ : state) {
        Loggers loggers(32, 0);
        aloneMs = loggers.Run({"retrieve", "--port", "COM1", "-o", "alone.txt"});
        if (loggers.LastStatus() != 0) state.SkipWithError("the retrieval alone failed");
        fleetMs = loggers.Run({"fleet", "retrieve", "--list", "list.csv"});
        if (loggers.LastStatus() != 0) state.SkipWithError("the fleet retrieval failed");
    }
    Report(state, "fleet retrieve of 32 loggers beside one alone", fleetMs, aloneMs,
           " (goal: at most 1.3)");
}
BENCHMARK(FleetRetrievalOf32BesideOneAlone)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void MixedFleetBesideItsSlowestMemberAlone(benchmark::State& state) {
    double fleetMs = 0, aloneMs = 0;
    for (auto _ : state) {
        Loggers loggers(32, 1);
        aloneMs = loggers.Run({"retrieve", "--port", "COM1", "-o", "alone.txt"});
        if (loggers.LastStatus() != 3) state.SkipWithError("the silent logger alone did not exit 3");
        fleetMs = loggers.Run({"fleet", "retrieve", "--list", "list.csv"});
        if (loggers.LastStatus() != 3) state.SkipWithError("the mixed fleet did not exit 3");
    }
    Report(state, "fleet retrieve of 32 loggers, one silent, beside the silent one alone", fleetMs,
           aloneMs, " (goal: at most 1.3)");
}
BENCHMARK(MixedFleetBesideItsSlowestMemberAlone)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
