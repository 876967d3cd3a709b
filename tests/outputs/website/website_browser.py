#!/usr/bin/env python3
"""Reads a compiled web site as a visitor does: headless Chromium through chromedriver
(Debian's chromium, chromium-driver and python3-selenium), the site served by
python3 -m http.server on 127.0.0.1 or opened from file://. Prints one JSON object with what
the browser showed; the C++ test asserts on it.

Usage: website_browser.py <scenario> <site-folder> <screenshot-prefix> [arguments...]
"""
import json
import os
import socket
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.support.ui import WebDriverWait


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Server:
    def __init__(self, folder):
        self.port = free_port()
        self.proc = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(self.port)],
                                     cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.1)
        raise RuntimeError("the web server did not start")

    def url(self, page):
        return "http://127.0.0.1:%d/%s" % (self.port, page)

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def browser():
    options = Options()
    for a in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1200,800", "--disable-dev-shm-usage"):
        options.add_argument(a)
    options.binary_location = "/usr/bin/chromium"
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait(driver, condition, seconds=20):
    return WebDriverWait(driver, seconds).until(lambda d: condition())


def toc_rows(driver):
    driver.switch_to.default_content()
    driver.switch_to.frame("toc")
    wait(driver, lambda: driver.execute_script("return !!document.getElementById('QVToc');"))
    rows = driver.execute_script(
        "return Array.prototype.map.call(document.querySelectorAll('#QVToc .QVTocRow'), function (r) { return r.textContent; });")
    title = driver.execute_script("var t = document.querySelector('#QVToc .QVTocTitle'); return t ? t.textContent : '';")
    return title, rows


def content_page(driver, expected_file=None):
    driver.switch_to.default_content()
    driver.switch_to.frame("content")
    if expected_file:
        wait(driver, lambda: driver.execute_script("return location.pathname;").endswith(expected_file) and
             driver.execute_script("return document.readyState;") == "complete")
    heading = driver.execute_script(
        "var h = document.querySelector('h1,h2,h3,#QVNonScroll'); return h ? h.textContent.trim() : '';")
    return {"file": driver.execute_script("return location.pathname;"), "title": driver.execute_script("return document.title;"),
            "heading": heading}


def click_toc(driver, text):
    driver.switch_to.default_content()
    driver.switch_to.frame("toc")
    for a in driver.find_elements(By.CSS_SELECTOR, "#QVToc a"):
        if a.text.strip() == text:
            a.click()
            return True
    return False


def scenario_site(folder, shot, args):
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url(args[0] if args else "index.htm"))
        out["title"], out["rows"] = toc_rows(driver)
        out["start"] = content_page(driver)
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-contents.png")
        # A heading closes and opens again.
        click_toc(driver, "Getting started")
        time.sleep(0.3)
        out["closed"] = toc_rows(driver)[1]
        click_toc(driver, "Getting started")
        time.sleep(0.3)
        out["reopened"] = toc_rows(driver)[1]
        # An entry loads its page into the content frame.
        click_toc(driver, "First steps")
        out["clicked"] = content_page(driver, "First_steps.htm")
        time.sleep(0.3)
        driver.switch_to.default_content()
        out["address"] = driver.current_url
        out["current"] = driver.execute_script(
            "var d = window.frames['toc'].document; var c = d.querySelector('.QVTocCurrent'); return c ? c.textContent : '';")
        driver.save_screenshot(shot + "-page.png")
        # A page opened on its own comes back into the frameset.
        driver.get(server.url("Last_words.htm"))
        wait(driver, lambda: "index.htm" in driver.current_url and
             driver.execute_script("return document.readyState;") == "complete")
        out["alone"] = content_page(driver, "Last_words.htm")
        driver.switch_to.default_content()
        out["aloneAddress"] = driver.current_url
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_file(folder, shot, args):
    out = {}
    driver = browser()
    try:
        driver.get("file://" + os.path.join(os.path.abspath(folder), args[0] if args else "index.htm"))
        out["title"], out["rows"] = toc_rows(driver)
        click_toc(driver, "First steps")
        time.sleep(1.0)
        driver.switch_to.default_content()
        driver.switch_to.frame("content")
        out["clicked"] = driver.execute_script("return location.pathname;")
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-file.png")
    finally:
        driver.quit()
    return out


def scenario_engine(folder, shot, args):
    """Runs the generated engine over a fixture record list: args are the queries."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("QVSearchResults.htm"))
        wait(driver, lambda: driver.execute_script("return typeof jse_search === 'function';"))
        for q in args:
            out[q] = driver.execute_script("""
                s = ["Help basics^basics.htm^How to get help and print it^help^",
                     "Printing^printing.htm^Printing pages and help^print^",
                     "C++ notes^cpp.htm^Notes on c++ and other tools^^",
                     "Tools^tools.htm^Help for help tools^^"];
                boFTS = 0; iTitlePercentage = 15; iKeywordsPercentage = 25; iHelpTextPercentage = 60;
                bRankShown = 1; sRankCaption = "Rank:"; sRankSymbol = "%";
                d = arguments[0]; jse_search();
                var hits = []; for (var i = 0; i < arFound.length; ++i) hits.push(arFound[i].split("^")[2] + ":" + arFound[i].split("^")[0]);
                return {found: iFound, hits: hits, html: jse_results()};""", q)
    finally:
        driver.quit()
        server.stop()
    return out


def main():
    scenario, folder, shot = sys.argv[1], sys.argv[2], sys.argv[3]
    result = globals()["scenario_" + scenario](folder, shot, sys.argv[4:])
    print(json.dumps(result))


if __name__ == "__main__":
    main()
