#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job: read a logger's whole
# configuration and keep it as a setup file.
#   bash scripts/run.sh                 the built-in simulated logger (no logger attached)
#   bash scripts/run.sh COM33 [FILE]    the logger on that port (see: brevantsetup-cli ports)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target brevantsetup-cli brevantsetup-loggersim
cli=build/release/cli/brevantsetup-cli
port=${1:-}
out=${2:-logger-setup.txt}

if [ -z "$port" ]; then
  # No logger attached: start the simulator and map its device to COM250.
  log=$(mktemp)
  build/release/tools/loggersim/brevantsetup-loggersim --com COM250 >"$log" 2>&1 &
  sim=$!
  trap 'kill $sim 2>/dev/null; rm -f "$log"' EXIT
  for _ in $(seq 100); do grep -q '^BREVANTSETUP_PORTMAP=' "$log" && break; sleep 0.05; done
  eval "export $(grep '^BREVANTSETUP_PORTMAP=' "$log")"
  port=COM250
  echo "No logger given: using the simulated logger ($BREVANTSETUP_PORTMAP)."
fi

"$cli" retrieve --port "$port" -o "$out"
echo "The logger's configuration is in $out ($(wc -l <"$out") lines)."
