#!/usr/bin/python3
"""Opens a PegHelp file in headless Chromium from file://, follows its links by clicking
them and prints one JSON object: for each click the hash reached and whether the anchor of
that name is in view. Usage: pocketpc_browser.py <file> <screenshot> <link-href-ending>..."""
import json
import pathlib
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service


def main():
    page, shot, targets = sys.argv[1], sys.argv[2], sys.argv[3:]
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=480,360", "--allow-file-access-from-files"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    results = []
    try:
        driver.get(pathlib.Path(page).resolve().as_uri())
        for target in targets:
            # The last link whose address ends so: the ones at page ends lie far below the head.
            state = driver.execute_script(
                """
                const end = arguments[0];
                const links = [...document.querySelectorAll('a[href]')].filter(a => a.getAttribute('href').endsWith(end));
                if (!links.length) return {found: false};
                links[links.length - 1].click();
                const name = decodeURIComponent(location.hash.slice(1));
                const anchor = document.getElementsByName(name)[0];
                if (!anchor) return {found: true, hash: location.hash, anchor: false};
                const r = anchor.getBoundingClientRect();
                return {found: true, hash: location.hash, anchor: true, scrolled: window.scrollY,
                        inView: r.top >= -1 && r.top < window.innerHeight};
                """, target)
            state["target"] = target
            results.append(state)
        driver.save_screenshot(shot)
    finally:
        driver.quit()
    print(json.dumps(results))


if __name__ == "__main__":
    main()
