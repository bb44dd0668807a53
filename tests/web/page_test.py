#!/usr/bin/python3
"""Converts term bases with the page in headless Chromium, opened from disk (file://), and
with the console program, and checks that they agree: the saved out.txt byte for byte, the
warnings and the failure in the same words (the file's own name in place of
MicrosoftTermCollection.tbx, the page's words for converting an encoding), the partial
glossary after a failure inside the document, no glossary after a failure before the root,
the saved file's name (the base's, partial or not), and no request of any kind. Then what a
person meets: the keyboard, the grid's roles, a dropped file; the rows in view at 1366x657,
400x800 and 200 % zoom; copying rows, the search in a column, the filter and saving the rows
shown; a base of a million rows to its last, sorted and searched (the page's own timings
reported); the page's own words; and the page's own choices (terms in <tig>, the languages)
against the program's rows on a base rewritten to hold what the choice reads, the choice in
its warning and remembered for the next file.

usage: page_test.py PAGE PROGRAM TERM_BASE...

Prints a line per term base, then "N passed, N failed"; exits non-zero when any failed.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

CONSOLE_NAME = "MicrosoftTermCollection.tbx"
TIMESTAMP = re.compile(r"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")
# The words for converting a file's encoding differ by design: the console's a command of the
# system's tools, the page's a text editor; what comes before them is the same.
ADVICE = re.compile(r"(only UTF-8 is read; ).*$")
# So do the words for having terms in <tig> read: the README's rewrite, the page's own choice.
TIG = re.compile(r"; (\"Terms in <tig>\" in the README shows a one-line rewrite that|the "
                 r"choice \"Read the terms in <tig> as well\" below) has them read")
# And those for an empty file: the program's name the copy its rewrites keep, the page's do not.
EMPTY = re.compile(r"(expected a term base with root element <martif>; a copy or a download "
                   r"that did not finish).*$")
# And for what a row leaves out: the program's point at the page, the page's at its choices.
CHOICE = re.compile(r"; (check those rows against the term base, or convert it in the page|"
                    r"move those definitions into langSet/descripGrp/descrip in the term base, "
                    r"or convert it in the page|convert the term base in the page|"
                    r"the choice \"(Term of a language set|Definition from elsewhere in the entry "
                    r"where the language set has none|Note column: termNotes of type)\" below) .*$")


def chromium(download_dir, profile_dir):
    """Headless Chromium as root may run it, with nothing that reaches for the network, a fresh
    profile, and downloads saved to download_dir without asking."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--no-sandbox",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--window-size=1366,1000",
                     "--user-data-dir=" + profile_dir):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {
        "download.default_directory": download_dir,
        "download.prompt_for_download": False,
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(
        service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
        options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": download_dir})
    return driver


def run_console(program, term_base):
    """The console program on term_base, as MicrosoftTermCollection.tbx in a folder of its own:
    its status, its messages without the time stamps, and out.txt's bytes (None when it wrote
    none)."""
    with tempfile.TemporaryDirectory() as work:
        shutil.copyfile(term_base, os.path.join(work, CONSOLE_NAME))
        run = subprocess.run([program], cwd=work, stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=600)
        lines = [TIMESTAMP.sub("", line)
                 for line in run.stderr.decode("utf-8", "replace").splitlines()]
        out = os.path.join(work, "out.txt")
        glossary = open(out, "rb").read() if os.path.exists(out) else None
        return run.returncode, lines, glossary


def page_text(driver, element_id):
    return driver.find_element(By.ID, element_id).text


def convert_in_page(driver, page, term_base, download_dir, timeout, suspending=True):
    """The page converts term_base: its state, messages (kind, text), the shown rows' count,
    the saved out.txt (None when there is no link) and the seconds from choosing to the link.
    Without suspending, the page is as in a browser whose WebAssembly cannot wait for a
    promise: the converting worker reads the slices itself."""
    open_page(driver, page)
    if not suspending:
        driver.execute_script("delete WebAssembly.Suspending")
    for name in os.listdir(download_dir):
        os.remove(os.path.join(download_dir, name))
    driver.find_element(By.ID, "file").send_keys(term_base)
    wait_runs(driver, 1, timeout)
    status = driver.find_element(By.ID, "status")
    state = status.get_attribute("data-state")
    seconds = float(status.get_attribute("data-seconds"))
    messages = [(item.get_attribute("class"),
                 item.find_element(By.CLASS_NAME, "text").get_attribute("textContent"))
                for item in driver.find_elements(By.CSS_SELECTOR, "#messages li")]
    save = driver.find_element(By.ID, "save")
    glossary = None
    saved_as = None
    if save.is_displayed():
        saved_as = save.get_attribute("data-file")
        glossary = save_glossary(driver, download_dir, timeout)
    return {
        "state": state,
        "messages": messages,
        "status": page_text(driver, "announce"),
        "glossary": glossary,
        "saved_as": saved_as,
        "seconds": seconds,
        "table_rows": len(driver.find_elements(By.CSS_SELECTOR, "#window .row:not([hidden])")),
        "link": (saved_as + " " + page_text(driver, "save-note")) if save.is_displayed() else "",
    }


def open_page(driver, page):
    """The page afresh, with nothing remembered from an earlier file."""
    driver.get("file://" + page)
    driver.execute_script("try { localStorage.clear(); } catch (e) {}")


def wait_until(driver, condition, timeout=30):
    """Waits until condition(driver) holds; its value."""
    return WebDriverWait(driver, timeout, poll_frequency=0.02).until(condition)


def save_glossary(driver, download_dir, timeout, button="save", name=None, keys=None):
    """Saves with button (clicked, or given keys when focused): the saved file's bytes, under
    name or the button's data-file."""
    for old in os.listdir(download_dir):
        os.remove(os.path.join(download_dir, old))
    save = driver.find_element(By.ID, button)
    name = name or save.get_attribute("data-file")
    if keys:
        driver.execute_script("arguments[0].focus()", save)
        ActionChains(driver).send_keys(keys).perform()
    else:
        save.click()
    saved = os.path.join(download_dir, name)
    try:
        wait_until(driver, lambda d: os.path.exists(saved) and not any(
            name.endswith(".crdownload") for name in os.listdir(download_dir)), timeout)
    except TimeoutException:
        raise AssertionError(f"{saved} was not saved") from None
    return open(saved, "rb").read()


def requests_made(driver):
    """The addresses of the requests the browser made since the last call, other than the
    page's own file and the worker's blob."""
    made = []
    for entry in driver.get_log("performance"):
        message = entry["message"]
        if '"Network.requestWillBeSent"' not in message:
            continue
        url = re.search(r'"url":"([^"]*)"', message)
        url = url.group(1) if url else "?"
        # The browser's own pages (the first tab's) are no request of the page's.
        if not url.startswith(("file://", "blob:", "chrome:", "chrome-untrusted:", "about:")):
            made.append(url)
    return made


def wait_runs(driver, runs, timeout=600):
    """Waits until the page has finished its runs-th conversion."""
    WebDriverWait(driver, timeout, poll_frequency=0.05).until(
        lambda d: int(d.find_element(By.ID, "status").get_attribute("data-runs") or 0) >= runs)


def wait_at_rest(driver, runs, timeout=600):
    """Waits until the page has finished its runs-th conversion and has no other under way, or
    has finished more: the conversions it finished. A conversion the page starts again with a
    choice remembered begins as the one before it ends, in the same task."""
    return WebDriverWait(driver, timeout, poll_frequency=0.05).until(lambda d: d.execute_script(
        """const status = document.getElementById('status');
        const runs = Number(status.dataset.runs || 0);
        const atRest = document.getElementById('work').hidden && 'state' in status.dataset;
        return runs > arguments[0] || (runs === arguments[0] && atRest) ? runs : false;""",
        runs))


def active_id(driver):
    return driver.switch_to.active_element.get_attribute("id")


def check_reach(driver, page, term_base, download_dir):
    """What a person on the keyboard or with a screen reader meets, and a dropped file:
    faults."""
    faults = []
    open_page(driver, page)
    label = driver.find_elements(By.CSS_SELECTOR, "label[for=file]")
    if not label or not label[0].text.strip():
        faults.append("the file input has no label")
    if driver.find_element(By.ID, "announce").get_attribute("aria-live") != "polite":
        faults.append("the result is not in a live region")
    ActionChains(driver).send_keys(Keys.TAB).perform()
    if active_id(driver) != "file":
        faults.append("Tab does not reach the file input first")
    driver.find_element(By.ID, "file").send_keys(term_base)
    wait_runs(driver, 1, 120)
    # From the file input on: the button that saves the glossary, the search box, the rows.
    driver.execute_script("document.getElementById('file').focus()")
    reached = []
    for _ in range(30):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        reached.append(active_id(driver))
        if reached[-1] == "grid":
            break
    wanted = ["save", "copy", "search", "search-column", "grid"]
    if [r for r in reached if r in wanted] != wanted:
        faults.append(f"Tab from the file input reaches {reached}, not {wanted} in turn")
    # The grid as WAI-ARIA's grid pattern has it.
    roles = driver.execute_script("""
        const grid = document.getElementById('grid');
        const rows = [...grid.querySelectorAll('#window [role=row]:not([hidden])')];
        return {
          grid: grid.getAttribute('role'), rowcount: grid.getAttribute('aria-rowcount'),
          headers: [...grid.querySelectorAll('[role=columnheader]')].map(
            (h) => [h.getAttribute('aria-sort'), h.getAttribute('aria-colindex')]),
          rows: rows.map((r) => r.getAttribute('aria-rowindex')),
          cells: rows.length ? rows[0].querySelectorAll('[role=gridcell]').length : 0,
          search: document.getElementById('search').type,
          live: document.getElementById('count-announce').getAttribute('aria-live'),
        };""")
    if roles["grid"] != "grid" or not roles["rowcount"]:
        faults.append("the rows are no grid with a row count")
    if roles["headers"] != [["none", str(c)] for c in range(1, 5)]:
        faults.append(f"the column headers are {roles['headers']}, not four unsorted ones")
    if not roles["rows"] or roles["rows"][0] != "2" or roles["cells"] != 4:
        faults.append(f"the rows are numbered {roles['rows'][:3]} with {roles['cells']} cells")
    if roles["search"] != "search" or roles["live"] != "polite":
        faults.append("the search is no search box, or its count is not announced")
    # End goes to the last row, which the grid names as the active one.
    ActionChains(driver).send_keys(Keys.END).perform()
    grid = driver.find_element(By.ID, "grid")
    active = grid.get_attribute("aria-activedescendant")
    rowcount = grid.get_attribute("aria-rowcount")
    row = driver.find_element(By.ID, active) if active else None
    if row is None or row.get_attribute("aria-rowindex") != rowcount:
        faults.append("End does not make the last row the active one")
    # The save button saves on Enter and on Space.
    for key in (Keys.ENTER, Keys.SPACE):
        try:
            save_glossary(driver, download_dir, 20, keys=key)
        except AssertionError:
            faults.append(f"{'Enter' if key == Keys.ENTER else 'Space'} on the save button "
                          "saves nothing")
    # A file dropped on the page is converted as a chosen one, and the file box shows it.
    open_page(driver, page)
    driver.execute_script("""
        const drop = new DataTransfer();
        drop.items.add(new File(['<martif><text><body><termEntry><langSet><ntig><termGrp>' +
            '<term>dropped</term></termGrp></ntig></langSet></termEntry></body></text></martif>'],
            'dropped.tbx'));
        document.getElementById('drop').dispatchEvent(
            new DragEvent('drop', {dataTransfer: drop, bubbles: true, cancelable: true}));""")
    wait_runs(driver, 1, 120)
    if "dropped" not in driver.find_element(By.ID, "grid").text:
        faults.append("a dropped file is not converted")
    shown = driver.execute_script(
        "const f = document.getElementById('file').files; return f.length ? f[0].name : ''")
    if shown != "dropped.tbx":
        faults.append(f"after a drop the file box shows {shown!r}")
    return faults


def write_base(path, entries):
    """A term base of entries, each a list of language sets (language, term, note,
    definition); a term None is kept in <tig>."""
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<martif type="TBX"><text><body>\n')
        for sets in entries:
            f.write("<termEntry>")
            for language, term, note, definition in sets:
                f.write(f'<langSet xml:lang="{language}">')
                if definition:
                    f.write(f'<descripGrp><descrip type="definition">{definition}</descrip>'
                            "</descripGrp>")
                if term is None:
                    f.write("<tig><term>in tig</term></tig>")
                else:
                    f.write(f"<ntig><termGrp><term>{term}</term>")
                    if note:
                        f.write(f'<termNote type="partOfSpeech">{note}</termNote>')
                    f.write("</termGrp></ntig>")
                f.write("</langSet>")
            f.write("</termEntry>\n")
        f.write("</body></text></martif>\n")


def layout_facts(driver):
    """Where the grid stands in the window: its rows wholly in view, the page's size, the
    columns' boxes, whether the active row's source term shows whole under the grid."""
    return driver.execute_script("""
        const grid = document.getElementById('grid').getBoundingClientRect();
        const rows = [...document.querySelectorAll('#window .row:not([hidden])')].filter((r) => {
          const box = r.getBoundingClientRect();
          return box.top >= grid.top && box.bottom <= Math.min(grid.bottom, innerHeight) + 1;
        });
        const heads = [...document.querySelectorAll('#grid [role=columnheader]')].map((h) => {
          const box = h.getBoundingClientRect();
          return [box.left, box.right];
        });
        const first = document.querySelector('#window .row:not([hidden]) .cell');
        return {
          rows: rows.length, width: innerWidth, height: innerHeight,
          pageWidth: document.documentElement.scrollWidth,
          pageHeight: document.documentElement.scrollHeight, heads,
          cut: first ? first.scrollWidth > first.clientWidth : false,
          detail: document.getElementById('detail-0').textContent,
          firstTerm: first ? first.textContent : '',
        };""")


def check_layout(driver, page, term_bases, work, shots):
    """The rows in view: at 1366x657 at least 15 whatever the warnings, one scroll bar (the
    page no higher than the window); at 400x800 the two terms side by side; at 200 % zoom no
    page wider than the window, the terms' columns wider than the empty definition's, and the
    active row's term whole under the grid. Screenshots go to shots. Faults."""
    faults = []
    # Every warning at once: a line break in a field, terms in <tig>, an entry of one language
    # set, the same language twice, a target column of many languages, more than two sets.
    warned = os.path.join(work, "many warnings.tbx")
    entries = [[("en", f"term {i}", "noun", ""), (lang, f"Begriff {i}", "", "")]
               for i, lang in enumerate(["de", "fr", "it", "es"] * 10)]
    entries += [[("en", "line\nbreak", "", "")], [("en", "same", "", ""), ("en", "same", "", "")],
                [("en", "three", "", ""), ("de", "drei", "", ""), ("fr", "trois", "", "")],
                [("en", None, "", ""), ("de", "tig", "", "")]]
    write_base(warned, entries)
    # Long terms, no definitions: the terms take the room.
    long_terms = os.path.join(work, "long terms.tbx")
    write_base(long_terms, [[("en", f"patient identification number {i}", "noun", ""),
                             ("de", f"Patientenidentifikationsnummer {i}", "", "")]
                            for i in range(40)])
    sizes = [(1366, 657, 1), (400, 800, 1), (683, 328, 2)]
    try:
        for width, height, scale in sizes:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": width, "height": height,
                                    "deviceScaleFactor": scale, "mobile": False})
            for base in [term_bases[0], warned, long_terms]:
                name = os.path.basename(base).rsplit(".", 1)[0]
                where = f"{name} at {width}x{height}" + (" (200 %)" if scale == 2 else "")
                open_page(driver, page)
                driver.find_element(By.ID, "file").send_keys(base)
                wait_runs(driver, 1, 120)
                # Laid out once the grid has drawn its rows.
                wait_until(driver, lambda d: d.execute_script(
                    "return document.querySelectorAll('#window .row:not([hidden])').length > 0"))
                facts = layout_facts(driver)
                driver.save_screenshot(os.path.join(
                    shots, f"{name.replace(' ', '-')}-{width}x{height}@{scale}.png"))
                if facts["pageWidth"] > width:
                    faults.append(f"{where}: the page is {facts['pageWidth']} px wide")
                if (width, height) == (1366, 657):
                    rows = int(driver.find_element(By.ID, "grid").get_attribute(
                        "aria-rowcount")) - 1
                    if facts["rows"] < min(15, rows):
                        faults.append(f"{where}: {facts['rows']} rows in view, not "
                                      f"{min(15, rows)}")
                    if facts["pageHeight"] > height:
                        faults.append(f"{where}: the page is {facts['pageHeight']} px high: "
                                      "it scrolls beside the grid")
                heads = facts["heads"]
                if width == 400 and not (heads[0][0] >= 0 and heads[3][1] <= width):
                    faults.append(f"{where}: the terms' columns stand at {heads[0]} and "
                                  f"{heads[3]}, not both in view")
                if base == long_terms and scale == 2:
                    term = heads[0][1] - heads[0][0]
                    definition = heads[2][1] - heads[2][0]
                    if term <= definition:
                        faults.append(f"{where}: the source term's column ({term:.0f} px) is "
                                      f"no wider than the empty definition's ({definition:.0f})")
                    if facts["detail"] != facts["firstTerm"] or not facts["detail"]:
                        faults.append(f"{where}: the active row's term is not shown whole "
                                      f"under the grid ({facts['detail']!r})")
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    return faults


