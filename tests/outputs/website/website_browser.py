#!/usr/bin/env python3
"""Reads a compiled web site as a visitor does: headless Chromium through chromedriver
(Debian's chromium, chromium-driver and python3-selenium), the site served by
python3 -m http.server on 127.0.0.1 or opened from file://. Prints one JSON object with what
the browser showed; the C++ test asserts on it.

Usage: website_browser.py <scenario> <site-folder> <screenshot-prefix> [arguments...]
       website_browser.py --serve
With --serve it reads one scenario a line from standard input, as a JSON array of the same
arguments, and answers each with one line {"result": ...} or {"error": ...}: one Chromium serves
every scenario of a test program, instead of starting (about two seconds) for each.
"""
import json
import os
import re
import socket
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys
from selenium.common.exceptions import TimeoutException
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


class KeptBrowser:
    """The browser of a serving run. A scenario's quit() leaves it open on an empty page, with
    the windows, cookies and storage of the scenario gone, for the next one."""

    def __init__(self, driver):
        self.__dict__["_driver"] = driver

    def __getattr__(self, name):
        return getattr(self._driver, name)

    def __setattr__(self, name, value):
        setattr(self._driver, name, value)

    def quit(self):
        d = self._driver
        for handle in d.window_handles[1:]:
            d.switch_to.window(handle)
            d.close()
        d.switch_to.window(d.window_handles[0])
        d.switch_to.default_content()
        d.execute_script("try { localStorage.clear(); sessionStorage.clear(); } catch (e) {}")
        d.delete_all_cookies()
        d.get("about:blank")


kept = None  # the browser a serving run keeps between scenarios


def browser():
    if kept is not None:
        return kept
    return new_browser()


def new_browser():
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


ENGINE_RECORDS = ["Help basics^basics.htm^How to get help and print it^help^",
                  "Printing^printing.htm^Printing pages and help^print^",
                  "C++ notes^cpp.htm^Notes on c++ and other tools^^",
                  "Tools^tools.htm^Help for help tools^^"]


