#!/usr/bin/env bash
# usage: bench/shapes.sh [REPEATS]   (default 5)
# The reading in pieces against one pass on shapes where the pieces find little to share:
# an entry, then a skipped element that holds 250,000 entries (64 MB); an entry, then a
# comment of the same size that holds look-alike entries; and an ordinary 30 MB base. Each
# runs on one core (taskset -c 0) and on two (taskset -c 0,1), taking turns; the last line
# of each table is the time of two cores over one, median of per-repeat ratios. Peak RSS
# on two cores should stay within a tenth of one core's, and so should the time.
source "$(dirname "$0")/common.sh"
REPEATS=${1:-5}

build_all
shapes=$DATA/shapes
mkdir -p "$shapes"
python3 - "$shapes" <<'PY'
import os, sys
out = sys.argv[1]
def entry(i):
    return (f'<termEntry id="e{i}"><langSet xml:lang="en"><ntig><termGrp><term>term {i}</term>'
            f'<termNote>noun</termNote></termGrp></ntig></langSet><langSet xml:lang="de"><ntig>'
            f'<termGrp><term>Begriff {i}</term></termGrp></ntig></langSet></termEntry>\n')
many = ''.join(entry(i) for i in range(250000))
head = '<?xml version="1.0" encoding="UTF-8"?>\n<martif type="TBX"><text><body>\n' + entry(0)
tail = entry(1) + '</body></text></martif>\n'
for name, body in [('skipped', '<x>' + many + '</x>'), ('comment', '<!--' + many + '-->')]:
    path = os.path.join(out, name + '.tbx')
    if not os.path.exists(path):
        with open(path, 'w') as f:
            f.write(head + body + tail)
PY
ordinary=$(base_dir 40000)
for base in "$shapes/skipped.tbx" "$shapes/comment.tbx" "$ordinary/base.tbx"; do
    echo "== $base"
    run=$(mktemp -d)
    ln -s "$base" "$run/MicrosoftTermCollection.tbx"
    python3 "$BENCH/timeit.py" "$ROOT/build-bench/measure" "$run" "$REPEATS" \
        one_core="taskset -c 0 $MAIN" two_cores="taskset -c 0,1 $MAIN"
    rm -rf "$run"
done