def grid_rows(driver):
    """The source terms of the rows drawn in the grid, in order."""
    return driver.execute_script(
        "return [...document.querySelectorAll('#window .row:not([hidden])')]"
        ".map((r) => r.children[0].textContent)")


def copied_by(driver, action):
    """What the browser's copy put on the clipboard when action ran, and the page's time for
    it (ms)."""
    driver.execute_script("""
        window.copiedText = null;
        window.addEventListener('copy', (e) => {
          window.copiedText = e.clipboardData.getData('text/plain');
        }, { once: true });""")
    action()
    wait_until(driver, lambda d: d.execute_script("return window.copiedText !== null"), 10)
    return (driver.execute_script("return window.copiedText"),
            float(driver.find_element(By.ID, "grid").get_attribute("data-copied") or "nan"))


def set_search(driver, text, column="-1", whole=False, fold=True, both=False):
    """Searches as asked and waits for the whole count: the caption."""
    driver.execute_script("""
        const [text, column, whole, fold, both] = arguments;
        const set = (id, value) => {
          const e = document.getElementById(id);
          if (e.type === 'checkbox' ? e.checked !== value : e.value !== value) {
            if (e.type === 'checkbox') e.checked = value; else e.value = value;
            e.dispatchEvent(new Event(e.type === 'search' ? 'input' : 'change'));
          }
        };
        document.getElementById('shown').removeAttribute('data-whole');
        set('search-column', column); set('whole-word', whole); set('fold', fold);
        set('both-terms', both);
        // The search starts again whatever changed, and sets data-whole when done.
        const box = document.getElementById('search');
        box.value = text;
        box.dispatchEvent(new Event('input'));""",
        text, column, whole, fold, both)
    wait_until(driver, lambda d: d.find_element(By.ID, "shown").get_attribute("data-whole")
               is not None and "so far" not in shown_caption(d))
    return shown_caption(driver)


