#!/usr/bin/python3
"""Converts term bases with the page in headless Chromium, opened from disk (file://), and
with the console program, and checks that they agree: the saved out.txt byte for byte, the
warnings and the failure in the same words (the file's own name in place of
MicrosoftTermCollection.tbx, the page's words for converting an encoding), the partial
glossary after a failure inside the document, no glossary after a failure before the root,
the saved file's name (the base's, partial or not), and no request of any kind. Then what a
person meets: the keyboard, a dropped file, 200 % zoom, every row of a base of a million rows
to its last, the search, and the page's own choices (terms in <tig>, the languages) against
the program's rows on a base rewritten to hold what the choice reads.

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

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

CONSOLE_NAME = "MicrosoftTermCollection.tbx"
TIMESTAMP = re.compile(r"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")
# The words for converting a file's encoding differ by design: the console's a command of the
# system's tools, the page's a text editor; what comes before them is the same.
ADVICE = re.compile(r"(only UTF-8 is read; ).*$")
# So do the words for having terms in <tig> read: the README's rewrite, the page's own choice.
TIG = re.compile(r"; (\"Terms in <tig>\" in the README shows a one-line rewrite that|the "
                 r"choice \"Read the terms in <tig> as well\" below) has them read")
# And for what a row leaves out: the program's point at the page, the page's at its choices.
CHOICE = re.compile(r"; (check those rows against the term base, or convert it in the page|"
                    r"move those definitions into langSet/descripGrp/descrip in the term base, "
                    r"or convert it in the page|convert the term base in the page|"
                    r"the choice of the (term|definition|note) below) .*$")


def chromium(download_dir, profile_dir):
    """Headless Chromium as root may run it, with nothing that reaches for the network, a fresh
    profile, and downloads saved to download_dir without asking."""
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--no-sandbox",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--user-data-dir=" + profile_dir):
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
    driver.get("file://" + page)
    if not suspending:
        driver.execute_script("delete WebAssembly.Suspending")
    for name in os.listdir(download_dir):
        os.remove(os.path.join(download_dir, name))
    driver.find_element(By.ID, "file").send_keys(term_base)
    WebDriverWait(driver, timeout, poll_frequency=0.05).until(
        lambda d: d.find_element(By.ID, "status").get_attribute("data-state"))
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
        saved_as = save.get_attribute("download")
        glossary = save_glossary(driver, download_dir, timeout)
    return {
        "state": state,
        "messages": messages,
        "status": page_text(driver, "announce"),
        "glossary": glossary,
        "saved_as": saved_as,
        "seconds": seconds,
        "table_rows": len(driver.find_elements(By.CSS_SELECTOR, "#window .row:not([hidden])")),
        "link": save.text if save.is_displayed() else "",
    }


def save_glossary(driver, download_dir, timeout):
    """Clicks the link that saves the glossary: the saved file's bytes."""
    for name in os.listdir(download_dir):
        os.remove(os.path.join(download_dir, name))
    save = driver.find_element(By.ID, "save")
    save.click()
    saved = os.path.join(download_dir, save.get_attribute("download"))
    deadline = time.time() + timeout
    while not os.path.exists(saved) or any(
            name.endswith(".crdownload") for name in os.listdir(download_dir)):
        if time.time() > deadline:
            raise AssertionError(f"{saved} was not saved")
        time.sleep(0.05)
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


def active_id(driver):
    return driver.switch_to.active_element.get_attribute("id")


