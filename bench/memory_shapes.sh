#!/usr/bin/env bash
# usage: bench/memory_shapes.sh [MB]   (default 300; not run in CI)
# Peak RSS of the release build on term bases of about MB megabytes in the shapes where a
# reading in pieces could hold more than it should: huge elements, comments, processing
# instructions, attribute values, white space, CDATA and text before, between and inside entries,
# and many tiny entries. Each base is written, converted on all processors and removed; the
# line gives the peak against out.txt + 32 MiB, and against that plus the largest token expat
# must hold whole (a comment, PI, CDATA section or start tag) where the shape has one.
source "$(dirname "$0")/common.sh"
MB=${1:-300}
cmake -S "$ROOT" -B "$ROOT/build-release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$ROOT/build-release" --target tbx2glossary -j 2 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-22s %10s %10s %10s %s\n' shape "peak MiB" "out MiB" "token MiB" verdict
for shape in skipped-before comment-before empty-bodies-before header comment-before-root \
             comment-between pi-between attribute-on-entry attribute-on-skipped \
             space-in-entry-tag cdata-term text-term tiny-entries; do
    python3 - "$shape" "$MB" "$work/MicrosoftTermCollection.tbx" <<'PY'
import sys
shape, mb, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
n = mb << 20
block = 1 << 20
pair = ('<termEntry><langSet xml:lang="en"><ntig><termGrp><term>a</term></termGrp></ntig>'
        '</langSet><langSet xml:lang="de"><ntig><termGrp><term>b</term></termGrp></ntig>'
        '</langSet></termEntry>\n')
def fill(f, unit):
    piece = unit * (block // len(unit))
    for _ in range(n // len(piece)):
        f.write(piece)
with open(path, 'w') as f:
    prolog = '<?xml version="1.0" encoding="UTF-8"?>\n'
    if shape == 'comment-before-root':
        f.write(prolog + '<!--'); fill(f, 'comment '); f.write('-->\n')
        f.write('<martif><text><body>' + pair + '</body></text></martif>\n')
        sys.exit()
    f.write(prolog)
    if shape == 'header':
        f.write('<martif><martifHeader>'); fill(f, 'header text\n'); f.write('</martifHeader><text><body>')
        f.write(pair * 2 + '</body></text></martif>\n'); sys.exit()
    f.write('<martif><text><body>')
    if shape == 'skipped-before':
        f.write('<x>'); fill(f, 'skipped <y>text</y>\n'); f.write('</x>' + pair)
    elif shape == 'comment-before':
        f.write('<!--'); fill(f, '<termEntry>x</termEntry>\n'); f.write('-->' + pair)
    elif shape == 'empty-bodies-before':
        fill(f, '</body><body>\n'); f.write(pair)
    elif shape == 'comment-between':
        f.write(pair + '<!--'); fill(f, 'comment\n'); f.write('-->' + pair)
    elif shape == 'pi-between':
        f.write(pair + '<?pi '); fill(f, 'instruction\n'); f.write('?>' + pair)
    elif shape == 'attribute-on-entry':
        f.write(pair + '<termEntry id="'); fill(f, 'value '); f.write('"/>' + pair)
    elif shape == 'attribute-on-skipped':
        f.write(pair + '<x a="'); fill(f, 'value '); f.write('"/>' + pair)
    elif shape == 'space-in-entry-tag':
        f.write(pair + '<termEntry'); fill(f, ' \n'); f.write('/>' + pair)
    elif shape == 'cdata-term':
        f.write('<termEntry><langSet><ntig><termGrp><term><![CDATA[')
        fill(f, 'term text '); f.write(']]></term></termGrp></ntig></langSet></termEntry>' + pair)
    elif shape == 'text-term':
        f.write('<termEntry><langSet><ntig><termGrp><term>')
        fill(f, 'term text '); f.write('</term></termGrp></ntig></langSet></termEntry>' + pair)
    elif shape == 'tiny-entries':
        fill(f, '<termEntry/>')
    f.write('</body></text></martif>\n')
PY
    rm -f "$work/out.txt"
    rss=$(cd "$work" && /usr/bin/time -f '%M' "$MAIN" 2>&1 >/dev/null | tail -1)
    out=$(stat -c %s "$work/out.txt" 2>/dev/null || echo 0)
    case $shape in
        comment-*|pi-*|attribute-*|space-*|cdata-*) token=$MB ;;
        *) token=0 ;;
    esac
    peak=$((rss / 1024))
    budget=$(( out / 1048576 + 32 ))
    verdict="within out.txt + 32 MiB"
    if (( peak > budget )); then
        if (( token > 0 && peak <= budget + token )); then
            verdict="within out.txt + 32 MiB + the token once"
        else
            verdict="OVER"
        fi
    fi
    printf '%-22s %10d %10d %10d %s\n' "$shape" "$peak" "$((out / 1048576))" "$token" "$verdict"
done
