#!/usr/bin/env python3
"""The glossary of a term base as a plain ElementTree script writes it, for bench/compare.sh.

usage: glossary_etree.py [TERMBASE.tbx [GLOSSARY.txt]]
       (default MicrosoftTermCollection.tbx and out.txt in the current directory)

Parses the whole file into a tree, then writes one row per termEntry: source term
TAB source term note TAB source definition TAB target term LF, where the source is
the entry's first langSet and the target its second. A field is the element's own
text, without the text of inline markup such as <hi>.
"""
import sys
import xml.etree.ElementTree as ET


def own_text(elem):
    if elem is None:
        return ""
    return (elem.text or "") + "".join(child.tail or "" for child in elem)


def main():
    if len(sys.argv) > 3:
        sys.exit(__doc__.split("\n\n")[1])
    source = sys.argv[1] if len(sys.argv) > 1 else "MicrosoftTermCollection.tbx"
    target = sys.argv[2] if len(sys.argv) > 2 else "out.txt"

    root = ET.parse(source).getroot()
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        for entry in root.iterfind("text/body/termEntry"):
            langsets = entry.findall("langSet")
            src = langsets[0] if len(langsets) > 0 else None
            tgt = langsets[1] if len(langsets) > 1 else None

            def field(langset, path):
                return own_text(langset.find(path)) if langset is not None else ""

            out.write("\t".join([field(src, "ntig/termGrp/term"),
                                 field(src, "ntig/termGrp/termNote"),
                                 field(src, "descripGrp/descrip"),
                                 field(tgt, "ntig/termGrp/term")]) + "\n")


if __name__ == "__main__":
    main()