def check_reach(driver, page, term_base):
    """What a person on the keyboard, with a screen reader, dropping a file or at 200 % zoom
    meets: faults."""
    faults = []
    driver.get("file://" + page)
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
    # From the file input on: the link that saves the glossary, the search box, the rows.
    driver.execute_script("document.getElementById('file').focus()")
    reached = []
    for _ in range(6):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        reached.append(active_id(driver))
        if reached[-1] == "grid":
            break
    wanted = ["save", "search", "grid"]
    if [r for r in reached if r in wanted] != wanted:
        faults.append(f"Tab from the file input reaches {reached}, not the link, the search "
                      "box and the rows in turn")
    grid = driver.find_element(By.ID, "grid")
    if grid.get_attribute("role") != "grid" or not grid.get_attribute("aria-rowcount"):
        faults.append("the rows are no grid with a row count")
    # End goes to the last row, which the grid names as the active one.
    ActionChains(driver).send_keys(Keys.END).perform()
    active = grid.get_attribute("aria-activedescendant")
    rowcount = grid.get_attribute("aria-rowcount")
    row = driver.find_element(By.ID, active) if active else None
    if row is None or row.get_attribute("aria-rowindex") != rowcount:
        faults.append("End does not make the last row the active one")
    # A file dropped on the page is converted as a chosen one, and the file box shows it.
    driver.get("file://" + page)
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
    # 200 % zoom: a 1280-pixel window shows 640 CSS pixels, at twice the density; the result
    # is scrolled into view once it is there.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 640, "height": 400, "deviceScaleFactor": 2,
                            "mobile": False})
    try:
        driver.get("file://" + page)
        driver.find_element(By.ID, "file").send_keys(term_base)
        wait_runs(driver, 1, 120)
        time.sleep(0.2)
        wide = driver.execute_script("return document.documentElement.scrollWidth")
        top = driver.execute_script(
            "return document.getElementById('result-heading').getBoundingClientRect().top")
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    if wide > 640:
        faults.append(f"at 200 % zoom the page is {wide} pixels wide in a 640-pixel window")
    if not 0 <= top < 400:
        faults.append(f"at 200 % zoom the result is not scrolled into view (top {top})")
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
    the case, the count with them. Faults, and the search's latency in seconds."""
    faults = []
    rows = 1_000_000
    base = os.path.join(work, "million.tbx")
    write_rows_base(base, rows)
    driver.get("file://" + page)
    driver.find_element(By.ID, "file").send_keys(base)
    wait_runs(driver, 1)
    if driver.find_element(By.ID, "grid").get_attribute("aria-rowcount") != str(rows + 1):
        faults.append("the grid does not count a million rows and its heading")
    if shown_caption(driver) != "All 1,000,000 rows":
        faults.append(f"the rows are counted as {shown_caption(driver)!r}")
    driver.execute_script("const g = document.getElementById('grid'); g.scrollTop = g.scrollHeight;")
    time.sleep(0.3)
    text = driver.find_element(By.ID, "grid").text.split()
    if f"r{rows - 1}" not in text:
        faults.append(f"scrolled to the end, the rows shown end {text[-3:]}, not r{rows - 1}")
    # R99999 is in r99999 and r999990 to r999999.
    search = driver.find_element(By.ID, "search")
    typed = time.time()
    search.send_keys("R99999")
    WebDriverWait(driver, 30, poll_frequency=0.01).until(
        lambda d: "hold" in shown_caption(d) and "so far" not in shown_caption(d))
    latency = time.time() - typed
    if shown_caption(driver) != "11 of 1,000,000 rows hold \u201cR99999\u201d":
        faults.append(f"the search shows {shown_caption(driver)!r}")
    found = sorted(row.text.split()[0] for row in
                   driver.find_elements(By.CSS_SELECTOR, "#window .row:not([hidden])"))
    wanted = sorted([f"r{99999}"] + [f"r{999990 + i}" for i in range(10)])
    if found != wanted:
        faults.append(f"the search shows the rows {found}, not {wanted}")
    search.send_keys(Keys.CONTROL, "a")
    search.send_keys(Keys.BACKSPACE)
    WebDriverWait(driver, 10).until(lambda d: shown_caption(d) == "All 1,000,000 rows")
    return faults, latency


def rewritten_with_tig_read(source, target):
    """The base at source with each <tig> written as <ntig><termGrp>: what the choice to read
    the terms in <tig> reads, for the program to read as it is."""
    text = open(source, "rb").read()
    text = re.sub(rb"<tig(?=[\s>])", b"<ntig><termGrp", text)
    text = text.replace(b"</tig>", b"</termGrp></ntig>")
    open(target, "wb").write(text)


def check_choices(driver, page, program, term_bases, work, download_dir):
    """The page's own choices: the terms in <tig> read as the program reads them written in
    <ntig>, and the source and target languages chosen. Faults."""
    faults = []
    tig_bases = [base for base in term_bases if b"<tig" in open(base, "rb").read()]
    offered = 0
    for base in tig_bases:
        name = os.path.basename(base)
        driver.get("file://" + page)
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
        offered += 1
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
    driver.get("file://" + page)
    driver.find_element(By.ID, "file").send_keys(base)
    wait_runs(driver, 1)
    source = driver.find_element(By.ID, "source-language")
    if not source.is_displayed():
        return faults + ["three languages: the language choice is not offered"]
    from selenium.webdriver.support.ui import Select
    options = [o.get_attribute("value") for o in Select(source).options]
    if options != ["", "en", "de", "fr"]:
        faults.append(f"three languages: the languages offered are {options}")
    Select(source).select_by_value("fr")
    wait_runs(driver, 2)
    Select(driver.find_element(By.ID, "target-language")).select_by_value("en")
    wait_runs(driver, 3)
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
    expected = [CHOICE.sub("; (CHOICE)", TIG.sub("; (TIG)", ADVICE.sub(
                    r"\1(ADVICE)", line.replace(CONSOLE_NAME, name)
                    .replace(own_stem + ".old.", stem + ".old.")
                    .replace(own_stem + ".new.", stem + ".new."))))
                for line in lines]
    shown = [CHOICE.sub("; (CHOICE)", TIG.sub("; (TIG)", ADVICE.sub(r"\1(ADVICE)", text)))
             for _, text in page["messages"]]
    # The page points at its own choice, the program at the README.
    for _, text in page["messages"]:
        if "README" in text and "<tig>" in text:
            faults.append(f"the page's message points at the README: {text}")
        if "tbx2glossary.html" in text:
            faults.append(f"the page's message points at the page: {text}")
    if shown != expected:
        faults.append(f"messages {shown} != the program's {expected}")
    if glossary is not None:
        wanted = stem + (" glossary.txt" if status == 0 else " glossary (partial).txt")
        if page["saved_as"] != wanted:
            faults.append(f"saved as {page['saved_as']!r}, not {wanted!r}")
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
        if where and where.group(1) not in page["status"]:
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

            report("the page for keyboard, screen reader, a dropped file and 200 % zoom",
                   checked(check_reach, driver, page, term_bases[0]))
            latency = []
            report("a million rows: the last one shown, a search",
                   checked(lambda: (lambda f, t: (latency.append(t), f)[1])(
                       *check_many_rows(driver, page, work))))
            if latency:
                print(f"     the search over a million rows: {latency[0] * 1000:.0f} ms from "
                      "typing to the whole count")
            report("the page's own choices: terms in <tig>, source and target languages",
                   checked(check_choices, driver, page, program, term_bases, work,
                           download_dir))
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
