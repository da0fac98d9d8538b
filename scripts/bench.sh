#!/usr/bin/env bash
# Builds the benchmarks in release mode and prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVANT_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench -j "$(nproc)" \
  --target configtext_bench transact_bench network_bench operations_bench fleet_bench \
           startup_bench livetable_bench
build/bench/bench/configtext/configtext_bench
build/bench/bench/link/transact_bench
build/bench/bench/operations/operations_bench
# The network path beside the pseudo-terminal, through ser2net on loopback.
build/bench/bench/link/network_bench
# fleet retrieve of 32 simulated loggers beside one alone.
build/bench/bench/fleet/fleet_bench
# The desktop's start-up: offscreen, and no port in the map, as on a PC with nothing attached.
QT_QPA_PLATFORM=offscreen BREVANTSETUP_PORTMAP=default=off build/bench/bench/app/startup_bench
# The live table's memory and time per row beside a QTableWidget's, offscreen.
QT_QPA_PLATFORM=offscreen build/bench/bench/live/livetable_bench