def run_engine(folder, records, queries):
    """The generated engine over a record list of the caller's: each query's hits (file and
    rank), their number and the result list's HTML."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("QVSearchResults.htm"))
        wait(driver, lambda: driver.execute_script("return typeof jse_search === 'function';"))
        for q in queries:
            out[q] = driver.execute_script("""
                s = arguments[1];
                boFTS = 0; iTitlePercentage = 15; iKeywordsPercentage = 25; iHelpTextPercentage = 60;
                bRankShown = 1; sRankCaption = "Rank:"; sRankSymbol = "%";
                d = arguments[0]; jse_search();
                var hits = []; for (var i = 0; i < arFound.length; ++i) hits.push(arFound[i].split("^")[2] + ":" + arFound[i].split("^")[0]);
                return {found: iFound, hits: hits, html: jse_results()};""", q, records)
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_engine(folder, shot, args):
    """Runs the generated engine over a fixture record list: args are the queries."""
    return run_engine(folder, ENGINE_RECORDS, args)


def scenario_engine_over(folder, shot, args):
    """The engine over the records given as a JSON list (args[0]); the rest are the queries."""
    return run_engine(folder, json.loads(args[0]), args[1:])


def scenario_engine_ranks(folder, shot, args):
    """The engine over generated records (args[0] of them): for each query of args[1:], with the
    full-text field on and off, the hits whose rank differs from jse_rank's over the whole
    record (the rule as it stands), and the number of hits."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("QVSearchResults.htm"))
        wait(driver, lambda: driver.execute_script("return typeof jse_search === 'function';"))
        for q in args[1:]:
            for fts in (0, 1):
                out["%s|%d" % (q, fts)] = driver.execute_script("""
                    var n = arguments[1], words = ["alpha", "Beta", "GAMMA", "delta", "Alphabet", "beta-max"];
                    function w(k) { return words[k % words.length]; }
                    s = [];
                    for (var r = 0; r < n; ++r) {
                      var fields = [w(r) + " title", "page" + r + ".htm", "summary " + w(r * 3) + " " + w(r * 5),
                                    r % 4 ? w(r * 7) : "", "text " + w(r * 11) + " and " + w(r * 13) + " " + w(r)];
                      // Fewer fields now and then, or more.
                      if (r % 9 === 0) fields = fields.slice(0, 3);
                      if (r % 13 === 0) fields.push("extra " + w(r * 17), w(r * 19));
                      s.push(fields.join("^"));
                    }
                    boFTS = arguments[2]; iTitlePercentage = 15; iKeywordsPercentage = 25; iHelpTextPercentage = 60;
                    d = arguments[0]; jse_search();
                    var patterns = arIncluded.map(jse_pattern), wrong = [];
                    for (var k = 0; k < iFound; ++k) {
                      var c = arFound[k].indexOf("^"), rank = parseInt(arFound[k].substring(0, c), 10);
                      var expected = jse_rank(arFound[k].substring(c + 1), patterns);
                      if (rank !== expected) wrong.push(arFound[k] + " expected " + expected);
                    }
                    return {found: iFound, wrong: wrong.slice(0, 5)};""", q, int(args[0]), fts)
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_engine_pieces(folder, shot, args):
    """The result list of args[0] hits as the results page writes it (the first ones at once,
    the rest in batches after): its links in order, against jse_results' list at once."""
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("QVSearchResults.htm"))
        wait(driver, lambda: driver.execute_script("return typeof jse_search === 'function';"))
        driver.execute_script("""
            s = [];
            for (var r = 0; r < arguments[0]; ++r) s.push("Page " + r + "^p" + r + ".htm^summary " + r + "^^");
            d = "page"; jse_search();
            var box = document.createElement("div");
            box.id = "QVPieces";
            document.body.appendChild(box);
            var write = document.write;
            document.write = function (html) { box.insertAdjacentHTML("beforeend", html); };
            out_jse();
            document.write = write;
            window.qvAtOnce = box.querySelectorAll("a").length;""", int(args[0]))
        wait(driver, lambda: not driver.execute_script("return !!document.getElementById('QVMoreResults');"))
        return driver.execute_script("""
            var all = document.createElement("div");
            all.innerHTML = jse_results();
            function links(e) { return Array.prototype.map.call(e.querySelectorAll("a"), function (a) { return a.getAttribute("href") + " " + a.textContent; }); }
            var batches = links(document.getElementById("QVPieces")), whole = links(all);
            return {atOnce: window.qvAtOnce, shown: batches.length, same: JSON.stringify(batches) === JSON.stringify(whole),
                    found: iFound, text: document.getElementById("QVPieces").textContent.replace(/\s+/g, " ") === all.textContent.replace(/\s+/g, " ")};""")
    finally:
        driver.quit()
        server.stop()


# Results pages of an author's own making: one that calls none of the engine's functions, and
# one that writes only the list.
OWN_RESULTS_PAGES = {
    "QVOwnNoCalls.htm": '<html><head><script type="text/javascript" src="QVSearch.js"></script></head>'
                        '<body><div id="QVResults"></div></body></html>',
    "QVOwnListOnly.htm": '<html><head><script type="text/javascript" src="QVSearch.js"></script></head>'
                         '<body><div id="QVResults"><script type="text/javascript">out_jse();</script></div></body></html>',
    # Reads the engine's globals while it is read, before calling any of its functions.
    "QVOwnGlobals.htm": '<html><head><script type="text/javascript" src="QVSearch.js"></script></head>'
                        '<body><p id="QVWritten"><script type="text/javascript">document.write(iFound + " for " + d);'
                        '</script></p><div id="QVResults"></div></body></html>',
}


