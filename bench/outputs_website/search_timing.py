#!/usr/bin/env python3
"""Times a compiled web site's search in headless Chromium: the site is served by
python3 -m http.server on 127.0.0.1, the query goes into the cookie the search form sets,
and the results page is loaded; the time from the start of that load to the list written
(the results page's parsing ends once the engine has written it) is taken from the page's
navigation timing. In the same browser, a plain substring scan of the same record texts
(every term looked for with indexOf in the lower-cased record) is timed.

Usage: search_timing.py <site-folder> <query> <rounds>
Prints one JSON object: results page times and scan times in milliseconds, hits of both.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "outputs", "website"))
from website_browser import Server, browser  # noqa: E402
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402


def main():
    folder, query, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = Server(folder)
    driver = browser()
    out = {"load": [], "scan": [], "engine": []}
    try:
        driver.get(server.url("QVSearch.htm"))
        driver.execute_script("document.cookie = 'd=' + escape(arguments[0]) + '; path=/; SameSite=Lax';", query)
        for _ in range(rounds):
            driver.get(server.url("QVSearchResults.htm"))
            WebDriverWait(driver, 60).until(lambda d: d.execute_script("return document.readyState;") == "complete")
            out["load"].append(driver.execute_script(
                "var n = performance.getEntriesByType('navigation')[0]; return n.domInteractive - n.startTime;"))
            out["found"] = driver.execute_script("return iFound;")
            # The engine alone, over the records the page already holds.
            out["engine"].append(driver.execute_script(
                "var t = performance.now(); jse_search(); var h = jse_results(); return performance.now() - t;"))
            out["scan"].append(driver.execute_script("""
                var terms = arguments[0].toLowerCase().split(' '), hits = [];
                var t = performance.now();
                for (var r = 0; r < s.length; ++r) {
                    var text = s[r].toLowerCase(), all = true;
                    for (var i = 0; all && i < terms.length; ++i) all = text.indexOf(terms[i]) >= 0;
                    if (all) hits.push(s[r]);
                }
                var ms = performance.now() - t;
                window.scanHits = hits.length;
                return ms;""", query))
            out["scanFound"] = driver.execute_script("return window.scanHits;")
    finally:
        driver.quit()
        server.stop()
    print(json.dumps(out))


if __name__ == "__main__":
    main()
