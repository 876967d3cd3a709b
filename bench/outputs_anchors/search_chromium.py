#!/usr/bin/env python3
"""The web site's search in headless Chromium against a plain JavaScript substring scan of
the same records, with the check that both find the same pages in the same order and rank.

The compiled site is served by a local http server on 127.0.0.1; Chromium runs headless
with a fresh profile (--no-sandbox only when running as root). The query goes into the
cookie the search form sets, and the results page is loaded `rounds` times. Measured:

  results page  navigation start to the end of the results page's parsing (its scripts
                load the records, search, rank, sort and write the list), from the page's
                navigation timing; script_fetch is the records' script's share in transfer;
  first paint   navigation start to the page's first paint of content (first-contentful-
                paint: the form and the first results, which the page writes before it is
                first painted), what the visitor sees;
  engine        the search, ranking, sorting and the part of the result list's HTML that
                the page writes at once (jse_search and jse_results: all of the list, or its
                first batch where the engine writes the rest after the page is shown),
                timed in the page; list is the whole list's HTML alone;
  scan          every term looked for with indexOf in each lower-cased record, the hits
                collected: what a search must do at the least.

  floor         the same results page over a copy of the site whose script holds one
                record: what the browser takes for the page whatever the search does
                (its navigation, the form, the scripts from the cache, the list written).

Each round is one visit of the same browser, and the visits differ: the first fetches and
compiles the records' script; on the second the browser also writes the compiled script
to its cache (the profile shows it as v8.produceCache); later visits read it from there.
With several browsers (each with a fresh profile) every one makes the same rounds. Besides
the medians of all rounds, the first visit, the second (medians over the browsers) and the
median of the later ones are given for the results page, its first paint and the floor
(first_visit_ms, second_visit_ms, later_visits_ms; first_paint_ and floor_ the same).

The check: the plain scan's hits, each ranked as the engine's rules say (title, keywords
and help text weights; the help text is the full-text field when the records carry it),
sorted by rank with later records first among equal ranks, must be the engine's list
(arFound) record for record and rank for rank. It applies to queries of plain words, where a
substring and the engine's pattern agree.

Usage: search_chromium.py <site-folder> "<query>" [rounds] [browsers]
Prints one JSON object (times in milliseconds, medians and all rounds, hits, the check).
Exit code 1 when the check fails.
"""
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Server:
    """python3 -m http.server on 127.0.0.1, quiet."""

    def __init__(self, folder):
        self.port = free_port()
        self.proc = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1", str(self.port)],
                                     cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    self.stop()
                    raise RuntimeError("the web server did not start")
                time.sleep(0.05)

    def url(self, page):
        return "http://127.0.0.1:%d/%s" % (self.port, page)

    def stop(self):
        self.proc.kill()
        self.proc.wait()


def browser(profile):
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    options = Options()
    for a in ("--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile):
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options)


# The plain scan, timed; its hits are kept for the check.
SCAN = """
var terms = arguments[0].toLowerCase().split(' ').filter(function (t) { return t !== ''; });
var hits = [];
var t0 = performance.now();
for (var r = 0; r < s.length; ++r) {
  var text = s[r].toLowerCase(), all = true;
  for (var i = 0; all && i < terms.length; ++i) all = text.indexOf(terms[i]) >= 0;
  if (all) hits.push(r);
}
var ms = performance.now() - t0;
window.qvScanHits = hits;
return ms;
"""

# The scan's hits ranked by the engine's rules with substrings, in the engine's order.
REFERENCE = """
var terms = arguments[0].toLowerCase().split(' ').filter(function (t) { return t !== ''; });
function part(weight, field, floor) {
  var found = 0, f = String(field || '').toLowerCase();
  for (var i = 0; i < terms.length; ++i) if (f.indexOf(terms[i]) >= 0) ++found;
  if (terms.length > 0 && found < terms.length) weight = Math.round(weight * found / terms.length);
  return weight < floor ? floor : weight;
}
var ranked = window.qvScanHits.map(function (r) {
  var es = s[r].split('^');
  var rank = part(iTitlePercentage, es[0], 0) + part(iKeywordsPercentage, es[3], 1) +
             part(iHelpTextPercentage, boFTS === 1 ? es[4] : es[2], 0);
  return { rank: rank, r: r };
});
ranked.sort(function (a, b) { return b.rank - a.rank || b.r - a.r; });
var engine = arFound.map(function (h) { var c = h.indexOf('^'); return [parseInt(h.substring(0, c), 10), h.substring(c + 1)]; });
var mismatch = null;
if (engine.length !== ranked.length) mismatch = 'hits: engine ' + engine.length + ', scan ' + ranked.length;
for (var k = 0; !mismatch && k < ranked.length; ++k)
  if (engine[k][0] !== ranked[k].rank || engine[k][1] !== s[ranked[k].r])
    mismatch = 'position ' + k + ': engine rank ' + engine[k][0] + ' ' + engine[k][1].substring(0, 60) +
               ', scan rank ' + ranked[k].rank + ' ' + s[ranked[k].r].substring(0, 60);
return { hits: ranked.length, mismatch: mismatch, first: ranked.slice(0, 3).map(function (x) { return [x.rank, s[x.r].split('^')[1]]; }) };
"""


# The first paint of content, once the browser has painted (it reports the entry a frame later).
FIRST_PAINT = """
var done = arguments[arguments.length - 1];
function look() {
  var p = performance.getEntriesByType('paint').filter(function (e) { return e.name === 'first-contentful-paint'; })[0];
  if (p) done(p.startTime); else requestAnimationFrame(function () { setTimeout(look, 0); });
}
look();
"""


