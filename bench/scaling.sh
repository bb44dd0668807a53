#!/usr/bin/env bash
# usage: bench/scaling.sh [REPEATS]   (default 3)
# Throughput, peak RSS and system calls of tbx2glossary on 3 MB, 30 MB, 300 MB
# and 3 GB term bases, each output checked against the expected glossary.
# Needs about 10 GB free under /tmp (bases are kept for the next run).
source "$(dirname "$0")/common.sh"
REPEATS=${1:-3}

build_all
printf '%-14s %9s %9s %8s %7s %12s %11s %12s\n' program "input MB" "median s" MB/s "cpu s" \
    "peak RSS MB" "read calls" "write calls"
for n in 4000 40000 400000 4000000; do
    dir=$(base_dir "$n")
    run=$(run_dir "$dir")
    python3 "$BENCH/timeit.py" --rows-only "$ROOT/build-bench/measure" "$run" "$REPEATS" tbx2glossary="$MAIN"
    check_output "$dir" >/dev/null
done
echo "every out.txt matches its expected glossary"
