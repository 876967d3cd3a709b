#!/usr/bin/env python3
"""Every output of a generated project against the tool an author would use instead.

For each size (1,000 and 5,000 pages unless --pages says otherwise) the script writes a
project source (300 words, a list, a table, a link, a variable and a keyword on every page,
a picture on every tenth), builds the project with the program's sample builder and the
same pages in the anchors' forms, then runs, one after the other:

  HTML Help   the unattended compile, less the time chmcmd takes inside it,
              against chmcmd's own run on the files the compile wrote;
  RTF         the unattended compile against `pandoc -s -t rtf` of the pages as one
              Markdown file;
  PDF         the unattended compile against `soffice --headless --convert-to pdf` of the
              pages as one document;
  Pocket PC   the unattended compile against the HTML writer's export of every page with a
              plain write of each (anchor_savehtml);
  Web site    the unattended compile against `sphinx-build -b html` of the pages;
  search      the web site of a project of --search-pages pages (10,000) searched for two
              terms in headless Chromium against a plain JavaScript substring scan of the
              same records, with the check that both give the same hits and ranks
              (search_chromium.py), once with the project's full-text word lists and once
              without them; each in three fresh browsers, whose first, second and later
              visits of the results page are given as medians.

Each line gives wall and CPU seconds of both sides and their ratios; the machine's load
average is printed beside each run. Every compile runs with a settings folder in which the
program has started once already, so that the first start's installation of the sample
projects is not counted; the program's own start and end (a compile of a two-page project)
are printed once per output, for reading the figures. At the end, each output's CPU time at
the largest size over its time at the smallest, and the size ratio it is to be compared with.

Usage: run_anchors.py [--build DIR] [--pages 1000,5000] [--outputs htmlhelp,rtf,...]
                      [--search-pages 10000] [--query "topic 12"] [--work DIR] [--keep]
The programs come from the build folder (bin/quorvane, bin/Templates, qv_make_sample,
anchor_savehtml: `make bench` builds them); pandoc, sphinx-build, soffice and chmcmd from
the system (`make bench` installs the first two).
"""
import argparse
import glob
import json
import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

OUTPUTS = ["htmlhelp", "rtf", "pdf", "pocketpc", "website", "search"]
HERE = os.path.dirname(os.path.abspath(__file__))

WORDS = ("help authors write pages that readers search browse print and follow from one topic "
         "to the next while the compiler turns every page into the form each reader expects").split()


def page_words(n, count=300):
    return " ".join(WORDS[(n * 7 + i) % len(WORDS)] for i in range(count))


