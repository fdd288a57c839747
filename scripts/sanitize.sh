#!/usr/bin/env bash
# Runs the test suite under the sanitizers:
#   1. the whole suite built with AddressSanitizer + UndefinedBehaviorSanitizer
#      (build-asan), any report fails the run;
#   2. the tests that run client queries on threads of their own (refresh,
#      worker, enrolment, overlapping status queries) built with
#      ThreadSanitizer (build-tsan).
# Usage: scripts/sanitize.sh [asan|tsan|all]   (default: all)
# JOBS sets the build parallelism (default: the number of cores, at most 4).
# Prints the wall time of each half.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
cores=$(nproc)
JOBS=${JOBS:-$(( cores < 4 ? cores : 4 ))}

# Tests that run client queries on threads of their own: the refresh's, the
# worker's, the enrolment's, and the race of two status queries with a reader.
TSAN_TESTS='^(test_main_window_refresh|test_main_window_worker|test_fen_configure|vpn_module|vpn_shell)$'

run_asan() {
    local start=$SECONDS
    local flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
    cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
    cmake --build build-asan -j"$JOBS"
    (
        cd build-asan
        # intercept_strndup=0: Debian 12's libxkbcommon-x11 reads a keymap name
        # past its end when the program opens its X window (the tests in a
        # real window); that library is not ours to mend.
        export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0"
        export LSAN_OPTIONS="suppressions=$PWD/../scripts/lsan.supp"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS"
    )
    echo "sanitize: asan+ubsan suite took $(( SECONDS - start )) s"
}

run_tsan() {
    local start=$SECONDS
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
    cmake --build build-tsan -j"$JOBS" --target fake_client test_main_window_refresh test_main_window_worker \
        test_fen_configure vpn_module vpn_shell
    (
        cd build-tsan
        # die_after_fork=0: QProcess forks from a process that runs threads; the
        # child only sets itself up and calls exec.
        # ignore_noninstrumented_modules=1: Qt is not built with TSan, so its own
        # locks are invisible and the memcmp/memcpy it calls on its private data
        # would be reported as races (first seen: the meta-type registry that two
        # threads' QProcess::start read). Only accesses made by Qt's code through
        # TSan's interceptors are ignored; every access of our code is checked,
        # and thread start and join (intercepted) still order them.
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1"
        QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$JOBS" -R "$TSAN_TESTS"
    )
    echo "sanitize: tsan tests took $(( SECONDS - start )) s"
}

case $what in
    asan) run_asan ;;
    tsan) run_tsan ;;
    all) run_asan; run_tsan ;;
    *) echo "usage: $0 [asan|tsan|all]" >&2; exit 2 ;;
esac
