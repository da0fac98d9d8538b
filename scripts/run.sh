#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target brevantsetup-cli
out=${1:-new-setup.txt}
./build/release/cli/brevantsetup-cli new -o "$out"
echo "Wrote a new configuration to $out"
