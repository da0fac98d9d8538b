#!/usr/bin/env bash
# Installs what is missing, builds the program and runs its main job.
#   bash scripts/run.sh                 the desktop program on the built-in simulated logger
#                                       (--demo); without a display, the command-line retrieval
#                                       of the simulated logger's configuration instead
#   bash scripts/run.sh COM33 [FILE]    read the configuration of the logger on that port (see:
#                                       brevantsetup-cli ports) into FILE (logger-setup.txt)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target brevantsetup brevantsetup-cli brevantsetup-loggersim
cli=build/release/cli/brevantsetup-cli
port=${1:-}
out=${2:-logger-setup.txt}

if [ -z "$port" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  exec build/release/app/brevantsetup --demo
fi

if [ -z "$port" ]; then
  echo "No display: running the command-line retrieval instead of the desktop program."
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