def check_rows_work(driver, page, program, work, download_dir):
    """Copying the active row and rows selected, as out.txt writes them; the search in all
    columns and in one, whole words, accents and case, spaces around it; matches marked; the
    filter of rows with both terms; saving the rows shown. Faults."""
    faults = []
    base = os.path.join(work, "rows at work.tbx")
    write_base(base, [
        [("en", "Überprüfung", "noun", "a check"), ("de", "review", "", "")],
        [("en", "review", "verb", "to look at again"), ("de", "überprüfen", "", "")],
        [("en", "noun", "noun", ""), ("de", "Substantiv", "", "")],
        [("en", "reviewer", "noun", "one who reviews"), ("de", "Prüfer", "", "")],
        [("en", "alone", "", "no target")],
        [("en", "RÉSUMÉ", "noun", "a summary"), ("de", "Lebenslauf", "", "")],
    ])
    _, _, out = run_console(program, base)
    lines = out.decode().splitlines(keepends=True)
    open_page(driver, page)
    driver.find_element(By.ID, "file").send_keys(base)
    wait_runs(driver, 1, 120)
    grid = driver.find_element(By.ID, "grid")
    # Ctrl+C on the active row, Shift+Down then Ctrl+C on two, the button on them too.
    grid.click()
    ActionChains(driver).send_keys(Keys.HOME, Keys.DOWN).perform()
    ctrl_c = lambda: ActionChains(driver).key_down(Keys.CONTROL).send_keys("c").key_up(
        Keys.CONTROL).perform()
    text, ms = copied_by(driver, ctrl_c)
    if text != lines[1]:
        faults.append(f"Ctrl+C on the second row copies {text!r}, not {lines[1]!r}")
    ActionChains(driver).key_down(Keys.SHIFT).send_keys(Keys.DOWN).key_up(Keys.SHIFT).perform()
    text, _ = copied_by(driver, ctrl_c)
    if text != lines[1] + lines[2]:
        faults.append(f"Ctrl+C on two rows selected copies {text!r}")
    text, _ = copied_by(driver, lambda: driver.find_element(By.ID, "copy").click())
    if text != lines[1] + lines[2]:
        faults.append(f"the copy button copies {text!r}")
    # The searches: (text, column, whole words, folded, rows found).
    searches = [
        ("review", "-1", False, True, ["Überprüfung", "review", "reviewer"]),
        ("review", "0", False, True, ["review", "reviewer"]),
        ("review", "0", True, True, ["review"]),
        ("review ", "3", False, True, ["Überprüfung"]),
        ("noun", "1", False, True, ["Überprüfung", "noun", "reviewer", "RÉSUMÉ"]),
        ("noun", "0", False, True, ["noun"]),
        ("uberprufung", "-1", False, True, ["Überprüfung"]),
        ("resume", "0", False, True, ["RÉSUMÉ"]),
        ("resume", "0", False, False, []),
        ("RÉSUMÉ", "0", False, False, ["RÉSUMÉ"]),
        ("reviews", "2", True, True, ["reviewer"]),
        ("review", "2", True, True, []),
        # Folded, a combining mark alone is nothing: it is searched for as it is.
        ("\u0301", "-1", False, True, []),
    ]
    for text, column, whole, fold, wanted in searches:
        caption = set_search(driver, text, column, whole, fold)
        found = grid_rows(driver)
        if found != wanted:
            faults.append(f"a search for {text!r} in column {column} (whole words {whole}, "
                          f"folded {fold}) shows {found}, not {wanted}")
        if not caption.startswith(f"{len(wanted)} of 6 rows hold"):
            faults.append(f"a search for {text!r} counts {caption!r}")
        # The row shown whole under the grid is the first found, the active one.
        detail = driver.find_element(By.ID, "detail-0").get_attribute("textContent")
        if detail != (wanted[0] if wanted else ""):
            faults.append(f"after a search for {text!r} the row under the grid is {detail!r}")
    # Sorted by the target term, accents and case aside, the row without one last; down, then
    # a search, which keeps the order.
    set_search(driver, "")
    button = driver.find_element(By.CSS_SELECTOR, "button.sort[data-column='3']")
    up = ["RÉSUMÉ", "reviewer", "Überprüfung", "noun", "review", "alone"]
    for clicks, wanted, search in ((1, up, ""), (1, up[4::-1] + ["alone"], ""),
                                   (0, ["noun", "Überprüfung", "reviewer", "RÉSUMÉ"], "noun")):
        for _ in range(clicks):
            button.click()
        if search:
            set_search(driver, search, "1")
        if grid_rows(driver) != wanted:
            faults.append(f"sorted by the target term, the rows are {grid_rows(driver)}, "
                          f"not {wanted}")
    sort = driver.find_element(By.CSS_SELECTOR, "[role=columnheader][aria-colindex='4']")
    if sort.get_attribute("aria-sort") != "descending":
        faults.append(f"sorted down, the heading says {sort.get_attribute('aria-sort')}")
    got = save_glossary(driver, download_dir, 20, button="save-shown",
                        name="rows at work glossary (4 of 6 rows, sorted).txt")
    if got != "".join(lines[i] for i in (2, 0, 3, 5)).encode():
        faults.append(f"the rows shown sorted are saved as {got!r}")
    button.click()
    set_search(driver, "")
    # The matches are marked in their cells, accents and case aside.
    set_search(driver, "uberpruf")
    marked = driver.execute_script(
        "return [...document.querySelectorAll('#window .row:not([hidden]) mark')]"
        ".map((m) => m.textContent)")
    if marked != ["Überprüf", "überprüf"]:
        faults.append(f"a search for 'uberpruf' marks {marked}")

    # The rows shown saved as shown: a search in the note, then the filter too.
    set_search(driver, "noun", "1")
    rows = [lines[i] for i in (0, 2, 3, 5)]
    name = "rows at work glossary (4 of 6 rows).txt"
    got = save_glossary(driver, download_dir, 20, button="save-shown", name=name)
    if got != "".join(rows).encode():
        faults.append(f"the rows shown after a search are saved as {got!r}")
    set_search(driver, "", both=True)
    if grid_rows(driver) != ["Überprüfung", "review", "noun", "reviewer", "RÉSUMÉ"]:
        faults.append(f"only rows with both terms shows {grid_rows(driver)}")
    got = save_glossary(driver, download_dir, 20, button="save-shown",
                        name="rows at work glossary (5 of 6 rows).txt")
    if got != "".join(lines[:4] + lines[5:]).encode():
        faults.append(f"the rows with both terms are saved as {got!r}")
    got = save_glossary(driver, download_dir, 20)
    if got != out:
        faults.append("Save all rows after a filter does not save out.txt")
    # The count is announced once it has settled.
    wait_until(driver, lambda d: d.find_element(By.ID, "count-announce").get_attribute(
        "textContent") == shown_caption(d), 5)
    return faults


