#!/usr/bin/env python3
"""Where a visit of the web site's results page spends its time until its first paint, from a
Chromium trace (categories devtools.timeline, v8, loading, blink.user_timing), for reading
beside search_chromium.py's figures. Tracing slows the page itself, so the times here split a
visit; search_chromium.py gives the visits' own times.

For each visit, in milliseconds from the navigation start:
  parsed, painted     the end of the page's parsing and its first paint of content (in the
                      traced run);
  transfer            the records' script in transfer (resource timing: from the server on a
                      first visit, from the browser's cache after);
  bg parse            the records' script parsed and compiled on a worker thread as it comes in
                      (v8.parseOnBackground);
  bg cache read       the compiled script read from the code cache on a worker thread
                      (v8.deserializeOnBackground);
  records run         the script's own top level on the main thread (v8.run of the script);
  cache write         the compiled script written to the code cache on the main thread
                      (v8.produceCache), which the browser does on the second visit;
  page scripts        the results page's own scripts: the engine's search and the first
                      results written (v8.run of the page);
  style+layout, paint, gc   on the main thread.
Each figure is the time covered by those events that start before the first paint (an event
inside another of its kind counts once).

Usage: search_trace.py <site-folder> "<query>" [visits]
Prints one line a visit.
"""
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from search_chromium import Server, page  # noqa: E402

CATEGORIES = "devtools.timeline,v8,loading,blink.user_timing"


def covered(events):
    """The time the events cover, overlaps counted once, per thread."""
    total = 0.0
    by_thread = {}
    for e in events:
        by_thread.setdefault((e["pid"], e["tid"]), []).append((e["ts"], e["ts"] + e["dur"]))
    for spans in by_thread.values():
        spans.sort()
        start, end = spans[0]
        for s, t in spans[1:]:
            if s > end:
                total += end - start
                start, end = s, t
            else:
                end = max(end, t)
        total += end - start
    return total / 1000.0


def split(trace, first_paint_ms):
    navs = [e for e in trace if e.get("name") == "navigationStart" and "QVSearchResults" in json.dumps(e.get("args", {}))]
    if not navs:
        return None
    t0 = navs[-1]["ts"]
    end = t0 + first_paint_ms * 1000
    spans = [e for e in trace if e.get("ph") == "X" and "dur" in e and t0 <= e["ts"] <= end]
    main = {(e["pid"], e["tid"]) for e in trace if e.get("ph") == "M" and e.get("name") == "thread_name"
            and e["args"].get("name") == "CrRendererMain"}

    def url(e):
        a = e.get("args", {})
        d = a.get("data") if isinstance(a.get("data"), dict) else {}
        return str(d.get("url") or a.get("fileName") or "")

    def pick(names, where=lambda e: True, on_main=False):
        return covered([e for e in spans if e["name"] in names and where(e) and (not on_main or (e["pid"], e["tid"]) in main)])

    records = lambda e: url(e).endswith("QVSearch.js")
    return {
        "bg parse": pick({"v8.parseOnBackground"}, records),
        "bg cache read": pick({"v8.deserializeOnBackground"}, records),
        "records run": pick({"v8.run"}, records, True),
        "cache write": pick({"v8.produceCache"}, records, True),
        "page scripts": pick({"v8.run"}, lambda e: "QVSearchResults" in url(e), True),
        "style+layout": pick({"UpdateLayoutTree", "Layout"}, on_main=True),
        "paint": pick({"Paint"}, on_main=True),
        "gc": pick({"MinorGC", "MajorGC"}, on_main=True),
    }


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    folder, query = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.support.ui import WebDriverWait
    profile = tempfile.mkdtemp(prefix="qv-chromium-")
    options = Options()
    for a in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile):
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    # Without the network and page domains: with them the driver keeps every response (15 MB
    # of records) and slows the visit far more than tracing does.
    options.add_experimental_option("perfLoggingPrefs", {"enableNetwork": False, "enablePage": False,
                                                         "traceCategories": CATEGORIES})
    server = Server(folder)
    driver = None
    try:
        driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options)
        driver.get(server.url(page(folder, "QVSearch")))
        driver.execute_script("document.cookie = 'd=' + escape(arguments[0]) + '; path=/; SameSite=Lax';", query)
        driver.get_log("performance")
        for n in range(rounds):
            driver.get(server.url(page(folder, "QVSearchResults")))
            WebDriverWait(driver, 120).until(lambda d: d.execute_script("return document.readyState;") == "complete")
            times = driver.execute_script("""
                var n = performance.getEntriesByType('navigation')[0];
                var p = performance.getEntriesByType('paint').filter(function (e) { return e.name === 'first-contentful-paint'; })[0];
                var r = performance.getEntriesByType('resource').filter(function (e) { return /QVSearch\\.js$/.test(e.name); })[0];
                return [n.domInteractive, p ? p.startTime : n.domInteractive, r ? r.responseEnd - r.startTime : 0];""")
            # A blank page ends the visit's trace.
            driver.get("about:blank")
            trace = [json.loads(e["message"])["message"] for e in driver.get_log("performance")]
            trace = [e["params"] for e in trace if e["method"] == "Tracing.dataCollected"]
            parts = split(trace, times[1])
            line = "visit %d: parsed %6.1f ms, painted %6.1f ms | transfer %6.1f" % (n + 1, times[0], times[1], times[2])
            if parts:
                line += "".join(" | %s %6.1f" % (k, v) for k, v in parts.items())
            print(line, flush=True)
    finally:
        if driver:
            driver.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
