#!/usr/bin/env bash
# Installs what is missing, builds the program three ways and runs every test:
# a plain build, one under AddressSanitizer and UndefinedBehaviorSanitizer (the whole suite),
# and one under ThreadSanitizer (the core's threaded suites). Any failure or report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

build() {  # dir, sanitizer
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_SANITIZE="$2" >/dev/null
  cmake --build "$1" -j "$jobs"
}

build build/release ""
(cd build/release && ctest --output-on-failure -j "$jobs")

build build/asan "address,undefined"
(cd build/asan && ctest --output-on-failure -j "$jobs")

build build/tsan "thread"
(cd build/tsan && ctest --output-on-failure -j "$jobs" -L threads --no-tests=ignore)
echo "All test runs passed."
