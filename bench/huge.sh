#!/usr/bin/env bash
# usage: bench/huge.sh [N_ENTRIES]   (default 3000000 entries, about 2.3 GB; not run in CI)
# Converts a term base over 2 GiB, more than one int length of expat can hold, with the
# release build; checks out.txt against the expected glossary, row count and bytes; prints
# the wall time and peak RSS. The base is generated once under $BENCH_DATA (default
# /tmp/tbx2glossary-bench) and kept, like the other benchmarks' bases.
source "$(dirname "$0")/common.sh"
N=${1:-3000000}

cmake -S "$ROOT" -B "$ROOT/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build-release" --target tbx2glossary -j 2 >/dev/null
dir=$(base_dir "$N")
size=$(stat -c %s "$dir/base.tbx")
if (( size <= 2 * 1024 * 1024 * 1024 )); then
    echo "FAIL: $dir/base.tbx has $size bytes, not over 2 GiB: give more entries" >&2
    exit 1
fi
run=$(run_dir "$dir")
echo "input: $size bytes, $N entries"

if [[ -x /usr/bin/time ]]; then
    (cd "$run" && /usr/bin/time -f "time: %e s wall, %U s user, %S s system; peak RSS: %M KiB" \
        "$MAIN" >/dev/null)
else
    python3 - "$run" "$MAIN" <<'PY'
import os, subprocess, sys, time
start = time.monotonic()
child = subprocess.Popen([sys.argv[2]], cwd=sys.argv[1], stdout=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
print(f"time: {time.monotonic() - start:.2f} s wall, {usage.ru_utime:.2f} s user, "
      f"{usage.ru_stime:.2f} s system; peak RSS: {usage.ru_maxrss} KiB")
sys.exit(os.waitstatus_to_exitcode(status))
PY
fi

# A field may hold a line feed, so rows are counted as lines of the expected glossary.
lines=$(wc -l <"$run/out.txt")
expected=$(wc -l <"$dir/expected.txt")
if (( lines != expected )); then
    echo "FAIL: out.txt has $lines lines, the expected glossary $expected" >&2
    exit 1
fi
echo "out.txt: $lines lines for $N entries"
check_output "$dir"