def scenario_engine_pages(folder, shot, args):
    """The query args[0], stored as the search form stores it, on the site's results page and on
    results pages of the author's own: for each, once it has been read, the engine's query, its
    hits (file and rank, in order) and the links the page lists."""
    for name, text in OWN_RESULTS_PAGES.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("QVSearch.htm"))
        driver.execute_script("document.cookie = 'd=' + escape(arguments[0]) + '; path=/; SameSite=Lax';", args[0])
        for name in ["QVSearchResults.htm"] + sorted(OWN_RESULTS_PAGES):
            driver.get(server.url(name))
            wait(driver, lambda: driver.execute_script("return document.readyState === 'complete';"))
            # The engine may search once the page has been read, after the load has ended.
            wait(driver, lambda: driver.execute_script("return typeof iFound === 'number' && arFound.length === iFound && d !== '';"), 5)
            out[name] = driver.execute_script("""
                var hits = [];
                for (var i = 0; i < arFound.length; ++i) hits.push(arFound[i].split("^")[2] + ":" + arFound[i].split("^")[0]);
                var links = Array.prototype.map.call(document.querySelectorAll("#QVResults a"), function (a) { return a.getAttribute("href"); });
                var written = document.getElementById("QVWritten");
                return {query: d, found: iFound, hits: hits, links: links, written: written ? written.innerText.trim() : ""};""")
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_engine_sources(folder, shot, args):
    """The site's results page over 127.0.0.1, for each case of args (a JSON list of [cookie,
    address]: the query stored in the cookie "d" as the search form stores it, or null for no
    cookie; what follows the page's name in its address): the engine's query, the number of
    hits and what the list shows."""
    out = []
    server = Server(folder)
    driver = browser()
    try:
        for cookie, address in json.loads(args[0]):
            driver.get(server.url("QVSearch.htm"))
            driver.delete_all_cookies()
            if cookie is not None:
                driver.execute_script("document.cookie = 'd=' + escape(arguments[0]) + '; path=/; SameSite=Lax';", cookie)
            driver.get(server.url("QVSearchResults.htm" + address))
            wait(driver, lambda: driver.execute_script("return document.readyState === 'complete';"))
            out.append(driver.execute_script("""
                var c = document.getElementById('QVResults').cloneNode(true);
                Array.prototype.forEach.call(c.querySelectorAll('script'), function (e) { e.parentNode.removeChild(e); });
                return {query: d, field: document.jse_Form.d.value, found: iFound, list: c.innerHTML.trim()};"""))
    finally:
        driver.quit()
        server.stop()
    return {"cases": out}


def frame(driver, name, expected_file=None):
    """Switches into a frame of the frameset; waits until it shows expected_file."""
    driver.switch_to.default_content()
    driver.switch_to.frame(name)
    if expected_file:
        # A name ending in "." stands for the page of any extension (".htm", ".html").
        def shown():
            name = driver.execute_script("return location.pathname;").split("/")[-1]
            return name == expected_file or (expected_file.endswith(".") and name.startswith(expected_file))
        wait(driver, lambda: shown() and driver.execute_script("return document.readyState;") == "complete")


def tab_images(driver):
    """The top frame's tab pictures: their caption (alt), address and whether they loaded."""
    frame(driver, "top")
    wait(driver, lambda: driver.execute_script(
        "return document.readyState === 'complete' && Array.prototype.every.call(document.images, function (i) { return i.complete; });"))
    return driver.execute_script("""
        return Array.prototype.map.call(document.querySelectorAll('#Tabs img'), function (i) {
            return {alt: i.alt, src: i.getAttribute('src'), width: i.naturalWidth, link: i.parentNode.getAttribute('href') || ''};
        });""")


def click_tab(driver, alt):
    frame(driver, "top")
    for img in driver.find_elements(By.CSS_SELECTOR, "#Tabs img"):
        if img.get_attribute("alt") == alt:
            img.click()
            return True
    return False


def results(driver):
    """The results list as the engine wrote it, item by item."""
    frame(driver, "content", "QVSearchResults.")
    wait(driver, lambda: driver.execute_script("return !!document.getElementById('QVResults');"))
    # What the engine wrote, without the script element that wrote it.
    html = driver.execute_script("""
        var c = document.getElementById('QVResults').cloneNode(true);
        Array.prototype.forEach.call(c.querySelectorAll('script'), function (e) { e.parentNode.removeChild(e); });
        return c.innerHTML.trim();""")
    found = driver.execute_script("return document.getElementById('QVFound').innerText.trim();")
    query = driver.execute_script("return document.jse_Form.d.value;")
    items = []
    for m in re.finditer(r'(?:(\d+)\. )?<a href="([^"]*)"[^>]*>(.*?)</a>([^<]*)<br>(.*?)(?=<p>|</p>|$)', html, re.S):
        items.append({"number": m.group(1) or "", "href": m.group(2), "title": m.group(3), "rank": m.group(4),
                      "summary": m.group(5).strip()})
    return {"found": found, "query": query, "items": items, "html": html}