def write_rows_base(path, rows):
    """A term base of rows entries, each a term r0, r1, ... in one language set, short so that
    a million of them are read in a few seconds."""
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<martif type="TBX"><text><body>\n')
        for i in range(rows):
            f.write(f'<termEntry><langSet xml:lang="en"><ntig><termGrp><term>r{i}</term>'
                    '</termGrp></ntig></langSet></termEntry>\n')
        f.write("</body></text></martif>\n")


def shown_caption(driver):
    return driver.find_element(By.ID, "shown").text


def check_many_rows(driver, page, work):
    """A million rows: the last one shows once scrolled to; a search finds its rows whatever
    the case, the count with them; a search in a column; the sort up, down and back; Ctrl+C
    of a row. Faults, and the page's own timings (ms)."""
    faults = []
    timings = {}
    rows = 1_000_000
    base = os.path.join(work, "million.tbx")
    write_rows_base(base, rows)
    open_page(driver, page)
    driver.find_element(By.ID, "file").send_keys(base)
    wait_runs(driver, 1)
    grid = driver.find_element(By.ID, "grid")
    if grid.get_attribute("aria-rowcount") != str(rows + 1):
        faults.append("the grid does not count a million rows and its heading")
    if shown_caption(driver) != "All 1,000,000 rows":
        faults.append(f"the rows are counted as {shown_caption(driver)!r}")
    driver.execute_script("const g = document.getElementById('grid'); g.scrollTop = g.scrollHeight;")
    last = f"r{rows - 1}"
    try:
        wait_until(driver, lambda d: last in grid_rows(d), 10)
    except Exception:
        faults.append(f"scrolled to the end, the rows shown end {grid_rows(driver)[-3:]}, "
                      f"not {last}")
    # R99999 is in r99999 and r999990 to r999999.
    typed = time.time()
    caption = set_search(driver, "R99999")
    timings["search, typed to the whole count (this test's clock)"] = (time.time() - typed) * 1000
    timings["search, all columns"] = float(
        driver.find_element(By.ID, "shown").get_attribute("data-whole"))
    if caption != "11 of 1,000,000 rows hold \u201cR99999\u201d":
        faults.append(f"the search shows {caption!r}")
    found = sorted(grid_rows(driver))
    wanted = sorted([f"r{99999}"] + [f"r{999990 + i}" for i in range(10)])
    if found != wanted:
        faults.append(f"the search shows the rows {found}, not {wanted}")
    # In one column, whole words: r99999 alone; in the target column, none.
    for column, whole, count in (("0", True, 1), ("3", False, 0)):
        caption = set_search(driver, "r99999", column, whole)
        timings[f"search, column {column}"] = float(
            driver.find_element(By.ID, "shown").get_attribute("data-whole"))
        if not caption.startswith(f"{count} of 1,000,000 rows hold"):
            faults.append(f"the search in column {column} shows {caption!r}")
    set_search(driver, "")
    if shown_caption(driver) != "All 1,000,000 rows":
        faults.append(f"the search cleared, the rows are counted as {shown_caption(driver)!r}")
    # The sort by the source term: up, down, back to the term base's order.
    button = driver.find_element(By.CSS_SELECTOR, "button.sort[data-column='0']")
    header = driver.find_element(By.CSS_SELECTOR, "#grid [role=columnheader][aria-colindex='1']")
    for sort, first in (("ascending", ["r0", "r1", "r10", "r100"]),
                        ("descending", ["r999999", "r999998", "r999997"]),
                        ("none", ["r0", "r1", "r2"])):
        button.click()
        wait_until(driver, lambda d: header.get_attribute("aria-sort") == sort)
        timings[f"sort, {sort}"] = float(grid.get_attribute("data-sorted"))
        got = grid_rows(driver)[:len(first)]
        if got != first:
            faults.append(f"sorted {sort}, the rows begin {got}, not {first}")
    # Ctrl+C of the active row.
    grid.click()
    ActionChains(driver).send_keys(Keys.END).perform()
    text, ms = copied_by(driver, lambda: ActionChains(driver).key_down(Keys.CONTROL).send_keys(
        "c").key_up(Keys.CONTROL).perform())
    timings["Ctrl+C of a row"] = ms
    if text != f"{last}\t\t\t\n":
        faults.append(f"Ctrl+C on the last row copies {text!r}")
    return faults, timings


