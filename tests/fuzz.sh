#!/usr/bin/env bash
# usage: tests/fuzz.sh [SECONDS] [libFuzzer options...]   (default 60 seconds)
# Builds the fuzz preset (clang) and runs tests/fuzz_conversion.cpp on one job, starting from
# tests/fuzz_seeds and the corpus of earlier runs in build-fuzz/corpus. Exits non-zero on any
# finding (crash, sanitizer report, failed check, timeout, excess memory); the input that
# caused it is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

cmake --workflow --preset fuzz >/dev/null
mkdir -p build-fuzz/corpus build-fuzz/findings
exec build-fuzz/fuzz_conversion -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -dict=tests/fuzz_conversion.dict -artifact_prefix=build-fuzz/findings/ -print_final_stats=1 \
  "$@" build-fuzz/corpus tests/fuzz_seeds
