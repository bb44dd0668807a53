#!/usr/bin/env python3
"""Puts the page together as one file: page.html with its style, its script (the files of
page/, one after the other in the order below, in one function), the core (its WebAssembly
gzipped, as base64 and the JavaScript Emscripten made around it, which the page runs for its
words and the converting worker runs before converter.js) and the workers' scripts (reader.js,
converter.js, each after the file_slices.js they share) written into it, so that it needs
nothing beside it."""

import argparse
import base64
import gzip
import os
import re
import sys

# The page's script, a file a role, each after those it takes from when it starts: the
# elements and UTF-8; the core for the words; the workers; the rows held and shown; the grid,
# the search and the sort over them; the choices; a conversion's result as it comes, the
# result shown, the conversion; and the page's input and wiring last.
SCRIPTS = ("common.js", "words.js", "workers.js", "view.js", "grid.js", "search.js", "sort.js",
           "choices.js", "outcome.js", "report.js", "conversion.js", "page.js")


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def script(folder):
    """The page's script: the files of folder in the order of SCRIPTS, which must name each
    of its .js files."""
    present = sorted(name for name in os.listdir(folder) if name.endswith(".js"))
    if present != sorted(SCRIPTS):
        sys.exit(f"make_page.py: {folder} holds {', '.join(present)}; the page's script is "
                 f"{', '.join(SCRIPTS)}")
    parts = [f"// {name}\n" + read(os.path.join(folder, name)).rstrip("\n") for name in SCRIPTS]
    return "'use strict';\n(() => {\n" + "\n\n".join(parts) + "\n})();\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("template", "style", "scripts", "slices", "reader", "converter", "core", "wasm",
                 "version", "out"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    # The WebAssembly gzipped (the page unpacks it with the browser's DecompressionStream): a
    # page of half the size. No time in the header, so that a build makes the same page.
    with open(args.wasm, "rb") as f:
        wasm = base64.b64encode(gzip.compress(f.read(), compresslevel=9, mtime=0)).decode("ascii")
    parts = {
        "STYLE": read(args.style),
        "SCRIPT": script(args.scripts),
        "WASM": wasm,
        "CORE": read(args.core),
        "READER": read(args.slices) + "\n" + read(args.reader),
        "CONVERTER": read(args.slices) + "\n" + read(args.converter),
    }
    # Text inside <style> and <script> ends at the first end tag of its kind, whatever it stands
    # in; "<!--" there changes how the rest is read.
    for name, text in parts.items():
        found = re.search(r"</(script|style)|<!--", text, re.IGNORECASE)
        if found:
            sys.exit(f"make_page.py: the {name.lower()} holds {found.group(0)!r}, which would end "
                     "its element early")
    page = read(args.template).replace("@VERSION@", args.version)
    for name, text in parts.items():
        marker = "@" + name + "@"
        if page.count(marker) != 1:
            sys.exit(f"make_page.py: {args.template} must hold {marker} once")
        page = page.replace(marker, text.rstrip("\n"))
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


main()