def check_words(driver, page, work):
    """The page's own words where the program's would not fit: a text that is no XML is told
    so, at its first character. Faults."""
    faults = []
    text = os.path.join(work, "glossary as a term base.tbx")
    with open(text, "w", encoding="utf-8") as f:
        f.write("account\tNoun\tA record\tKonto\n")
    open_page(driver, page)
    driver.find_element(By.ID, "file").send_keys(text)
    wait_runs(driver, 1, 60)
    told = driver.find_element(By.CSS_SELECTOR, "#messages li .text").get_attribute("textContent")
    if not told.startswith("glossary as a term base.tbx:1:1: not XML: "):
        faults.append(f"a text that is no XML is told {told!r}")
    return faults


def rewritten_with_tig_read(source, target):
    """The base at source with each <tig> written as <ntig><termGrp>: what the choice to read
    the terms in <tig> reads, for the program to read as it is."""
    text = open(source, "rb").read()
    text = re.sub(rb"<tig(?=[\s>])", b"<ntig><termGrp", text)
    text = text.replace(b"</tig>", b"</termGrp></ntig>")
    open(target, "wb").write(text)


# The rows of a term base as a person would write them by hand, read with xml.etree, for the
# page's choices of what a row holds: a row per termEntry in martif/text/body, from its first
# (source) and second (target) langSet; a term from langSet/ntig/termGrp (and langSet/tig
# with tig); the note a termNote (of the type note, when given) and the definition the last
# langSet/descripGrp/descrip of the source set. term "last": the set's last term and last
# termNote; "first": the first termGrp with a term, and its last termNote; "preferred": the
# first termGrp whose termNote administrativeStatus reads preferredTerm-admn-sts, else as
# "first". elsewhere: a source set without a definition takes the last descrip of type
# definition of the set outside its descripGrp (under the set, its ntig or termGrp, or a
# descripGrp there), else of the term entry.
def local(tag):
    """A tag's name without its namespace."""
    return tag.rsplit("}", 1)[-1] if isinstance(tag, str) else ""

def kids(element, name):
    """The children of element named name."""
    return [c for c in element if local(c.tag) == name]

def element_text(element):
    """An element's text as a field holds it: its own, and what follows its children."""
    return (element.text or "") + "".join(c.tail or "" for c in element)

def definitions(element):
    """The descrips of type definition under element and in its descripGrps."""
    return [element_text(d) for d in kids(element, "descrip") if d.get("type") == "definition"] + [
        element_text(d) for g in kids(element, "descripGrp") for d in kids(g, "descrip")
        if d.get("type") == "definition"]

