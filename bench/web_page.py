#!/usr/bin/python3
"""Times the page on one term base in headless Chromium, opened from disk: from choosing the
file to the link that saves the glossary, as the page measures it, in MB/s; the time a search
of the rows takes once typed; and the memory: the
WebAssembly memory the conversion grew to, and the peak resident memory of the browser's
page process (the worker runs in it), read from /proc. A fresh browser each round, so that
each peak is the round's own. The first round's out.txt is compared with EXPECTED.

usage: web_page.py PAGE TERM_BASE EXPECTED [ROUNDS]
"""

import json
import os
import shutil
import statistics
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def browser(work):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--no-sandbox",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run",
                     "--user-data-dir=" + os.path.join(work, "profile")):
        options.add_argument(argument)
    driver = webdriver.Chrome(
        service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
        options=options)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": work})
    return driver


def renderer_peaks(root):
    """Peak resident memory (VmHWM, bytes) of each page process under process root (the
    browser's driver)."""
    parents = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open(f"/proc/{pid}/stat") as f:
                    parents[int(pid)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
    peaks = {}
    for pid in parents:
        ancestor = pid
        while ancestor not in (0, 1, root) and ancestor in parents:
            ancestor = parents[ancestor]
        if ancestor != root:
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                # Chromium writes its arguments back as one string.
                if b"--type=renderer" not in f.read():
                    continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        peaks[pid] = int(line.split()[1]) * 1024
        except OSError:
            continue
    return peaks


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    page, term_base, expected = (os.path.abspath(p) for p in sys.argv[1:4])
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    size = os.path.getsize(term_base)
    speeds, wasm, peaks = [], [], []
    for round_ in range(rounds):
        with tempfile.TemporaryDirectory() as work:
            driver = browser(work)
            try:
                # #timing: the page tells where the time went (data-timing, data-memory).
                driver.get("file://" + page + "#timing")
                driver.find_element(By.ID, "file").send_keys(term_base)
                WebDriverWait(driver, 600, poll_frequency=0.02).until(
                    lambda d: d.find_element(By.ID, "status").get_attribute("data-state"))
                status = driver.find_element(By.ID, "status")
                if status.get_attribute("data-state") != "converted":
                    sys.exit("the page did not convert " + term_base)
                seconds = float(status.get_attribute("data-seconds"))
                speeds.append(size / 1e6 / seconds)
                wasm.append(int(status.get_attribute("data-memory")))
                peaks.append(max(renderer_peaks(driver.service.process.pid).values()))
                if round_ == 0:
                    save = driver.find_element(By.ID, "save")
                    save.click()
                    saved = os.path.join(work, save.get_attribute("data-file"))
                    while not os.path.exists(saved) or any(
                            n.endswith(".crdownload") for n in os.listdir(work)):
                        time.sleep(0.05)
                    with open(saved, "rb") as a, open(expected, "rb") as b:
                        if a.read() != b.read():
                            sys.exit("the page's out.txt differs from " + expected)
                timing = json.loads(status.get_attribute("data-timing"))
                if round_ == 0:
                    # A search over all rows: a word in about one row in ten.
                    driver.find_element(By.ID, "search").send_keys("gateway")
                    WebDriverWait(driver, 60, poll_frequency=0.02).until(
                        lambda d: d.find_element(By.ID, "shown").get_attribute("data-whole"))
                    shown = driver.find_element(By.ID, "shown")
                    print(f"search: first rows {shown.get_attribute('data-first')} ms, the whole "
                          f"count {shown.get_attribute('data-whole')} ms after typing (60 ms of "
                          f"it waiting for more keys): {shown.text}", flush=True)
                    # The same word in the source term alone, then all rows sorted by it.
                    driver.execute_script("""
                        const column = document.getElementById('search-column');
                        column.value = '0';
                        column.dispatchEvent(new Event('change'));""")
                    WebDriverWait(driver, 60, poll_frequency=0.02).until(
                        lambda d: d.find_element(By.ID, "shown").get_attribute("data-whole"))
                    print(f"search in the source term: the whole count "
                          f"{shown.get_attribute('data-whole')} ms: {shown.text}", flush=True)
                    driver.execute_script("""
                        const box = document.getElementById('search');
                        box.value = '';
                        box.dispatchEvent(new Event('input'));""")
                    WebDriverWait(driver, 60, poll_frequency=0.02).until(
                        lambda d: d.find_element(By.ID, "shown").get_attribute("data-whole"))
                    driver.find_element(By.CSS_SELECTOR, "button.sort[data-column='0']").click()
                    WebDriverWait(driver, 60, poll_frequency=0.02).until(
                        lambda d: d.find_element(By.ID, "grid").get_attribute("data-sorted"))
                    print(f"sort by the source term: "
                          f"{driver.find_element(By.ID, 'grid').get_attribute('data-sorted')} ms",
                          flush=True)
                print(f"round {round_ + 1}: {seconds:.2f} s, {speeds[-1]:.0f} MB/s (core ready "
                      f"{timing.get('ready', 0) / 1000:.2f} s, waiting for the file "
                      f"{timing['pull'] / 1000:.2f} s, conversion {timing['convert'] / 1000:.2f} "
                      f"s; the page: the end came at {timing.get('came', 0) / 1000:.2f} s, the glossary kept "
                      f"{timing.get('kept', 0) / 1000:.2f} s, rows shown {timing.get('shown', 0) / 1000:.2f} s), "
                      f"WebAssembly memory {wasm[-1] / 2**20:.0f} MiB, page process peak "
                      f"{peaks[-1] / 2**20:.0f} MiB", flush=True)
            finally:
                driver.quit()
    print(f"page, {size / 1e6:.0f} MB, choosing the file to the link: median "
          f"{statistics.median(speeds):.0f} MB/s (range {min(speeds):.0f}-{max(speeds):.0f}) "
          f"over {rounds} rounds; WebAssembly memory {max(wasm) / 2**20:.0f} MiB; page process "
          f"peak {statistics.median(peaks) / 2**20:.0f} MiB (median)")


main()
