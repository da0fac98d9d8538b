#!/usr/bin/env bash
# Installs what is missing, builds the program three ways and runs every test:
# a plain build, one under AddressSanitizer and UndefinedBehaviorSanitizer (the whole suite),
# and one under ThreadSanitizer (the core's threaded suites, and only what they need); then the
# Debian package. Any failure or report fails the run, and so does a run that selects no test.
# Each step says how long it took.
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
# optimise only as far as debugging allows: their checks need no more, and they build faster.
build() {  # dir, sanitizer, optimisation, cmake options...
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVANT_SANITIZE="$2" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$3 -g1 -DNDEBUG" "${@:4}" >/dev/null
  nice -n 19 ionice -c 3 cmake --build "$1" -j "$jobs"
}

# The plain tests spend most of their time waiting on the simulated logger's line, not on the
# CPU: that run has four tests a core going, alone; beside a build, the tests that compress
# the logger's waits failed. The AddressSanitizer tests are held back by the CPU instead: they
# take a few tests a process (see BREVANT_TEST_BATCH), two a core, beside the ThreadSanitizer build, which
# yields the CPU and the disk to them (nice, ionice). A run's output is shown once it has ended.
declare -A tests_pid tests_log tests_from
# A failure ends the whole run, and with it a test run still going.
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
start_tests() {  # name, dir, tests a core, ctest options...
  tests_log[$1]=$2/ctest.log
  tests_from[$1]=$SECONDS
  (cd "$2" && exec ctest --output-on-failure --no-tests=error -j "$(($3 * jobs))" "${@:4}") \
    >"${tests_log[$1]}" 2>&1 &
  tests_pid[$1]=$!
}
finish_tests() {  # name
  local status=0
  wait "${tests_pid[$1]}" || status=$?
  if ((status != 0)); then
    cat "${tests_log[$1]}"
    echo "== $1: FAILED after $((SECONDS - tests_from[$1])) s"
    exit "$status"
  fi
  grep -E 'tests passed|Total Test time' "${tests_log[$1]}"
  echo "== $1: $((SECONDS - tests_from[$1])) s"
}

step "plain build" build build/release "" -O2
start_tests "plain tests" build/release 4
finish_tests "plain tests"

step "ASan+UBSan build" build build/asan "address,undefined" -Og -DBREVANT_BUILD_BENCHMARKS=OFF \
  -DBREVANT_TEST_BATCH=4
start_tests "ASan+UBSan tests" build/asan 2

# Debian's Qt is not built for ThreadSanitizer (it reports false races), and the threads live
# in the core: this run leaves the desktop out.
step "TSan build" build build/tsan "thread" -Og -DBREVANT_BUILD_GUI=OFF \
  -DBREVANT_ONLY_THREADED_TESTS=ON -DBREVANT_TEST_BATCH=4
finish_tests "ASan+UBSan tests"
start_tests "TSan tests" build/tsan 2 -L threads

# The Debian package from the plain build, installed here and run from /usr/bin.
step "package" bash scripts/package.sh
finish_tests "TSan tests"
echo "All test runs passed in $((SECONDS - started)) s."