def scenario_search(folder, shot, args):
    """The visitor opens the Search tab, types each query (the first into the search page, the
    others into the results page's own form) and follows the first hit of the first query."""
    out = {"queries": {}}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("index.htm"))
        out["tabs"] = tab_images(driver)
        click_tab(driver, "Search")
        frame(driver, "toc", "QVSearch.htm")
        field = driver.find_element(By.NAME, "d")
        field.send_keys(args[0] + Keys.ENTER)
        first = results(driver)
        out["queries"][args[0]] = first
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-results.png")
        for q in args[1:]:
            frame(driver, "content", "QVSearchResults.htm")
            old = driver.find_element(By.ID, "QVResults")
            field = driver.find_element(By.NAME, "d")
            field.clear()
            field.send_keys(q + Keys.ENTER)
            WebDriverWait(driver, 20).until(lambda d: staleness(old))
            out["queries"][q] = results(driver)
        # The first query once more from the search page, and its first hit opens its page in
        # the content frame with the query's words marked.
        if first["items"]:
            frame(driver, "content")
            old = driver.find_element(By.ID, "QVResults")
            frame(driver, "toc", "QVSearch.htm")
            field = driver.find_element(By.NAME, "d")
            field.clear()
            field.send_keys(args[0] + Keys.ENTER)
            driver.switch_to.default_content()
            driver.switch_to.frame("content")
            WebDriverWait(driver, 20).until(lambda d: staleness(old))
            results(driver)
            driver.find_elements(By.CSS_SELECTOR, "#QVResults a")[0].click()
            frame(driver, "content", first["items"][0]["href"].split("?")[0])
            out["opened"] = {"file": driver.execute_script("return location.pathname + location.search;"),
                             "title": driver.execute_script("return document.title;"),
                             "marked": driver.execute_script("return document.querySelectorAll('.highlight').length;")}
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_hitlinks(folder, shot, args):
    """The Search tab's hits for args[0], each hit's link as written, and what a click on the
    first hit's title does: the page the content frame then shows, and any script dialog a
    link of the results page opened ("alert")."""
    out = {"alert": ""}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("index.htm"))
        click_tab(driver, "Search")
        frame(driver, "toc", "QVSearch.")
        driver.find_element(By.NAME, "d").send_keys(args[0] + Keys.ENTER)
        found = results(driver)
        out["html"] = found["html"]
        out["hrefs"] = driver.execute_script(
            "return Array.prototype.map.call(document.querySelectorAll('#QVResults a'), function (a) { return a.getAttribute('href'); });")
        titles = driver.find_elements(By.CSS_SELECTOR, "#QVResults a")
        if titles:
            titles[0].click()
            time.sleep(0.5)
            try:
                alert = driver.switch_to.alert
                out["alert"] = alert.text
                alert.accept()
            except Exception:
                pass
            frame(driver, "content")
            wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")
            out["opened"] = {"file": driver.execute_script("return location.pathname;"),
                             "title": driver.execute_script("return document.title;")}
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-hitlinks.png")
    finally:
        driver.quit()
        server.stop()
    return out


def staleness(element):
    try:
        element.is_enabled()
        return False
    except Exception:
        return True