def expected_rows(path, tig=False, term="last", elsewhere=False, note=""):
    """The glossary's bytes, by the rules above."""
    root = ET.parse(path).getroot()
    rows = []
    for body in (b for t in kids(root, "text") for b in kids(t, "body")):
        for entry in kids(body, "termEntry"):
            sets = kids(entry, "langSet")
            fields = []
            for i in (0, 1):
                group_term, group_note, definition = "", "", ""
                if i < len(sets):
                    s = sets[i]
                    groups = [g for n in kids(s, "ntig") for g in kids(n, "termGrp")]
                    if tig:
                        groups = [g for c in s for g in
                                  ([c] if local(c.tag) == "tig" else kids(c, "termGrp")
                                   if local(c.tag) == "ntig" else [])]
                    def notes(g):
                        return [element_text(n) for n in kids(g, "termNote")
                                if not note or n.get("type") == note]
                    if term == "last":
                        terms = [element_text(t) for g in groups for t in kids(g, "term")]
                        found = [n for g in groups for n in notes(g)]
                        group_term = terms[-1] if terms else ""
                        group_note = found[-1] if found else ""
                    else:
                        with_term = [g for g in groups if any(element_text(t) for t in kids(g, "term"))]
                        preferred = [g for g in with_term if term == "preferred" and any(
                            n.get("type") == "administrativeStatus" and
                            element_text(n).strip() == "preferredTerm-admn-sts"
                            for n in kids(g, "termNote"))]
                        if with_term:
                            g = (preferred or with_term)[0]
                            group_term = next(element_text(t) for t in kids(g, "term") if element_text(t))
                            group_note = (notes(g) or [""])[-1]
                    found = [element_text(d) for g in kids(s, "descripGrp") for d in kids(g, "descrip")]
                    definition = found[-1] if found else ""
                    if i == 0 and elsewhere and not definition:
                        places = [s] + [c for c in s if local(c.tag) == "ntig" or
                                        (tig and local(c.tag) == "tig")]
                        places += [g for n in kids(s, "ntig") for g in kids(n, "termGrp")]
                        inset = [d for p in places for d in definitions(p) if d]
                        atentry = [d for d in definitions(entry) if d]
                        definition = (inset or atentry or [""])[-1]
                fields.append((group_term, group_note, definition))
            (source, note_text, definition), (target, _, _) = fields
            rows.append(f"{source}\t{note_text}\t{definition}\t{target}\n")
    return "".join(rows).encode()


# The page's choices of what a row holds, on real term bases that call for them: the base,
# the choices made (in this order: terms in <tig>, the term, the definition, the note's type),
# and how many conversions the next file of the same base takes to be read with them again by
# itself (0: not tried): one as the program reads it, then one for the choices its rows call
# for, and one more for those that the rows read with those call for (the terms in <tig> read
# hold several terms, or notes of several types).
ROW_CHOICES = [
    ("okapi_medtronic_TBX.tbx", {"term": "first"}, 0),
    ("okapi_medtronic_TBX.tbx", {"term": "preferred"}, 0),
    ("okapi_medtronic_TBX.tbx", {"elsewhere": True}, 0),
    ("okapi_medtronic_TBX.tbx", {"note": "partOfSpeech"}, 0),
    ("okapi_medtronic_TBX.tbx",
     {"term": "preferred", "elsewhere": True, "note": "partOfSpeech"}, 2),
    ("okapi_sdl_tbx.tbx", {"term": "first"}, 0),
    # No administrativeStatus: the preferred term is the first.
    ("okapi_sdl_tbx.tbx", {"term": "preferred"}, 0),
    ("kde-cn_terms.tbx", {"tig": True, "elsewhere": True}, 0),
    ("kde-cn_terms.tbx", {"tig": True, "term": "first"}, 3),
    ("okapi_test01.tbx", {"tig": True, "elsewhere": True}, 0),
    ("weblate_fr-extended-metadata.tbx", {"tig": True, "elsewhere": True}, 0),
    ("repla-sheep_sample.tbx", {"tig": True, "note": "status"}, 3),
]
# Each choice's control, the words of the warning it stands in, and what the saved file's name
# says of it.
CONTROLS = {
    "tig": ("terms-in-tig", "<tig>", lambda value: "terms in tig"),
    "term": ("term-taken", "more than one term in", lambda value: value + " terms"),
    "elsewhere": ("definition-elsewhere", "a descrip of type definition elsewhere",
                  lambda value: "definitions from elsewhere"),
    "note": ("note-type", "termNotes of more than one type", lambda value: value + " notes"),
}


