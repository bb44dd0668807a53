#!/usr/bin/env bash
# usage: bench/web.sh [N_ENTRIES] [ROUNDS]   (default 133000 entries, about 100 MB; 5 rounds)
# The page in headless Chromium on one generated term base: MB/s from choosing the file to the
# link that saves out.txt, the WebAssembly memory and the page process's peak (web_page.py).
# Needs build-web/tbx2glossary.html (.ci/web-deps, then cmake --workflow --preset web).
source "$(dirname "$0")/common.sh"
N=${1:-133000}
ROUNDS=${2:-5}
PAGE=$ROOT/build-web/tbx2glossary.html
[[ -f $PAGE ]] || { echo "no $PAGE: .ci/web-deps, then cmake --workflow --preset web" >&2; exit 1; }
dir=$(base_dir "$N")
cat "$dir/base.tbx" >/dev/null  # the file in the page cache, as for the other benchmarks
/usr/bin/python3 "$BENCH/web_page.py" "$PAGE" "$dir/base.tbx" "$dir/expected.txt" "$ROUNDS"