def scenario_keywords(folder, shot, args):
    """The Index tab shows the keywords page; a click on args[0] opens its page in "content"."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("index.htm"))
        out["tabs"] = tab_images(driver)
        click_tab(driver, "Index")
        frame(driver, "toc", "QVKeywords.htm")
        out["entries"] = driver.execute_script("""
            return Array.prototype.map.call(document.querySelectorAll('body > div'), function (d) {
                var a = d.querySelector('a'), b = d.querySelector('b i');
                return {text: d.textContent.replace(/\\u00a0/g, '_'), link: a ? a.getAttribute('href') : '',
                        target: a ? a.getAttribute('target') : '', boldItalic: !!b,
                        colour: a ? getComputedStyle(a.querySelector('font') || a).color : ''};
            });""")
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-keywords.png")
        frame(driver, "toc")
        for a in driver.find_elements(By.CSS_SELECTOR, "a"):
            if a.text.strip() == args[0]:
                a.click()
                break
        expected = None
        for e in out["entries"]:
            if e["text"].strip("_") == args[0]:
                expected = e["link"]
        out["clicked"] = content_page(driver, expected)
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_flyover(folder, shot, args):
    """The mouse rests on the flyover link of page args[0]: the popup and its arrow show."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("index.htm"))
        toc_rows(driver)
        click_toc(driver, args[1])
        frame(driver, "content", args[0])
        link = driver.find_element(By.CSS_SELECTOR, "a[onmouseover*='QVDisplayFlyoverPopup']")
        ActionChains(driver).move_to_element(link).perform()
        wait(driver, lambda: driver.execute_script(
            "var p = document.querySelector('.QVFlyoverPopupStyle'); return p && getComputedStyle(p).visibility === 'visible';"))
        wait(driver, lambda: driver.execute_script(
            "var i = document.getElementById('QVFlyoverArrow'); return !i || i.complete;"))
        out.update(driver.execute_script("""
            var p = document.querySelector('.QVFlyoverPopupStyle'), s = getComputedStyle(p);
            var i = document.getElementById('QVFlyoverArrow');
            var l = document.querySelector("a[onmouseover*='QVDisplayFlyoverPopup']").getBoundingClientRect(), r = p.getBoundingClientRect();
            return {text: p.textContent.trim(), border: s.borderTopColor, borderStyle: s.borderTopStyle,
                    background: s.backgroundColor, padding: s.paddingTop,
                    link: {left: l.left, right: l.right, top: l.top, bottom: l.bottom}, popup: {left: r.left, top: r.top},
                    arrow: i ? {src: i.getAttribute('src'), width: i.naturalWidth, visible: getComputedStyle(i).visibility} : null};"""))
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-flyover.png")
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_nonscroll(folder, shot, args):
    """Page args[0] (entry args[1]) with its heading band: where its text stands, and scrolling."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url("index.htm"))
        toc_rows(driver)
        click_toc(driver, args[1])
        frame(driver, "content", args[0])
        layout = """
            var band = document.getElementById('QVNonScroll').getBoundingClientRect();
            var box = document.getElementById('QVScroll');
            var p = box.querySelector('p').getBoundingClientRect();
            var x = p.left + 5, y = p.top + p.height / 2;
            var hit = document.elementFromPoint(x, y);
            return {bandTop: band.top, bandBottom: band.bottom, textTop: p.top,
                    textShown: !!(hit && hit.closest && hit.closest('#QVScroll')),
                    scrollable: box.scrollHeight > box.clientHeight, scrollTop: box.scrollTop};"""
        out["before"] = driver.execute_script(layout)
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-nonscroll.png")
        frame(driver, "content")
        driver.execute_script("document.getElementById('QVScroll').scrollTop = 200;")
        time.sleep(0.2)
        out["scrolled"] = driver.execute_script(layout)
    finally:
        driver.quit()
        server.stop()
    return out


def open_every_heading(driver):
    """Every closed heading of the contents pane opened with a click, as a visitor opens them."""
    toc_rows(driver)
    for _ in range(50):
        closed = driver.execute_script("""
            var top = window.parent, rows = document.querySelectorAll('#QVToc .QVTocHeading');
            for (var k = 0; k < rows.length; ++k) {
                var img = rows[k].querySelector('img');
                if (img && img.getAttribute('src') === 'Images/' + top.tocClosedImage) return k;
            }
            return -1;""")
        if closed < 0:
            break
        driver.find_elements(By.CSS_SELECTOR, "#QVToc .QVTocHeading")[closed].find_element(By.CSS_SELECTOR, "a,img").click()
        time.sleep(0.2)
        toc_rows(driver)


def open_every_entry(driver):
    """Each page entry of the contents pane clicked in turn: the entry's text and the title
    of the page the content frame then shows."""
    opened = []
    # The contents pane is written anew as pages open, its headings closed again: each
    # entry is looked for with every heading open.
    open_every_heading(driver)
    count = len(toc_rows(driver)[1])
    for k in range(count):
        open_every_heading(driver)
        rows = driver.find_elements(By.CSS_SELECTOR, "#QVToc .QVTocRow")
        # A heading's row opens and closes its pages; only page entries are followed.
        if k >= len(rows) or driver.execute_script(
                "var r = arguments[0]; return r.classList.contains('QVTocHeading') || !!r.querySelector('.QVTocHeading') || "
                "!!(r.closest && r.closest('.QVTocHeading'));", rows[k]):
            continue
        text = rows[k].text.strip()
        links = rows[k].find_elements(By.CSS_SELECTOR, "a")
        if not links:
            opened.append({"entry": text, "title": ""})
            continue
        links[-1].click()
        frame(driver, "content")
        try:
            wait(driver, lambda: driver.execute_script("return document.title;") == text and
                 driver.execute_script("return document.readyState;") == "complete", 10)
        except Exception:
            pass
        opened.append({"entry": text, "title": driver.execute_script("return document.title;")})
    return opened


def search_from_tab(driver, query):
    """The query typed into the Search tab's page: the hits' titles and addresses."""
    click_tab(driver, "Search")
    frame(driver, "toc", "QVSearch.")
    field = driver.find_element(By.NAME, "d")
    field.clear()
    field.send_keys(query + Keys.ENTER)
    # The results page of this query, not the one before it.
    frame(driver, "content", "QVSearchResults.")
    wait(driver, lambda: driver.execute_script(
        "return document.readyState === 'complete' && document.jse_Form ? document.jse_Form.d.value : '';") == query)
    found = results(driver)
    return [{"title": i["title"], "href": i["href"]} for i in found["items"]]


def scenario_sample(folder, shot, args):
    """A shipped sample's site read as a visitor reads it. args: the home page, the title of a
    page to open from the contents, a keyword to open from the Index tab and a word to search;
    then any further words to search ("more"), and "--every-entry" to open each page entry of
    the contents in turn ("entries")."""
    every = "--every-entry" in args
    args = [a for a in args if a != "--every-entry"]
    home, title, keyword, query = args[0], args[1], args[2], args[3]
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url(home))
        open_every_heading(driver)
        out["title"], out["rows"] = toc_rows(driver)
        out["tabs"] = tab_images(driver)
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-home.png")
        # A page from the contents.
        toc_rows(driver)
        out["clickedEntry"] = click_toc(driver, title)
        frame(driver, "content")
        wait(driver, lambda: driver.execute_script("return document.title;") == title and
             driver.execute_script("return document.readyState;") == "complete")
        out["page"] = {"file": driver.execute_script("return location.pathname;"),
                       "text": driver.execute_script("return document.body.innerText;")}
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-page.png")
        # The keyword from the Index tab.
        click_tab(driver, "Index")
        frame(driver, "toc", "QVKeywords.")
        out["keywords"] = driver.execute_script(
            "return Array.prototype.map.call(document.querySelectorAll('body > div'), function (d) { return d.textContent.replace(/\\u00a0/g, ' ').trim(); });")
        target = ""
        for a in driver.find_elements(By.CSS_SELECTOR, "a"):
            if a.text.strip() == keyword:
                target = a.get_attribute("href").split("/")[-1]
                a.click()
                break
        out["keywordTarget"] = target
        if target:
            frame(driver, "content", target)
            out["keywordPage"] = driver.execute_script("return location.pathname;")
        # The word from the Search tab.
        click_tab(driver, "Search")
        frame(driver, "toc", "QVSearch.")
        driver.find_element(By.NAME, "d").send_keys(query + Keys.ENTER)
        found = results(driver)
        out["search"] = [{"title": i["title"], "href": i["href"]} for i in found["items"]]
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-search.png")
        out["more"] = {}
        for q in args[4:]:
            out["more"][q] = search_from_tab(driver, q)
        if every:
            click_tab(driver, "Contents")
            toc_rows(driver)
            out["entries"] = open_every_entry(driver)
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_contents(folder, shot, args):
    """The contents pane of the site whose home page is args[0], every heading opened: its
    heading and the text of each entry as the visitor reads them."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url(args[0]))
        open_every_heading(driver)
        out["title"], out["rows"] = toc_rows(driver)
        driver.switch_to.default_content()
        driver.save_screenshot(shot + "-contents.png")
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_expand(folder, shot, args):
    """A page with an expandable paragraph: args[0] the address to open (a page, or the
    frameset with the page named after "?"), args[1] the page's file when it shows in the
    content frame ("" when it is opened alone), args[2] the link text. The paragraph's
    display and its picture before, after one click and after a second click."""
    out = {"states": []}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url(args[0]))
        if args[1]:
            frame(driver, "content", args[1])
        wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")

        def state():
            return driver.execute_script("""
                var d = document.querySelector('div[id^="ExpPara"]'), i = document.querySelector('img[id^="ExpParaStateImage"]');
                return {display: d ? getComputedStyle(d).display : 'missing', shown: d ? d.offsetHeight > 0 : false,
                        text: d ? d.innerText.trim() : '', image: i ? i.getAttribute('src') : 'missing',
                        loaded: i ? i.complete && i.naturalWidth > 0 : false,
                        link: Array.prototype.map.call(document.querySelectorAll("a[onclick]"), function (a) {
                            return a.textContent + " " + a.getAttribute("onclick"); }).join(" | ")};""")
        out["states"].append(state())
        for n in range(2):
            links = [a for a in driver.find_elements(By.CSS_SELECTOR, "a[onclick*='QVToggleHiddenParagraphs']")
                     if args[2] in a.text]
            if not links:
                out["error"] = "no link " + args[2]
                break
            links[0].click()
            # The click swaps the picture; it is read once the browser has loaded the new one
            # (a picture that never loads is still reported as not loaded, after the wait).
            try:
                wait(driver, lambda: driver.execute_script(
                    "var i = document.querySelector('img[id^=\"ExpParaStateImage\"]');"
                    " return !i || (i.complete && i.naturalWidth > 0);"), 10)
            except TimeoutException:
                pass
            out["states"].append(state())
            driver.switch_to.default_content()
            driver.save_screenshot(shot + "-expand-%d.png" % (n + 1))
            if args[1]:
                frame(driver, "content")
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_findwords(folder, shot, args):
    """Each of args[1:] typed into the Search tab of the site whose home page is args[0]:
    the hits' titles and summaries."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url(args[0]))
        click_tab(driver, "Search")
        for q in args[1:]:
            # The search page stays open: clicking its tab again would reload it under the
            # field being typed into.
            frame(driver, "toc", "QVSearch.")
            wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")
            field = driver.find_element(By.NAME, "d")
            field.clear()
            field.send_keys(q + Keys.ENTER)
            frame(driver, "content", "QVSearchResults.")
            wait(driver, lambda: driver.execute_script(
                "return document.readyState === 'complete' && document.jse_Form ? document.jse_Form.d.value : '';") == q)
            found = results(driver)
            out[q] = [{"title": i["title"], "summary": i["summary"]} for i in found["items"]]
            driver.switch_to.default_content()
            driver.save_screenshot(shot + "-find-" + re.sub(r"\W", "_", q) + ".png")
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_search_places(folder, shot, args):
    """The site whose home page is args[0], opened from file:// and over 127.0.0.1, each of
    args[1:] typed into its Search tab: the hits' titles and the count line; then the results
    page opened on its own, with no query stored anywhere: its count line and its list."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        places = (("file", lambda page: "file://" + os.path.join(os.path.abspath(folder), page)), ("http", server.url))
        for place, url in places:
            here = out[place] = {"queries": {}}
            driver.get(url(args[0]))
            driver.delete_all_cookies()
            click_tab(driver, "Search")
            frame(driver, "toc", "QVSearch.")
            here["noLocalSearchShown"] = driver.execute_script(
                "var n = document.getElementById('QVNoLocalSearch'); return !!n && n.offsetHeight > 0;")
            for q in args[1:]:
                # The page the content frame shows now is marked, to wait for the next one.
                frame(driver, "content")
                driver.execute_script("window.qvBefore = true;")
                frame(driver, "toc", "QVSearch.")
                wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")
                field = driver.find_element(By.NAME, "d")
                field.clear()
                field.send_keys(q + Keys.ENTER)
                frame(driver, "content", "QVSearchResults.")
                wait(driver, lambda: driver.execute_script("return !window.qvBefore && document.readyState === 'complete';"))
                found = results(driver)
                here["queries"][q] = {"found": found["found"], "query": found["query"], "titles": [i["title"] for i in found["items"]]}
                driver.switch_to.default_content()
                driver.save_screenshot("%s-%s-%s.png" % (shot, place, re.sub(r"\W", "_", q)))
            driver.switch_to.default_content()
            driver.delete_all_cookies()
            driver.get(url("QVSearchResults" + os.path.splitext(args[0])[1]))
            wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")
            html = driver.execute_script("""
                var c = document.getElementById('QVResults').cloneNode(true);
                Array.prototype.forEach.call(c.querySelectorAll('script'), function (e) { e.parentNode.removeChild(e); });
                return c.innerHTML.trim();""")
            here["noQuery"] = {"found": driver.execute_script("return document.getElementById('QVFound').innerText.trim();"),
                               "links": len(driver.find_elements(By.CSS_SELECTOR, "#QVResults a")), "html": html}
            driver.save_screenshot("%s-%s-no-query.png" % (shot, place))
    finally:
        driver.quit()
        server.stop()
    return out


