#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz) and runs both at once,
# each for SECONDS (default 20: a smoke run), from the seed corpora in
# fuzz/corpus/. Any crash, hang (an input over 10 s), leak, sanitizer report or
# broken invariant fails the run; the input that did it is left
# in build-fuzz/artifacts/<target>/ and the log in build-fuzz/<target>.log.
# New inputs found go to build-fuzz/corpus/<target>/ (kept between runs).
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cores=$(nproc)
JOBS=${JOBS:-$(( cores < 4 ? cores : 4 ))}
CXX_FUZZ=${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++ || true)}
if [[ -z $CXX_FUZZ ]]; then
    echo "fuzz: needs clang and its sanitizer run-times (Debian: clang-14 libclang-rt-14-dev)" >&2
    exit 2
fi

cmake -S . -B build-fuzz -DKYPVPN_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_CXX_COMPILER="$CXX_FUZZ" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-fuzz -j"$JOBS" --target fuzz_status_document fuzz_prefs_file

# A smaller quarantine than the default 256 MB keeps long runs well under
# the 2 GB memory bound (the sanitizer allocator grows with it; the live heap
# stays flat).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

run() {
    local target=$1
    mkdir -p "build-fuzz/corpus/$target" "build-fuzz/artifacts/$target"
    "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=16384 -dict="fuzz/$target.dict" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$target/" \
        "build-fuzz/corpus/$target" "fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1
}

start=$SECONDS
run status_document & status_pid=$!
run prefs_file & prefs_pid=$!
failed=0
for target in status_document prefs_file; do
    pid_var=${target%%_*}_pid
    if wait "${!pid_var}"; then
        echo "fuzz: $target: no finding ($(grep -E 'stat::number_of_executed_units' "build-fuzz/$target.log" | awk '{print $2}') runs)"
    else
        echo "fuzz: $target FAILED, see build-fuzz/$target.log and build-fuzz/artifacts/$target/" >&2
        tail -40 "build-fuzz/$target.log" >&2
        failed=1
    fi
done
echo "fuzz: ran ${seconds} s per target in $(( SECONDS - start )) s"
exit $failed
