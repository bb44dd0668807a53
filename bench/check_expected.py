#!/usr/bin/env python3
"""Recompute the glossary of a term base with a real XML parser and compare it
with a glossary file byte for byte.

usage: check_expected.py TERMBASE.tbx GLOSSARY.txt

Used to check gen_termbase.py's expected output on small bases; the rows are
built from the parsed tree, independently of how the generator wrote them.
"""
import sys
import xml.etree.ElementTree as ET


def own_text(elem):
    """The element's own character data, without the text of its children."""
    if elem is None:
        return ""
    return (elem.text or "") + "".join(child.tail or "" for child in elem)


def rows(path):
    for _, elem in ET.iterparse(path, events=("end",)):
        if elem.tag != "termEntry":
            continue
        langsets = elem.findall("langSet") + [None, None]
        src, tgt = langsets[0], langsets[1]

        def field(langset, path):
            return own_text(langset.find(path)) if langset is not None else ""

        yield "\t".join([field(src, "ntig/termGrp/term"),
                         field(src, "ntig/termGrp/termNote"),
                         field(src, "descripGrp/descrip"),
                         field(tgt, "ntig/termGrp/term")]) + "\n"
        elem.clear()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    want = b"".join(row.encode() for row in rows(sys.argv[1]))
    with open(sys.argv[2], "rb") as f:
        got = f.read()
    if want == got:
        print(f"ok: {want.count(10)} lines, {len(want)} bytes")
        return
    at = next((i for i, (a, b) in enumerate(zip(want, got)) if a != b), min(len(want), len(got)))
    line = want.count(b"\n", 0, at) + 1
    print(f"differs at byte {at} (line {line}): parsed {want[at-40:at+40]!r} vs file {got[at-40:at+40]!r}")
    sys.exit(1)


if __name__ == "__main__":
    main()