def screenshot(driver, path):
    """A screenshot of the page in a window of 1366x657."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 1366, "height": 657, "deviceScaleFactor": 1,
                            "mobile": False})
    try:
        driver.save_screenshot(path)
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

def choice_faults(driver, label, choice, expected, download_dir):
    """The controls of the page hold choice, the saved file's name says so, and the rows saved
    are expected: faults."""
    faults = []
    for key, value in choice.items():
        control = driver.find_element(By.ID, CONTROLS[key][0])
        held = control.is_selected() if value is True else control.get_attribute("value")
        if held != value:
            faults.append(f"{label}: the control of {key} holds {held!r}, not {value!r}")
    name = driver.find_element(By.ID, "save").get_attribute("data-file")
    said = ", ".join(CONTROLS[key][2](value) for key, value in choice.items())
    if "(" + said not in name:
        faults.append(f"{label}: saved as {name!r}, which does not say {said!r}")
    got = save_glossary(driver, download_dir, 60)
    if got != expected:
        faults.append(f"{label}: the rows saved differ from those expected:\n      "
                      + "\n      ".join(sorted(set(got.decode().splitlines()) ^
                                                 set(expected.decode().splitlines()))[:6]))
    return faults


def check_row_choices(driver, page, term_bases, work, download_dir, shots):
    """The page's choices of the term, the definition and the note on the real term bases that
    call for them, against the rows expected by hand: each control offered inside the warning
    that calls for it, the rows saved with it, and the choices remembered for the next file of
    that base (and left alone by a base that does not call for them). Faults."""
    faults = []
    by_name = {os.path.basename(base): base for base in term_bases}
    for name, choice, again in ROW_CHOICES:
        base = by_name.get(name)
        if not base:
            continue
        label = f"{name} with {choice}"
        expected = expected_rows(base, **choice)
        if expected == expected_rows(base, tig=choice.get("tig", False)):
            faults.append(f"{label}: the choice changes no row, the case shows nothing")
        open_page(driver, page)
        driver.find_element(By.ID, "file").send_keys(base)
        runs = 1
        wait_runs(driver, runs)
        # The medical base, its choices offered, then made: screenshots for a look.
        shot = name == "okapi_medtronic_TBX.tbx" and len(choice) == 3
        if shot:
            screenshot(driver, os.path.join(shots, "medtronic-offered-1366x657.png"))
        for key, value in choice.items():
            control_id, words, _ = CONTROLS[key]
            control = driver.find_element(By.ID, control_id)
            warning = driver.execute_script(
                "const li = arguments[0].closest('#messages li');"
                "return li ? li.querySelector('.text').textContent : ''", control)
            if not control.is_displayed() or words not in warning:
                faults.append(f"{label}: the control of {key} is not offered in the warning "
                              f"of {words!r}")
                break
            if value is True:
                control.click()
            else:
                Select(control).select_by_value(value)
            runs += 1
            wait_runs(driver, runs)
        else:
            faults += choice_faults(driver, label, choice, expected, download_dir)
        if shot:
            screenshot(driver, os.path.join(shots, "medtronic-chosen-1366x657.png"))
        if not again:
            continue
        # The next file of the base is converted as the program converts it, then again with
        # each choice remembered that its rows call for, by itself.
        copy = os.path.join(work, "again " + name)
        shutil.copyfile(base, copy)
        driver.get("file://" + page)
        driver.find_element(By.ID, "file").send_keys(copy)
        if wait_at_rest(driver, again) != again:
            faults.append(f"{label}: the next file is converted more than {again} times")
        faults += choice_faults(driver, label + ", remembered", choice, expected, download_dir)
        # A base that calls for none of them keeps the program's rows.
        plain = term_bases[0]
        driver.find_element(By.ID, "file").send_keys(plain)
        wait_runs(driver, again + 1)
        if save_glossary(driver, download_dir, 60) != expected_rows(plain):
            faults.append(f"{label}: remembered, the choices change the rows of "
                          f"{os.path.basename(plain)}, which calls for none")
    return faults


def check_choices(driver, page, program, term_bases, work, download_dir):
    """The page's own choices: the terms in <tig> read as the program reads them written in
    <ntig>, and the source and target languages chosen. Faults."""
    faults = []
    tig_bases = [base for base in term_bases if b"<tig" in open(base, "rb").read()]
    offered = 0
    offered_bases = []
    for base in tig_bases:
        name = os.path.basename(base)
        open_page(driver, page)
        driver.find_element(By.ID, "file").send_keys(base)
        wait_runs(driver, 1)
        box = driver.find_element(By.ID, "terms-in-tig")
        if driver.find_element(By.ID, "status").get_attribute("data-state") == "failed":
            continue
        if not box.is_displayed():
            # Offered only where entries lack a term that a <tig> holds, as a warning tells.
            if "<tig>" in driver.find_element(By.ID, "messages").text:
                faults.append(f"{name}: the warning tells of <tig>, the choice is not offered")
            continue
        # The choice stands inside the warning that calls for it.
        if "<tig>" not in driver.execute_script(
                "const li = document.getElementById('terms-in-tig').closest('#messages li');"
                "return li ? li.querySelector('.text').textContent : ''"):
            faults.append(f"{name}: the choice does not stand in the warning about <tig>")
        offered += 1
        offered_bases.append(base)
        box.click()
        wait_runs(driver, 2)
        rewritten = os.path.join(work, "rewritten " + name)
        rewritten_with_tig_read(base, rewritten)
        _, _, expected = run_console(program, rewritten)
        got = save_glossary(driver, download_dir, 60)
        if got != expected:
            faults.append(f"{name}: with the terms in <tig>, out.txt differs from the program's "
                          "on the rewritten base")
        if not driver.find_element(By.ID, "terms-in-tig").is_selected():
            faults.append(f"{name}: the choice is not kept after converting again")
    if tig_bases and not offered:
        faults.append("no base that holds <tig> was offered to read the terms there")
    # Remembered: the next file that calls for it is read again with it, by itself.
    if offered_bases:
        base = offered_bases[-1]
        driver.get("file://" + page)
        driver.find_element(By.ID, "file").send_keys(base)
        wait_runs(driver, 2)
        if not driver.find_element(By.ID, "terms-in-tig").is_selected():
            faults.append("the choice of terms in <tig> is not remembered for the next file")
        elif "(terms in tig)" not in driver.find_element(By.ID, "save").get_attribute("data-file"):
            faults.append("the glossary's name does not tell of the terms in <tig>")
        # Where the page may keep nothing (a page from disk refused storage), it keeps the
        # choice while it is open.
        open_page(driver, page)
        driver.execute_script(
            "Object.defineProperty(window, 'localStorage', { get() { throw new Error('no'); } })")
        driver.find_element(By.ID, "file").send_keys(base)
        wait_runs(driver, 1)
        driver.find_element(By.ID, "terms-in-tig").click()
        wait_runs(driver, 2)
        again = os.path.join(work, "again " + os.path.basename(base))
        shutil.copyfile(base, again)
        driver.find_element(By.ID, "file").send_keys(again)
        wait_runs(driver, 4, 60)
        if not driver.find_element(By.ID, "terms-in-tig").is_selected():
            faults.append("without storage, the choice of terms in <tig> is not kept for the "
                          "next file")
        open_page(driver, page)
    # Three languages in varying order, one entry without French: French to English.
    entries = [("en", "de", "fr"), ("fr", "en", "de"), ("de", "en"), ("en", "fr", "de")]
    base = os.path.join(work, "three languages.tbx")
    with open(base, "w", encoding="utf-8") as f:
        f.write('<martif type="TBX"><text><body>\n')
        for i, languages in enumerate(entries):
            f.write("<termEntry>" + "".join(
                f'<langSet xml:lang="{lang}"><ntig><termGrp><term>{lang}{i}</term></termGrp>'
                "</ntig></langSet>" for lang in languages) + "</termEntry>\n")
        f.write("</body></text></martif>\n")
    expected = "".join(
        ("fr" + str(i) if "fr" in languages else "") + "\t\t\t" +
        ("en" + str(i) if "en" in languages else "") + "\n"
        for i, languages in enumerate(entries)).encode()
    open_page(driver, page)
    driver.find_element(By.ID, "file").send_keys(base)
    wait_runs(driver, 1)
    source = driver.find_element(By.ID, "source-language")
    if not source.is_displayed():
        return faults + ["three languages: the language choice is not offered"]
    options = [o.get_attribute("value") for o in Select(source).options]
    if options != ["", "en", "de", "fr"]:
        faults.append(f"three languages: the languages offered are {options}")
    Select(source).select_by_value("fr")
    wait_runs(driver, 2)
    Select(driver.find_element(By.ID, "target-language")).select_by_value("en")
    wait_runs(driver, 3)
    name = driver.find_element(By.ID, "save").get_attribute("data-file")
    if name != "three languages glossary (fr-en).txt":
        faults.append(f"three languages, French to English, saved as {name!r}")
    got = save_glossary(driver, download_dir, 60)
    if got != expected:
        faults.append(f"three languages, French to English: {got!r}, not {expected!r}")
    headings = driver.find_element(By.CSS_SELECTOR, "#grid .head").text
    if "fr" not in headings or "en" not in headings:
        faults.append(f"the headings {headings!r} do not name the languages chosen")
    return faults


def check(name, console, page):
    """What differs between the console's run and the page's: a list of faults."""
    status, lines, glossary = console
    faults = []
    # The program names the copies a rewrite keeps after its own file; the page after the base.
    stem = name.rsplit(".", 1)[0] if name.rfind(".") > 0 else name
    own_stem = CONSOLE_NAME.rsplit(".", 1)[0]
    # The page's messages name the glossary as it saves it, the program's out.txt.
    saved = stem + (" glossary.txt" if status == 0 else " glossary (partial).txt")

    def normal(text):
        return CHOICE.sub("; (CHOICE)", EMPTY.sub(r"\1(EMPTY)", TIG.sub("; (TIG)", ADVICE.sub(
            r"\1(ADVICE)", text))))
    expected = [normal(line.replace(CONSOLE_NAME, name).replace("out.txt", saved)
                       .replace(own_stem + ".old.", stem + ".old.")
                       .replace(own_stem + ".new.", stem + ".new."))
                for line in lines]
    shown = [normal(text) for _, text in page["messages"]]
    # The page points at its own choices, not at the README, nor at files it never wrote, nor
    # at itself.
    for _, text in page["messages"]:
        if "README" in text or "out.txt" in text or ".old." in text:
            faults.append(f"the page's message speaks of the program's files: {text}")
        if "tbx2glossary.html" in text:
            faults.append(f"the page's message points at the page: {text}")
    if shown != expected:
        faults.append(f"messages {shown} != the program's {expected}")
    if glossary is not None and page["saved_as"] != saved:
        faults.append(f"saved as {page['saved_as']!r}, not {saved!r}")
    if status == 0:
        if page["state"] != "converted":
            faults.append(f"state {page['state']}, the program converted")
    elif glossary is not None:
        if page["state"] != "partial":
            faults.append(f"state {page['state']}, the program wrote the rows before a failure")
        if "partial" not in page["link"]:
            faults.append(f"the link {page['link']!r} does not say partial")
    elif page["state"] != "failed":
        faults.append(f"state {page['state']}, the program wrote no out.txt")
    if status != 0:
        # The failure's place is shown, as the program shows it.
        where = re.match(r"[^:]*(:\d+:\d+:)", lines[-1].replace(CONSOLE_NAME, name))
        if where and where.group(1) not in page["status"] + " ".join(
                text for _, text in page["messages"]):
            faults.append(f"the status {page['status']!r} lacks {where.group(1)}")
    if page["glossary"] != glossary:
        if glossary is None or page["glossary"] is None:
            faults.append(f"out.txt: the program's {'none' if glossary is None else 'one'}, "
                          f"the page's {'none' if page['glossary'] is None else 'one'}")
        else:
            faults.append(f"out.txt differs: {len(page['glossary'])} bytes, the program's "
                          f"{len(glossary)}")
    return faults


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    page = os.path.abspath(sys.argv[1])
    program = os.path.abspath(sys.argv[2])
    term_bases = [os.path.abspath(path) for path in sys.argv[3:]]
    passed = failed = 0
    with tempfile.TemporaryDirectory() as work:
        download_dir = os.path.join(work, "downloads")
        os.makedirs(download_dir)
        driver = chromium(download_dir, os.path.join(work, "profile"))
        try:
            def report(label, faults, detail=""):
                nonlocal passed, failed
                if faults:
                    failed += 1
                    print(f"FAIL {label}:")
                    for fault in faults:
                        print("    " + fault)
                else:
                    passed += 1
                    print(f"ok   {label}{detail}")

            def checked(check, *args):
                try:
                    return check(*args)
                except Exception as error:  # a hang or a missing element fails this check only
                    return [f"{type(error).__name__}: {error}"]

            # Screenshots of the rows in view, kept where PAGE_TEST_SHOTS names a folder.
            shots = os.environ.get("PAGE_TEST_SHOTS") or os.path.join(work, "shots")
            os.makedirs(shots, exist_ok=True)
            report("the page for keyboard and screen reader, a dropped file",
                   checked(check_reach, driver, page, term_bases[0], download_dir))
            report("the rows in view at 1366x657, 400x800 and 200 % zoom",
                   checked(check_layout, driver, page, term_bases, work, shots))
            report("copying rows, searching a column, the filter, saving the rows shown",
                   checked(check_rows_work, driver, page, program, work, download_dir))
            report("the page's own words", checked(check_words, driver, page, work))
            timings = {}
            report("a million rows: the last one shown, searched, sorted, a row copied",
                   checked(lambda: (lambda f, t: (timings.update(t), f)[1])(
                       *check_many_rows(driver, page, work))))
            for what, ms in timings.items():
                print(f"     a million rows, {what}: {ms:.0f} ms")
            report("the page's own choices: terms in <tig>, source and target languages",
                   checked(check_choices, driver, page, program, term_bases, work,
                           download_dir))
            # Only real term bases call for them: without the corpus the check is skipped.
            given = {os.path.basename(base) for base in term_bases}
            if any(name in given for name, _, _ in ROW_CHOICES):
                report("the page's choices of the term, the definition and the note, on real "
                       "term bases", checked(check_row_choices, driver, page, term_bases, work,
                                             download_dir, shots))
            else:
                print("skip the page's choices of the term, the definition and the note: no real "
                      "term base that calls for them was given (TBX_CORPUS_DIR)")
            # The bases over 1 MB a second time, read without a reading worker.
            runs = [(term_base, True) for term_base in term_bases] + [
                (term_base, False) for term_base in term_bases
                if os.path.getsize(term_base) > 1_000_000]
            for term_base, suspending in runs:
                name = os.path.basename(term_base)
                label = name if suspending else name + " (read in the converting worker)"
                console = run_console(program, term_base)
                try:
                    page_run = convert_in_page(driver, page, term_base, download_dir, 600,
                                               suspending)
                    faults = check(name, console, page_run)
                except Exception as error:  # a hang or a missing element fails this base only
                    faults = [f"{type(error).__name__}: {error}"]
                    page_run = None
                faults += [f"a request to {url}" for url in requests_made(driver)]
                detail = ""
                if page_run:
                    size = os.path.getsize(term_base)
                    detail = (f": {page_run['state']}, {len(page_run['messages'])} message(s), "
                              f"{page_run['table_rows']} rows shown, "
                              f"{size / 1e6 / max(page_run['seconds'], 1e-9):.0f} MB/s")
                report(label, faults, detail)
        finally:
            driver.quit()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


sys.exit(main())
