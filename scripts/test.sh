#!/usr/bin/env bash
# Installs what is missing, builds the program three ways and runs every test:
# a plain build, one under AddressSanitizer and UndefinedBehaviorSanitizer (the whole suite),
# and one under ThreadSanitizer (the core's threaded suites, and only what they need). Any
# failure or report fails the run, and so does a run that selects no test. Each step says how
# long it took.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
step() {  # name, command...
  local from=$SECONDS
  "${@:2}"
  echo "== $1: $((SECONDS - from)) s"
}

step "install" bash scripts/install-deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt and the system libraries under it keep some allocations for the life of the process.
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# Line tables are all the debug information a failing test's stack needs. The sanitizer builds
# optimise lightly: their checks do not need more, and they build in half the time.
build() {  # dir, sanitizer, optimisation, cmake options...
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_SANITIZE="$2" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$3 -g1 -DNDEBUG" "${@:4}" >/dev/null
  cmake --build "$1" -j "$jobs"
}
run_tests() {  # dir, ctest options...
  (cd "$1" && ctest --output-on-failure --no-tests=error -j "$jobs" "${@:2}")
}

step "plain build" build build/release "" -O2
step "plain tests" run_tests build/release

step "ASan+UBSan build" build build/asan "address,undefined" -O1 -DBREVANT_BUILD_BENCHMARKS=OFF
step "ASan+UBSan tests" run_tests build/asan

# Debian's Qt is not built for ThreadSanitizer (it reports false races), and the threads live
# in the core: this run leaves the desktop out.
step "TSan build" build build/tsan "thread" -O1 -DBREVANT_BUILD_GUI=OFF \
  -DBREVANT_ONLY_THREADED_TESTS=ON
step "TSan tests" run_tests build/tsan -L threads

# The Debian package from the plain build, installed here and run from /usr/bin.
step "package" bash scripts/package.sh
echo "All test runs passed in $((SECONDS - started)) s."
