#!/usr/bin/env bash
# usage: bench/fallback.sh [REPEATS]   (default 5)
# What a document the reader of our own cannot take costs: the 30 MB generated base with a
# non-ASCII element name in every entry, and with an undefined entity in its middle entry,
# read by bench/threads.cpp (the reading alone, in memory) as the program reads it and by
# expat alone, on 1, 2 and 4 threads. "ours, expat" over "expat alone" on the same thread
# count is what such a document costs against reading with expat only; the plain base is
# timed alongside.
source "$(dirname "$0")/common.sh"
REPEATS=${1:-5}

build_all
ordinary=$(base_dir 40000)
shapes=$DATA/shapes
mkdir -p "$shapes"
python3 - "$ordinary/base.tbx" "$shapes" <<'PY'
import os, sys
base, out = sys.argv[1], sys.argv[2]
with open(base, encoding='utf-8') as f:
    doc = f.read()
shapes = {
    'non-ascii-names': doc.replace('</termEntry>', '<bemærkning/></termEntry>'),
}
entries = doc.count('</termEntry>')
middle = -1
for _ in range(entries // 2):
    middle = doc.index('</termEntry>', middle + 1)
shapes['undefined-entity'] = doc[:middle] + '&nbsp;' + doc[middle:]
for name, text in shapes.items():
    path = os.path.join(out, name + '.tbx')
    if not os.path.exists(path):
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
PY
for base in "$ordinary/base.tbx" "$shapes/non-ascii-names.tbx" "$shapes/undefined-entity.tbx"; do
    echo "== $base"
    "$ROOT/build-bench/threads" "$base" "$REPEATS"
    echo
done
