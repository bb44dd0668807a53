#!/usr/bin/env bash
# usage: bench/compare.sh [N_ENTRIES] [REPEATS]   (default 40000 entries, about 30 MB; 5 repeats)
# Times tbx2glossary against what a user would otherwise run on one generated term base:
# xsltproc with bench/glossary.xsl, and bench/glossary_etree.py (Python's ElementTree, the
# whole file parsed into a tree). Checks that all three write the expected glossary, then
# gives each one's median time over tbx2glossary's. Installs xsltproc when it is missing.
source "$(dirname "$0")/common.sh"
N=${1:-40000}
REPEATS=${2:-5}

if ! command -v xsltproc >/dev/null; then
    sudo=
    [[ $(id -u) -eq 0 ]] || sudo=sudo
    $sudo apt-get update
    $sudo apt-get install -y xsltproc
fi

build_all
dir=$(base_dir "$N")
run=$(run_dir "$dir")
medians=$(mktemp)
trap 'rm -f "$medians"' EXIT

# Each writes its glossary into the run directory: tbx2glossary out.txt, the others their
# own file. --novalid: the term base names a DTD that is not there, and no program reads it.
python3 "$BENCH/timeit.py" --medians "$medians" "$ROOT/build-bench/measure" "$run" "$REPEATS" \
    xsltproc="xsltproc --novalid -o xsltproc.txt $BENCH/glossary.xsl MicrosoftTermCollection.tbx" \
    ElementTree="python3 $BENCH/glossary_etree.py MicrosoftTermCollection.tbx etree.txt" \
    tbx2glossary="$MAIN"
echo

# The files of the last repeat, each against the expected glossary.
for out in out.txt xsltproc.txt etree.txt; do
    if ! cmp "$dir/expected.txt" "$run/$out"; then
        echo "FAIL: $run/$out differs from $dir/expected.txt" >&2
        exit 1
    fi
done
echo "out.txt, xsltproc.txt and etree.txt match the expected glossary ($(stat -c %s "$dir/expected.txt") bytes)"

awk '{ median[$1] = $2 }
     END {
         for (i = 1; i <= 2; i++) {
             name = i == 1 ? "xsltproc" : "ElementTree"
             printf "time %s / tbx2glossary: %.1f (medians)\n", name, median[name] / median["tbx2glossary"]
         }
     }' "$medians"
