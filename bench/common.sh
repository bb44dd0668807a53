# Shared by run.sh and scaling.sh: building, and generating term bases once.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH=$ROOT/bench
SEED=${SEED:-1}
DATA=${BENCH_DATA:-/tmp/tbx2glossary-bench}
MAIN=$ROOT/build-release/tbx2glossary

build_all() {
    cmake -S "$ROOT" -B "$ROOT/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$ROOT/build-release" --target tbx2glossary -j 2 >/dev/null
    cmake -S "$BENCH" -B "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$ROOT/build-bench" -j 2 >/dev/null
}

# base_dir N: prints the directory holding base.tbx and expected.txt for N
# entries, generating them unless a finished set from the same generator exists.
base_dir() {
    local n=$1 tag dir
    tag=$(sha1sum "$BENCH/gen_termbase.py" | cut -c1-8)
    dir=$DATA/n$n-s$SEED-$tag
    if [[ ! -e $dir/done ]]; then
        rm -rf "$DATA/n$n-s$SEED-"*
        mkdir -p "$dir"
        echo "generating $n entries into $dir" >&2
        python3 "$BENCH/gen_termbase.py" "$n" "$SEED" "$dir/base.tbx" "$dir/expected.txt"
        touch "$dir/done"
    fi
    echo "$dir"
}

# run_dir DIR: a fresh DIR/run holding only the input under the name the
# converter reads; prints its path.
run_dir() {
    rm -rf "$1/run"
    mkdir "$1/run"
    ln "$1/base.tbx" "$1/run/MicrosoftTermCollection.tbx"
    cat "$1/base.tbx" >/dev/null  # same page-cache state for every program
    echo "$1/run"
}

# check_output DIR: the converter's out.txt must equal the expected glossary.
check_output() {
    if cmp "$1/expected.txt" "$1/run/out.txt"; then
        echo "out.txt matches the expected glossary ($(stat -c %s "$1/expected.txt") bytes)"
    else
        echo "FAIL: out.txt differs from $1/expected.txt" >&2
        return 1
    fi
}
