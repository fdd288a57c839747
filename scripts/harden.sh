#!/usr/bin/env bash
# Installs clang when missing, then runs the suite under AddressSanitizer +
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and a
# short run of both fuzzers (FUZZ_SECONDS each, default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh clang-14 libclang-rt-14-dev
scripts/sanitize.sh all
scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
