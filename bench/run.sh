#!/usr/bin/env bash
# usage: bench/run.sh [N_ENTRIES] [REPEATS]   (default 400000 entries, about 300 MB; 5 repeats)
# Times floor (read whole + scan), floor_stream (read through one reused 1 MiB buffer + scan),
# expat_only (read + bare expat parse), tbx2glossary pinned to one
# core (taskset -c 0) and tbx2glossary on one generated term base, then checks its output and
# gives the reading's thread scaling (bench/threads.cpp: 1, 2 and 4 threads).
source "$(dirname "$0")/common.sh"
N=${1:-400000}
REPEATS=${2:-5}

build_all
dir=$(base_dir "$N")
run=$(run_dir "$dir")
python3 "$BENCH/timeit.py" "$ROOT/build-bench/measure" "$run" "$REPEATS" \
    floor="$ROOT/build-bench/floor" floor_stream="$ROOT/build-bench/floor_stream" expat_only="$ROOT/build-bench/expat_only" \
    one_core="taskset -c 0 $MAIN" tbx2glossary="$MAIN"
check_output "$dir"
out=$(stat -c %s "$run/out.txt")
echo "memory budget: out.txt $((out / 1048576)) MiB + 32 MiB = $(((out + 33554432) / 1048576)) MiB peak RSS"
echo
"$ROOT/build-bench/threads" "$dir/base.tbx" "$REPEATS"
echo

# Which output system calls those are, when strace is installed.
if command -v strace >/dev/null; then
    (cd "$run" && strace -f -c -e trace=write,writev,pwrite64,pwritev,pwritev2 "$MAIN" 2>&1 >/dev/null)
    echo
fi
