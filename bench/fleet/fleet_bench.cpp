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

// Times COM1 alone, then the fleet of 32 with silentCount silent loggers; both must end with
// status, as a silent COM1 alone and a fleet holding it do.
void CompareFleetWithAlone(benchmark::State& state, int silentCount, int status, const char* what) {
    double fleetMs = 0, aloneMs = 0;
    for (auto _ : state) {
        Loggers loggers(32, silentCount);
        aloneMs = loggers.Run({"retrieve", "--port", "COM1", "-o", "alone.txt"});
        if (loggers.LastStatus() != status) state.SkipWithError("COM1 alone ended otherwise");
        fleetMs = loggers.Run({"fleet", "retrieve", "--list", "list.csv"});
        if (loggers.LastStatus() != status) state.SkipWithError("the fleet ended otherwise");
    }
    state.counters["fleet_ms"] = fleetMs;
    state.counters["alone_ms"] = aloneMs;
    state.counters["ratio"] = fleetMs / aloneMs;
    std::printf("%s: fleet %.0f ms, alone %.0f ms, ratio %.3f (goal: at most 1.3)\n", what, fleetMs,
                aloneMs, fleetMs / aloneMs);
}

void FleetRetrievalOf32BesideOneAlone(benchmark::State& state) {
    CompareFleetWithAlone(state, 0, 0, "fleet retrieve of 32 loggers beside one alone");
}
BENCHMARK(FleetRetrievalOf32BesideOneAlone)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void MixedFleetBesideItsSlowestMemberAlone(benchmark::State& state) {
    CompareFleetWithAlone(state, 1, 3,
                          "fleet retrieve of 32 loggers, one silent, beside the silent one alone");
}
BENCHMARK(MixedFleetBesideItsSlowestMemberAlone)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