def scenario_alone(folder, shot, args):
    """Each of args[1:] (a page's address in the site, such as "guide/start.htm") opened on
    its own, as from a bookmark: the frameset it comes back into (address and title, the title
    of the home page args[0]), the page its content frame shows, the contents entry marked and
    the page shown when the frameset's address is opened again;
    then the search page's button caption and lines."""
    out = {}
    server = Server(folder)
    driver = browser()
    try:
        driver.get(server.url(args[0]))
        wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")
        out["homeTitle"] = driver.title
        out["pages"] = {}
        for n, page in enumerate(args[1:]):
            driver.get(server.url(page))
            wait(driver, lambda: args[0] in driver.current_url and
                 driver.execute_script("return document.readyState;") == "complete")
            driver.switch_to.default_content()
            # Waits for the page itself, not the start page the frameset shows first.
            wait(driver, lambda: driver.execute_script(
                "var c = window.frames['content']; try { return c.location.pathname.replace(/^\\//, '') === arguments[0] &&"
                " c.document.readyState === 'complete'; } catch (e) { return false; }", page))
            shown = content_page(driver)
            driver.switch_to.default_content()
            wait(driver, lambda: driver.execute_script(
                "try { var c = window.frames['toc'].document.querySelector('.QVTocCurrent'); return !!c; } catch (e) { return false; }"))
            shown["current"] = driver.execute_script(
                "var c = window.frames['toc'].document.querySelector('.QVTocCurrent'); return c ? c.textContent : '';")
            shown["address"] = driver.current_url
            shown["topTitle"] = driver.title
            driver.save_screenshot("%s-alone-%d.png" % (shot, n))
            # The address the frameset then shows, opened again (a bookmark of it).
            driver.get("about:blank")
            driver.get(shown["address"])
            wait(driver, lambda: driver.execute_script(
                "var c = window.frames['content']; try { return c.location.pathname.replace(/^\\//, '') === arguments[0] &&"
                " c.document.readyState === 'complete'; } catch (e) { return false; }", page))
            shown["reopened"] = content_page(driver)["file"]
            driver.switch_to.default_content()
            out["pages"][page] = shown
        # The search page of the Search tab: its button and its lines of text.
        driver.get(server.url("QVSearch" + os.path.splitext(args[0])[1]))
        wait(driver, lambda: driver.execute_script("return document.readyState;") == "complete")
        out["search"] = {"button": driver.execute_script("var b = document.querySelector('input[type=submit]'); return b ? b.value : '';"),
                         "lines": driver.execute_script(
                             "return Array.prototype.map.call(document.querySelectorAll('p'), function (p) { return p.textContent; });")}
    finally:
        driver.quit()
        server.stop()
    return out


def serve():
    global kept
    answers = sys.stdout
    sys.stdout = sys.stderr  # whatever a scenario prints stays off the answers
    try:
        for line in sys.stdin:
            if not line.strip():
                continue
            request = json.loads(line)
            try:
                if kept is None:
                    kept = KeptBrowser(new_browser())
                answer = {"result": globals()["scenario_" + request[0]](request[1], request[2], request[3:])}
            except Exception:
                import traceback
                answer = {"error": traceback.format_exc()}
                # A browser left in an unknown state serves no further scenario.
                if kept is not None:
                    try:
                        kept._driver.quit()
                    except Exception:
                        pass
                    kept = None
            answers.write(json.dumps(answer) + "\n")
            answers.flush()
    finally:
        if kept is not None:
            kept._driver.quit()


def main():
    if sys.argv[1] == "--serve":
        serve()
        return
    scenario, folder, shot = sys.argv[1], sys.argv[2], sys.argv[3]
    result = globals()["scenario_" + scenario](folder, shot, sys.argv[4:])
    print(json.dumps(result))


if __name__ == "__main__":
    main()
