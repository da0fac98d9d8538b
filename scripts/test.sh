#!/usr/bin/env bash
# Installs what is missing, builds the program three ways and runs every test:
# a plain build, one under AddressSanitizer and UndefinedBehaviorSanitizer (the whole suite),
# and one under ThreadSanitizer (the core's threaded suites). Any failure or report fails the run,
# and so does a run that selects no test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt and the system libraries under it keep some allocations for the life of the process.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

build() {  # dir, sanitizer
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_SANITIZE="$2" "${@:3}" >/dev/null
  cmake --build "$1" -j "$jobs"
}

build build/release ""
(cd build/release && ctest --output-on-failure --no-tests=error -j "$jobs")

build build/asan "address,undefined" -DBREVANT_BUILD_BENCHMARKS=OFF
(cd build/asan && ctest --output-on-failure --no-tests=error -j "$jobs")

# Debian's Qt is not built for ThreadSanitizer (it reports false races), and the threads live
# in the core: this run leaves the desktop out.
build build/tsan "thread" -DBREVANT_BUILD_GUI=OFF -DBREVANT_BUILD_BENCHMARKS=OFF
(cd build/tsan && ctest --output-on-failure --no-tests=error -j "$jobs" -L threads)

# The Debian package from the plain build, installed here and run from /usr/bin.
bash scripts/package.sh
echo "All test runs passed."