def page(folder, name):
    """The site's page of that name with the extension the project gave its pages."""
    for ext in (".htm", ".html"):
        if os.path.exists(os.path.join(folder, name + ext)):
            return name + ext
    raise SystemExit("%s has no %s page" % (folder, name))


def one_record_site(folder, into):
    """The site's own files (not its pages) with a search script of one record."""
    for name in os.listdir(folder):
        if name.startswith("QV") and os.path.isfile(os.path.join(folder, name)):
            shutil.copy(os.path.join(folder, name), into)
    with open(os.path.join(folder, "QVSearch.js"), "rb") as f:
        lines = f.read().split(b"\r\n")
    first = next(l for l in lines if l.startswith(b"s["))
    with open(os.path.join(into, "QVSearch.js"), "wb") as f:
        f.write(b"\r\n".join([l for l in lines if not l.startswith(b"s[")][:5] + [first] +
                              [l for l in lines if not l.startswith(b"s[")][5:]))


def visit(driver, server, folder):
    """One visit of the results page: navigation start to the end of its parsing, and to its
    first paint of content."""
    from selenium.webdriver.support.ui import WebDriverWait
    driver.get(server.url(page(folder, "QVSearchResults")))
    WebDriverWait(driver, 120).until(lambda d: d.execute_script("return document.readyState;") == "complete")
    parsed = driver.execute_script("var n = performance.getEntriesByType('navigation')[0]; return n.domInteractive - n.startTime;")
    return parsed, driver.execute_async_script(FIRST_PAINT)


def visits(folder, query, rounds, browsers, each=None):
    """`rounds` visits in each of `browsers` fresh browsers: the times of each browser's visits
    (parsed, first paint), in order; each(driver) runs after every visit of the first browser."""
    server = Server(folder)
    out = []
    try:
        for b in range(browsers):
            profile = tempfile.mkdtemp(prefix="qv-chromium-")
            driver = None
            try:
                driver = browser(profile)
                driver.set_script_timeout(120)
                driver.get(server.url(page(folder, "QVSearch")))
                driver.execute_script("document.cookie = 'd=' + escape(arguments[0]) + '; path=/; SameSite=Lax';", query)
                times = []
                for _ in range(rounds):
                    times.append(visit(driver, server, folder))
                    if each and b == 0:
                        each(driver)
                out.append(times)
            finally:
                if driver:
                    driver.quit()
                shutil.rmtree(profile, ignore_errors=True)
    finally:
        server.stop()
    return out


def by_visit(out, prefix, per_browser, which):
    """First, second and later visits: medians over the browsers (later: over all their later
    visits)."""
    firsts = [v[0][which] for v in per_browser]
    seconds = [v[1][which] for v in per_browser if len(v) > 1]
    later = [t[which] for v in per_browser for t in v[2:]]
    out[prefix + "first_visit_ms"] = statistics.median(firsts)
    out[prefix + "second_visit_ms"] = statistics.median(seconds) if seconds else None
    out[prefix + "later_visits_ms"] = statistics.median(later) if later else None


def measure(folder, query, rounds, browsers=1):
    out = {"query": query, "records": 0, "script_bytes": os.path.getsize(os.path.join(folder, "QVSearch.js")),
           "browsers": browsers, "script_fetch": [], "engine": [], "list": [], "scan": []}

    def after_visit(driver):
        # Of which the records' script in transfer (from the server or the cache).
        out["script_fetch"].append(driver.execute_script(
            "var r = performance.getEntriesByType('resource').filter(function (e) { return /QVSearch\\.js$/.test(e.name); })[0];"
            " return r ? r.responseEnd - r.startTime : 0;"))
        out["engine"].append(driver.execute_script(
            "var t = performance.now(); jse_search();"
            " var h = typeof iFirstShown === 'number' ? jse_results(0, iFirstShown) : jse_results();"
            " return performance.now() - t;"))
        out["list"].append(driver.execute_script(
            "var t = performance.now(); var h = jse_results(); return performance.now() - t;"))
        out["scan"].append(driver.execute_script(SCAN, query))
        out["records"] = driver.execute_script("return s.length;")
        out["found"] = driver.execute_script("return iFound;")
        out["check"] = driver.execute_script(REFERENCE, query)

    pages = visits(folder, query, rounds, browsers, after_visit)
    out["results_page"] = [t[0] for v in pages for t in v]
    out["first_paint"] = [t[1] for v in pages for t in v]
    # The browser's floor: the same page over one record, in browsers of their own.
    small = tempfile.mkdtemp(prefix="qv-one-record-")
    try:
        one_record_site(folder, small)
        floor = visits(small, query, rounds, browsers)
    finally:
        shutil.rmtree(small, ignore_errors=True)
    out["floor"] = [t[0] for v in floor for t in v]
    for k in ("results_page", "first_paint", "script_fetch", "engine", "list", "scan", "floor"):
        out[k + "_ms"] = statistics.median(out[k])
    out["results_page_less_floor_ms"] = out["results_page_ms"] - out["floor_ms"]
    by_visit(out, "", pages, 0)
    by_visit(out, "first_paint_", pages, 1)
    by_visit(out, "floor_", floor, 0)
    out["same_hits_and_ranks"] = out["check"]["mismatch"] is None
    return out


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    folder, query = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    browsers = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    out = measure(folder, query, rounds, browsers)
    print(json.dumps(out))
    sys.exit(0 if out["same_hits_and_ranks"] else 1)


if __name__ == "__main__":
    main()
