#!/usr/bin/python3
"""Converts term bases with the page in headless Chromium, opened from disk (file://), and
with the console program, and checks that they agree: the saved out.txt byte for byte, the
warnings and the failure in the same words (the file's own name in place of
MicrosoftTermCollection.tbx, the page's words for converting an encoding), the partial
glossary after a failure inside the document, no glossary after a failure before the root,
and no request of any kind.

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
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

CONSOLE_NAME = "MicrosoftTermCollection.tbx"
TIMESTAMP = re.compile(r"^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d ")
# The words for converting a file's encoding differ by design: the console's name a tool of the
# system, the page's a text editor.
CONSOLE_ADVICE = re.compile(r"\(iconv -f \S+ -t UTF-8\)")
PAGE_ADVICE = re.compile(r"\(open it in a text editor [^)]*\)")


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
    if save.is_displayed():
        if save.get_attribute("download") != "out.txt":
            raise AssertionError("the link does not save as out.txt")
        save.click()
        saved = os.path.join(download_dir, "out.txt")
        deadline = time.time() + timeout
        while not os.path.exists(saved) or any(
                name.endswith(".crdownload") for name in os.listdir(download_dir)):
            if time.time() > deadline:
                raise AssertionError("out.txt was not saved")
            time.sleep(0.05)
        glossary = open(saved, "rb").read()
    return {
        "state": state,
        "messages": messages,
        "status": page_text(driver, "announce"),
        "glossary": glossary,
        "seconds": seconds,
        "table_rows": len(driver.find_elements(By.CSS_SELECTOR, "#rows tr")),
        "link": save.text if save.is_displayed() else "",
    }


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


def check_reach(driver, page, term_base):
    """What a person on the keyboard, with a screen reader, dropping a file or at 200 % zoom
    meets: faults."""
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.keys import Keys
    faults = []
    driver.get("file://" + page)
    label = driver.find_elements(By.CSS_SELECTOR, "label[for=file]")
    if not label or not label[0].text.strip():
        faults.append("the file input has no label")
    if driver.find_element(By.ID, "announce").get_attribute("aria-live") != "polite":
        faults.append("the result is not in a live region")
    ActionChains(driver).send_keys(Keys.TAB).perform()
    if driver.switch_to.active_element.get_attribute("id") != "file":
        faults.append("Tab does not reach the file input first")
    driver.find_element(By.ID, "file").send_keys(term_base)
    WebDriverWait(driver, 120).until(
        lambda d: d.find_element(By.ID, "status").get_attribute("data-state"))
    for _ in range(3):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        if driver.switch_to.active_element.get_attribute("id") == "save":
            break
    else:
        faults.append("Tab from the file input does not reach the link that saves out.txt")
    # A file dropped on the page is converted as a chosen one.
    driver.get("file://" + page)
    driver.execute_script("""
        const drop = new DataTransfer();
        drop.items.add(new File(['<martif><text><body><termEntry><langSet><ntig><termGrp>' +
            '<term>dropped</term></termGrp></ntig></langSet></termEntry></body></text></martif>'],
            'dropped.tbx'));
        document.getElementById('drop').dispatchEvent(
            new DragEvent('drop', {dataTransfer: drop, bubbles: true, cancelable: true}));""")
    WebDriverWait(driver, 120).until(
        lambda d: d.find_element(By.ID, "status").get_attribute("data-state"))
    if "dropped" not in driver.find_element(By.ID, "rows").text:
        faults.append("a dropped file is not converted")
    # 200 % zoom: a 1280-pixel window shows 640 CSS pixels, at twice the density.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 640, "height": 800, "deviceScaleFactor": 2,
                            "mobile": False})
    wide = driver.execute_script("return document.documentElement.scrollWidth")
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    if wide > 640:
        faults.append(f"at 200 % zoom the page is {wide} pixels wide in a 640-pixel window")
    return faults


def check(name, console, page):
    """What differs between the console's run and the page's: a list of faults."""
    status, lines, glossary = console
    faults = []
    expected = [CONSOLE_ADVICE.sub("(ADVICE)", line.replace(CONSOLE_NAME, name))
                for line in lines]
    shown = [PAGE_ADVICE.sub("(ADVICE)", text) for _, text in page["messages"]]
    if shown != expected:
        faults.append(f"messages {shown} != the program's {expected}")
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
            faults = check_reach(driver, page, term_bases[0])
            if faults:
                failed += 1
                print("FAIL the page for keyboard, screen reader, a dropped file and zoom:")
                for fault in faults:
                    print("    " + fault)
            else:
                passed += 1
                print("ok   the page for keyboard, screen reader, a dropped file and 200 % zoom")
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
                if faults:
                    failed += 1
                    print(f"FAIL {label}:")
                    for fault in faults:
                        print("    " + fault)
                else:
                    passed += 1
                    size = os.path.getsize(term_base)
                    print(f"ok   {label}: {page_run['state']}, {len(page_run['messages'])} "
                          f"message(s), {page_run['table_rows']} rows shown, "
                          f"{size / 1e6 / max(page_run['seconds'], 1e-9):.0f} MB/s")
        finally:
            driver.quit()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


sys.exit(main())
