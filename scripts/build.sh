#!/usr/bin/env bash
# Configures and builds into build/: everything (the program, its tests and
# the benchmarks), or only the targets named, e.g. `scripts/build.sh KYPVPN`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do
    targets+=(--target "$target")
done
cmake --build build -j"$(nproc)" "${targets[@]}"