def png(width, height):
    """A small gradient picture, written without any imaging library."""
    rows = b"".join(b"\x00" + b"".join(bytes((x * 3 % 256, y * 5 % 256, 90)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Page:
    def __init__(self, n, pages):
        self.n = n
        self.name = "page%d" % n
        self.title = "Topic %d" % n
        self.words = page_words(n)
        self.items = ["first point of page %d" % n, "second point", "third point"]
        self.cells = [("Name", "Value"), ("page", str(n)), ("words", "300")]
        self.target = "page%d" % (n % pages + 1)
        self.target_title = "Topic %d" % (n % pages + 1)
        self.keyword = "keyword %05d" % n
        self.picture = n % 10 == 0


VARIABLE_NAME, VARIABLE_TEXT = "Product", "Quorvane Bench"


def write_sources(folder, pages):
    """The project source for the sample builder and the anchors' inputs."""
    os.makedirs(os.path.join(folder, "pages"), exist_ok=True)
    os.makedirs(os.path.join(folder, "Images"), exist_ok=True)
    with open(os.path.join(folder, "Images", "pic.png"), "wb") as f:
        f.write(png(160, 120))
    ps = [Page(n, pages) for n in range(1, pages + 1)]
    with open(os.path.join(folder, "Bench.txt"), "w", encoding="utf-8") as d:
        d.write("[Project]\nName = Bench\nTitle = Bench\nLanguage = English (United States)\nCharset = ANSI\n\n")
        d.write("[Contents]\n" + "".join("T %s\n" % p.name for p in ps) + "\n")
        d.write("[Keywords]\n" + "".join("%s: %s\n" % (p.keyword, p.name) for p in ps) + "\n")
        d.write("[Variables]\n%s = %s\n" % (VARIABLE_NAME, VARIABLE_TEXT))
    for p in ps:
        rows = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % c for c in r) for r in p.cells)
        html = ("<html><head><title>%s</title></head><body>\n<p>%s</p>\n<p>[$%s] lists:</p>\n<ul>%s</ul>\n"
                "<table border=\"1\">%s</table>\n<p>See <a href=\"%s\">%s</a>.</p>\n%s</body></html>\n") % (
            p.title, p.words, VARIABLE_NAME, "".join("<li>%s</li>" % i for i in p.items), rows, p.target,
            p.target_title, '<p><img src="pic.png" width="160" height="120"></p>\n' if p.picture else "")
        with open(os.path.join(folder, "pages", p.name + ".html"), "w", encoding="utf-8") as f:
            f.write(html)
    return ps


def write_anchor_inputs(folder, ps):
    pic = os.path.join(folder, "Images", "pic.png")
    # pandoc: one Markdown file.
    md = []
    for p in ps:
        md.append("# %s {#%s}\n\n%s\n\n%s lists:\n\n%s\n\n| %s | %s |\n|---|---|\n%s\n\nSee [%s](#%s).\n" % (
            p.title, p.name, p.words, VARIABLE_TEXT, "\n".join("- " + i for i in p.items), p.cells[0][0], p.cells[0][1],
            "\n".join("| %s | %s |" % r for r in p.cells[1:]), p.target_title, p.target))
        if p.picture:
            md.append("![](%s)\n" % pic)
    with open(os.path.join(folder, "pages.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(md))
    # LibreOffice: one HTML document, a page each.
    body = []
    for i, p in enumerate(ps):
        rows = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % c for c in r) for r in p.cells)
        body.append(('<h1 id="%s"%s>%s</h1><p>%s</p><p>%s lists:</p><ul>%s</ul><table border="1">%s</table>'
                     '<p>See <a href="#%s">%s</a>.</p>%s') % (
            p.name, ' style="page-break-before: always"' if i else "", p.title, p.words, VARIABLE_TEXT,
            "".join("<li>%s</li>" % x for x in p.items), rows, p.target, p.target_title,
            '<p><img src="Images/pic.png" width="160" height="120"></p>' if p.picture else ""))
    with open(os.path.join(folder, "document.html"), "w", encoding="utf-8") as f:
        f.write("<html><head><meta charset=\"utf-8\"><title>Bench</title></head><body>%s</body></html>" % "".join(body))
    # Sphinx: a page each and the contents.
    rst = os.path.join(folder, "sphinx")
    os.makedirs(rst, exist_ok=True)
    shutil.copy(pic, os.path.join(rst, "pic.png"))
    with open(os.path.join(rst, "conf.py"), "w") as f:
        f.write("project = 'Bench'\nextensions = []\nhtml_theme = 'basic'\n")
    with open(os.path.join(rst, "index.rst"), "w", encoding="utf-8") as f:
        f.write("Bench\n=====\n\n.. toctree::\n   :maxdepth: 1\n\n" + "".join("   %s\n" % p.name for p in ps))
    for p in ps:
        table = "\n".join("   * - %s\n     - %s" % r for r in p.cells)
        text = ("%s\n%s\n\n%s\n\n%s lists:\n\n%s\n\n.. list-table::\n   :header-rows: 1\n\n%s\n\nSee :doc:`%s`.\n" % (
            p.title, "=" * len(p.title), p.words, VARIABLE_TEXT, "\n".join("- " + i for i in p.items), table, p.target))
        if p.picture:
            text += "\n.. image:: pic.png\n"
        with open(os.path.join(rst, p.name + ".rst"), "w", encoding="utf-8") as f:
            f.write(text)


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(cmd, cwd=None, env=None, timeout=7200):
    """Runs a command; wall and CPU seconds (its own and its children's), the load before."""
    load = os.getloadavg()[0]
    c0, t0 = children_cpu(), time.monotonic()
    p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    wall, cpu = time.monotonic() - t0, children_cpu() - c0
    if p.returncode != 0:
        raise RuntimeError("%s ended with %d:\n%s" % (cmd[0], p.returncode, p.stdout.decode(errors="replace")[-3000:]))
    return {"wall": wall, "cpu": cpu, "load": load, "output": p.stdout.decode(errors="replace")}


CHMCMD_WRAPPER = r'''#!%(python)s
# Runs the real chmcmd and notes its wall and CPU seconds, so that the compile's own share
# can be told apart.
# The compile removes its project files (.hhp, .hhc, .hhk) afterwards: they are kept aside
# for the anchor's run (the copy counts as chmcmd's time, so it is not the compile's).
import glob, json, os, resource, shutil, subprocess, sys, time
t0 = time.monotonic()
keep = os.path.join(os.environ["QV_BENCH_CHMCMD_KEEP"])
os.makedirs(keep, exist_ok=True)
for name in glob.glob("*.hh[pck]"):
    shutil.copy2(name, keep)
code = subprocess.call(["%(chmcmd)s"] + sys.argv[1:])
r = resource.getrusage(resource.RUSAGE_CHILDREN)
with open(os.environ["QV_BENCH_CHMCMD_LOG"], "a") as f:
    f.write(json.dumps({"wall": time.monotonic() - t0, "cpu": r.ru_utime + r.ru_stime, "cwd": os.getcwd(),
                        "args": sys.argv[1:]}) + "\n")
sys.exit(code)
'''

TARGETS = {"htmlhelp": "htmlhelp", "rtf": "rtf", "pdf": "pdf", "pocketpc": "pocketpc", "website": "website"}


class Runner:
    def __init__(self, build, work):
        self.build = os.path.abspath(build)
        self.work = work
        self.program = os.path.join(self.build, "bin", "quorvane")
        self.sample = self.find("qv_make_sample")
        self.savehtml = self.find("anchor_savehtml")
        self.wrappers = os.path.join(work, "wrappers")
        os.makedirs(self.wrappers, exist_ok=True)
        real = shutil.which("chmcmd")
        with open(os.path.join(self.wrappers, "chmcmd"), "w") as f:
            f.write(CHMCMD_WRAPPER % {"python": sys.executable, "chmcmd": real})
        os.chmod(os.path.join(self.wrappers, "chmcmd"), 0o755)
        self.real_chmcmd = real
        self.started = {}

    def find(self, name):
        for f in glob.glob(os.path.join(self.build, "**", name), recursive=True):
            if os.access(f, os.X_OK) and os.path.isfile(f):
                return f
        raise SystemExit("%s is not built (make bench)" % name)

    def warm_home(self):
        """A settings folder in which the program has run once: the first start installs the
        sample projects, which no later start does, so it is left out of every figure."""
        if getattr(self, "_warm", None):
            return self._warm
        src = os.path.join(self.work, "src_warm")
        write_sources(src, 2)
        project = self.make_project(src, 2)
        self._warm = None
        r = self.compile(project, 2, "website", warm=False, tag="_warm")
        self._warm = os.path.join(r["folder"], "home")
        return self._warm

    def start_cost(self, target):
        """The program's start and end around a compile of a two-page project."""
        self.warm_home()
        project = os.path.join(self.work, "p2", "Bench.mdb")
        r = self.compile(project, 2, target)
        if target == "htmlhelp":
            r["wall"] -= sum(c["wall"] for c in r["chmcmd"])
            r["cpu"] -= sum(c["cpu"] for c in r["chmcmd"])
        return r

    def env(self, home):
        e = dict(os.environ)
        e.update({"HOME": home, "QT_QPA_PLATFORM": "offscreen", "PATH": self.wrappers + os.pathsep + e.get("PATH", "")})
        e["QV_BENCH_CHMCMD_LOG"] = os.path.join(home, "chmcmd.log")
        e["QV_BENCH_CHMCMD_KEEP"] = os.path.join(home, "chmcmd-inputs")
        return e

    def make_project(self, src, pages):
        out = os.path.join(self.work, "p%d" % pages)
        os.makedirs(out, exist_ok=True)
        timed([self.sample, src, "Bench.txt", os.path.join(self.build, "bin", "Templates", "MasterDatabase.mdb"),
               os.path.join(out, "Bench.mdb")])
        return os.path.join(out, "Bench.mdb")

    def compile(self, project, pages, target, warm=True, project_property=None, tag=""):
        """The unattended compile of one target on a fresh copy of the project (with a
        project property set first when asked: (number, value))."""
        run = os.path.join(self.work, "run_%s_%d%s%s" % (target, pages, "_p%d" % project_property[0] if project_property else "", tag))
        shutil.rmtree(run, ignore_errors=True)
        if warm:
            shutil.copytree(self.warm_home(), os.path.join(run, "home"))
            for leftover in glob.glob(os.path.join(run, "home", "chmcmd*")):
                shutil.rmtree(leftover, ignore_errors=True) if os.path.isdir(leftover) else os.remove(leftover)
        else:
            os.makedirs(os.path.join(run, "home"))
        shutil.copy(project, os.path.join(run, "Bench.mdb"))
        if project_property:
            set_project_property(os.path.join(run, "Bench.mdb"), *project_property)
        shutil.copytree(os.path.join(os.path.dirname(project), "Images"), os.path.join(run, "Images"))
        ini = os.path.join(run, "run.ini")
        with open(ini, "w") as f:
            f.write("[Compile Options]\r\nFormatToCompileTo=%s\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=%s\r\n" % (
                TARGETS[target], os.path.join(run, "Bench.mdb")))
        home = os.path.join(run, "home")
        r = timed([self.program, ini], cwd=run, env=self.env(home))
        r["folder"] = run
        log = os.path.join(home, "chmcmd.log")
        r["chmcmd"] = [json.loads(l) for l in open(log)] if os.path.exists(log) else []
        r["chmcmd_log"] = log
        return r


def set_project_property(mdb, number, value):
    """Project property `number` set to `value` in the project row (UTF-16 text, one item
    a line, item 0 first), as the options dialogs store it."""
    import sqlite3
    c = sqlite3.connect(mdb)
    try:
        text = bytes(c.execute("select Properties from Project").fetchone()[0] or b"").decode("utf-16") or ""
        items = text.split("\r\n")
        items += [""] * (number + 1 - len(items))
        items[number] = value
        c.execute("update Project set Properties = ?", (b"\xff\xfe" + "\r\n".join(items).encode("utf-16-le"),))
        c.commit()
    finally:
        c.close()


def ratio(a, b):
    return a / b if b > 0 else float("inf")


def line(pages, what, ours, anchor, note=""):
    print("%6d  %-10s ours %8.2f s wall %8.2f s CPU | anchor %8.2f s wall %8.2f s CPU | ratio %5.2f wall %5.2f CPU"
          " | load %.1f/%.1f %s" % (pages, what, ours["wall"], ours["cpu"], anchor["wall"], anchor["cpu"],
                                    ratio(ours["wall"], anchor["wall"]), ratio(ours["cpu"], anchor["cpu"]),
                                    ours["load"], anchor["load"], note), flush=True)


def search(runner, pages, query):
    """The web site's search in Chromium with and without the full-text word lists."""
    src = os.path.join(runner.work, "src%d" % pages)
    if not os.path.exists(os.path.join(runner.work, "p%d" % pages, "Bench.mdb")):
        write_sources(src, pages)
    project = runner.make_project(src, pages) if not os.path.exists(os.path.join(runner.work, "p%d" % pages, "Bench.mdb")) \
        else os.path.join(runner.work, "p%d" % pages, "Bench.mdb")
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable  # the system's selenium
    results = {}
    for label, prop in (("full text", None), ("no full text", (19, "No"))):
        site = runner.compile(project, pages, "website", project_property=prop)
        folder = os.path.join(site["folder"], "Website")
        p = subprocess.run([python, os.path.join(HERE, "search_chromium.py"), folder, query, "7", "3"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=1800)
        try:
            r = json.loads(p.stdout.decode().strip().splitlines()[-1])
        except (ValueError, IndexError):
            raise RuntimeError("search_chromium.py failed:\n" + p.stderr.decode(errors="replace")[-3000:])
        print("%6d  search, %-12s records %.1f MB, %d hits of %d | results page %6.1f ms (the page over one record %5.1f ms),"
              " engine %6.1f ms | scan %5.1f ms | results page / scan %5.1f, engine / scan %5.1f | same hits and ranks: %s"
              " | load %.1f" % (
                  pages, label, r["script_bytes"] / 1e6, r["found"], r["records"], r["results_page_ms"], r["floor_ms"],
                  r["engine_ms"], r["scan_ms"], ratio(r["results_page_ms"], r["scan_ms"]), ratio(r["engine_ms"], r["scan_ms"]),
                  "yes" if r["same_hits_and_ranks"] else "NO (%s)" % r["check"]["mismatch"], os.getloadavg()[0]), flush=True)
        print("%6d  search, %-12s visits (medians of %d browsers): first %6.1f ms, second %6.1f ms, later %6.1f ms | over one record:"
              " first %5.1f ms, second %5.1f ms, later %5.1f ms" % (pages, label, r["browsers"], r["first_visit_ms"], r["second_visit_ms"], r["later_visits_ms"],
                                                    r["floor_first_visit_ms"], r["floor_second_visit_ms"], r["floor_later_visits_ms"]),
              flush=True)
        print("%6d  search, %-12s first paint: median %6.1f ms; first visit %6.1f ms, second %6.1f ms, later %6.1f ms" % (
            pages, label, r["first_paint_ms"], r["first_paint_first_visit_ms"], r["first_paint_second_visit_ms"],
            r["first_paint_later_visits_ms"]), flush=True)
        results[label] = r
    return results


def measure(runner, pages, outputs, src):
    ps = write_sources(src, pages)
    write_anchor_inputs(src, ps)
    project = runner.make_project(src, pages)
    results = {}
    for target in [o for o in outputs if o != "search"]:
        if not runner.started.get(target):
            st = runner.start_cost(target)
            runner.started[target] = st
            print("     -  %-10s the program's start and end (a two-page compile): %.2f s wall %.2f s CPU" % (
                target, st["wall"], st["cpu"]), flush=True)
        ours = runner.compile(project, pages, target)
        folder = ours["folder"]
        if target == "htmlhelp":
            if not ours["chmcmd"]:
                raise RuntimeError("the HTML Help compile did not run chmcmd")
            inside = {"wall": sum(c["wall"] for c in ours["chmcmd"]), "cpu": sum(c["cpu"] for c in ours["chmcmd"])}
            gen = {"wall": ours["wall"] - inside["wall"], "cpu": ours["cpu"] - inside["cpu"], "load": ours["load"]}
            last = ours["chmcmd"][-1]
            kept = os.path.join(os.path.dirname(ours["chmcmd_log"]), "chmcmd-inputs")
            for name in glob.glob(os.path.join(kept, "*")):
                shutil.copy2(name, last["cwd"])
            anchor = timed([runner.real_chmcmd] + last["args"], cwd=last["cwd"])
            line(pages, "htmlhelp", gen, anchor, "(whole compile %.2f s wall, chmcmd inside %.2f s)" % (
                ours["wall"], inside["wall"]))
            results[target] = (gen, anchor)
        elif target == "rtf":
            anchor = timed(["pandoc", "-s", "-t", "rtf", "--resource-path", src, "-o",
                            os.path.join(folder, "pandoc.rtf"), os.path.join(src, "pages.md")])
            line(pages, "rtf", ours, anchor)
            results[target] = (ours, anchor)
        elif target == "pdf":
            lo = os.path.join(folder, "lo")
            anchor = timed(["soffice", "-env:UserInstallation=file://" + lo, "--headless", "--infilter=HTML (StarWriter)",
                            "--convert-to", "pdf", "--outdir", folder, os.path.join(src, "document.html")], cwd=src)
            line(pages, "pdf", ours, anchor)
            results[target] = (ours, anchor)
        elif target == "pocketpc":
            anchor = timed([runner.savehtml, os.path.join(folder, "Bench.mdb"), os.path.join(folder, "anchor")],
                           env=runner.env(os.path.join(folder, "home")))
            line(pages, "pocketpc", ours, anchor)
            results[target] = (ours, anchor)
        elif target == "website":
            anchor = timed(["sphinx-build", "-q", "-b", "html", os.path.join(src, "sphinx"), os.path.join(folder, "sphinx")])
            line(pages, "website", ours, anchor)
            results[target] = (ours, anchor)
    return results


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
    ap.add_argument("--pages", default="1000,5000")
    ap.add_argument("--outputs", default=",".join(OUTPUTS))
    ap.add_argument("--search-pages", type=int, default=10000)
    ap.add_argument("--query", default="topic 12", help="the two terms of the search (plain words)")
    ap.add_argument("--work")
    ap.add_argument("--keep", action="store_true", help="leave the work folder")
    a = ap.parse_args()
    sizes = [int(s) for s in a.pages.split(",")]
    outputs = [o for o in a.outputs.split(",") if o]
    for o in outputs:
        if o not in OUTPUTS:
            raise SystemExit("unknown output %s (one of %s)" % (o, ", ".join(OUTPUTS)))
    needed = {"htmlhelp": "chmcmd", "rtf": "pandoc", "website": "sphinx-build", "pdf": "soffice", "search": "chromedriver"}
    for tool in [needed[o] for o in outputs if o in needed]:
        if not shutil.which(tool):
            raise SystemExit("%s is missing (make bench installs pandoc and Sphinx)" % tool)
    work = a.work or tempfile.mkdtemp(prefix="qv-anchors-")
    os.makedirs(work, exist_ok=True)
    runner = Runner(a.build, work)
    print("work folder %s; %d CPUs; load %s" % (work, os.cpu_count(), " ".join("%.1f" % l for l in os.getloadavg())))
    print("ratio = ours / anchor (the goals: HTML Help generation <= 0.25, RTF, PDF <= 1, Pocket PC <= 3, web site <= 0.3)")
    all_results = {}
    try:
        for pages in sizes:
            if any(o != "search" for o in outputs):
                all_results[pages] = measure(runner, pages, outputs, os.path.join(work, "src%d" % pages))
        if "search" in outputs:
            search(runner, a.search_pages, a.query)
        if len(sizes) > 1:
            lo, hi = min(sizes), max(sizes)
            print("CPU growth %d -> %d pages (size ratio %.1f; linear is up to %.1f):" % (lo, hi, hi / lo, 1.1 * hi / lo))
            for o in outputs:
                if o in all_results.get(lo, {}) and o in all_results.get(hi, {}):
                    a_lo, a_hi = all_results[lo][o][0], all_results[hi][o][0]
                    print("  %-10s %5.2f x CPU, %5.2f x wall" % (o, ratio(a_hi["cpu"], a_lo["cpu"]),
                                                               ratio(a_hi["wall"], a_lo["wall"])))
    finally:
        if not a.keep and not a.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
