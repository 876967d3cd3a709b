#!/usr/bin/env python3
"""A large generated project at the speed of its data: each row at two sizes twenty apart.

For each size (1,000 and 20,000 pages unless --pages says otherwise) the script writes a
project source (five paragraphs from a 30,000-word vocabulary, a bold phrase, a list, a 3x3
table, a link and, on every tenth page, a picture), builds it with the program's sample
builder and runs, one after the other:

  sample      qv_make_sample of the source, against the floor of writing the same pages'
              HTML into an SQLite table with Python's sqlite3 (the reading of the sources
              and a write of every page, nothing of the page documents);
  rtf         the unattended RTF compile, then the same compile again on the project it
              left (its PreCompile rows exist): the second against the first;
  pdf         the unattended PDF compile on the project the RTF compiles left, against the
              first RTF compile.

Each line gives wall and CPU seconds and the ratio to its floor; at the end, each row's CPU
time at the largest size over its time at the smallest, with the size ratio it is to be
compared with.

Usage: run_scale.py [--build DIR] [--pages 1000,20000] [--rows sample,rtf,pdf] [--work DIR]
                    [--keep]    (write-only: run_scale.py --write-source DIR PAGES)
"""
import argparse
import os
import resource
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROWS = ["sample", "rtf", "pdf"]


def vocabulary(count=30000):
    """Pronounceable words, each different, in a fixed order."""
    onsets = ["b", "c", "d", "f", "g", "h", "l", "m", "n", "p", "r", "s", "t", "v", "w", "br", "st", "tr", "pl", "gr"]
    vowels = ["a", "e", "i", "o", "u", "ai", "ou", "ea"]
    codas = ["", "n", "r", "s", "t", "l", "nd", "st", "rk"]
    words = []
    for a in onsets:
        for v in vowels:
            for c in codas:
                for v2 in vowels:
                    words.append(a + v + c + ("" if v2 == "a" else v2))
                    if len(words) == count:
                        return words
    # A second syllable where the first ran out.
    i = 0
    while len(words) < count:
        words.append(words[i] + words[i * 7 % len(words)])
        i += 1
    return words


WORDS = vocabulary()


def png(width, height):
    rows = b"".join(b"\x00" + b"".join(bytes((x * 3 % 256, y * 5 % 256, 90)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def paragraph(n, k, words=60):
    seed = (n * 2654435761 + k * 40503) & 0xFFFFFFFF
    out = []
    for i in range(words):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(WORDS[seed % len(WORDS)])
    return " ".join(out)


def page_html(n, pages):
    paras = [paragraph(n, k) for k in range(5)]
    paras[1] = paras[1] + " <b>an important phrase %d</b> ends it" % n
    target = "page%d" % (n % pages + 1)
    rows = "".join("<tr>%s</tr>" % "".join("<td>r%dc%d %s</td>" % (r, c, WORDS[(n + r * 3 + c) % len(WORDS)])
                                           for c in range(3)) for r in range(3))
    return ("<html><head><title>Topic %d</title></head><body>\n%s\n<ul><li>first point of page %d</li><li>second point</li>"
            "<li>third point</li></ul>\n<table border=\"1\">%s</table>\n<p>See <a href=\"%s\">Topic %d</a>.</p>\n%s</body></html>\n") % (
        n, "\n".join("<p>%s</p>" % p for p in paras), n, rows, target, n % pages + 1,
        '<p><img src="pic.png" width="160" height="120"></p>\n' if n % 10 == 0 else "")


def write_source(folder, pages):
    os.makedirs(os.path.join(folder, "pages"), exist_ok=True)
    os.makedirs(os.path.join(folder, "Images"), exist_ok=True)
    with open(os.path.join(folder, "Images", "pic.png"), "wb") as f:
        f.write(png(160, 120))
    with open(os.path.join(folder, "Bench.txt"), "w", encoding="utf-8") as d:
        d.write("[Project]\nName = Bench\nTitle = Bench\nLanguage = English (United States)\nCharset = ANSI\n\n")
        d.write("[Contents]\n" + "".join("T page%d\n" % n for n in range(1, pages + 1)) + "\n")
        d.write("[Keywords]\n" + "".join("keyword %05d: page%d\n" % (n, n) for n in range(1, pages + 1)) + "\n")
    for n in range(1, pages + 1):
        with open(os.path.join(folder, "pages", "page%d.html" % n), "w", encoding="utf-8") as f:
            f.write(page_html(n, pages))


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(cmd, cwd=None, env=None, timeout=7200):
    load = os.getloadavg()[0]
    c0, t0 = children_cpu(), time.monotonic()
    p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
    wall, cpu = time.monotonic() - t0, children_cpu() - c0
    if p.returncode != 0:
        raise RuntimeError("%s ended with %d:\n%s" % (cmd[0], p.returncode, p.stdout.decode(errors="replace")[-3000:]))
    return {"wall": wall, "cpu": cpu, "load": load}


def plain_write(src, out):
    """The sample row's floor: every source page read and written into a table."""
    load = os.getloadavg()[0]
    r0, t0 = resource.getrusage(resource.RUSAGE_SELF), time.monotonic()
    if os.path.exists(out):
        os.remove(out)
    c = sqlite3.connect(out)
    c.execute("create table Topics (ID integer primary key, Title text, RV blob)")
    names = sorted(os.listdir(os.path.join(src, "pages")))
    with c:
        for i, name in enumerate(names):
            with open(os.path.join(src, "pages", name), "rb") as f:
                c.execute("insert into Topics (ID, Title, RV) values (?, ?, ?)", (i + 1, name, zlib.compress(f.read())))
    c.close()
    r1 = resource.getrusage(resource.RUSAGE_SELF)
    return {"wall": time.monotonic() - t0, "cpu": (r1.ru_utime + r1.ru_stime) - (r0.ru_utime + r0.ru_stime), "load": load}


class Runner:
    def __init__(self, build, work):
        self.build = os.path.abspath(build)
        self.work = work
        self.program = os.path.join(self.build, "bin", "quorvane")
        self.sample = os.path.join(self.build, "bin", "qv_make_sample")
        if not os.access(self.sample, os.X_OK):
            found = [os.path.join(d, "qv_make_sample") for d, _, f in os.walk(self.build) if "qv_make_sample" in f]
            if not found:
                raise SystemExit("qv_make_sample is not built")
            self.sample = found[0]
        self.home = os.path.join(work, "home")
        self.warmed = False

    def env(self):
        e = dict(os.environ)
        e.update({"HOME": self.home, "QT_QPA_PLATFORM": "offscreen"})
        return e

    def make(self, src, pages):
        out = os.path.join(self.work, "p%d" % pages)
        os.makedirs(out, exist_ok=True)
        r = timed([self.sample, src, "Bench.txt", os.path.join(self.build, "bin", "Templates", "MasterDatabase.mdb"),
                   os.path.join(out, "Bench.mdb")])
        shutil.copytree(os.path.join(src, "Images"), os.path.join(out, "Images"), dirs_exist_ok=True)
        return os.path.join(out, "Bench.mdb"), r

    def compile(self, project, target):
        """The unattended compile of one target on the project as it is (the compiles of a
        size follow one another on one project)."""
        if not self.warmed:
            # The first start of the program installs the sample projects: not counted.
            os.makedirs(self.home, exist_ok=True)
            self.warmed = True
            tiny = os.path.join(self.work, "warm")
            write_source(tiny, 2)
            p, _ = self.make(tiny, 2)
            self.compile(p, "rtf")
        folder = os.path.dirname(project)
        ini = os.path.join(folder, "run_%s.ini" % target)
        with open(ini, "w") as f:
            f.write("[Compile Options]\r\nFormatToCompileTo=%s\r\nCloseAfterCompile=Y\r\n[Project]\r\nProjectFileName=%s\r\n" % (
                target, project))
        return timed([self.program, ini], cwd=folder, env=self.env())


def ratio(a, b):
    return a / b if b > 0 else float("inf")


def line(pages, what, ours, floor, floor_name):
    print("%6d  %-12s %8.2f s wall %8.2f s CPU | %-16s %8.2f s wall %8.2f s CPU | ratio %6.2f wall %6.2f CPU | load %.1f" % (
        pages, what, ours["wall"], ours["cpu"], floor_name, floor["wall"], floor["cpu"], ratio(ours["wall"], floor["wall"]),
        ratio(ours["cpu"], floor["cpu"]), ours["load"]), flush=True)


def measure(runner, pages, rows):
    src = os.path.join(runner.work, "src%d" % pages)
    write_source(src, pages)
    results = {}
    project, made = runner.make(src, pages)
    if "sample" in rows:
        floor = plain_write(src, os.path.join(runner.work, "plain%d.db" % pages))
        line(pages, "sample", made, floor, "plain write")
        results["sample"] = made
    if "rtf" in rows or "pdf" in rows:
        first = runner.compile(project, "rtf")
        if "rtf" in rows:
            second = runner.compile(project, "rtf")
            line(pages, "rtf second", second, first, "rtf first")
            results["rtf first"] = first
            results["rtf second"] = second
        if "pdf" in rows:
            pdf = runner.compile(project, "pdf")
            line(pages, "pdf after", pdf, first, "rtf first")
            results["pdf after"] = pdf
    return results


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--write-source":
        write_source(sys.argv[2], int(sys.argv[3]))
        return
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build"))
    ap.add_argument("--pages", default="1000,20000")
    ap.add_argument("--rows", default=",".join(ROWS))
    ap.add_argument("--work")
    ap.add_argument("--keep", action="store_true")
    a = ap.parse_args()
    sizes = [int(s) for s in a.pages.split(",")]
    rows = [r for r in a.rows.split(",") if r]
    for r in rows:
        if r not in ROWS:
            raise SystemExit("unknown row %s (one of %s)" % (r, ", ".join(ROWS)))
    work = a.work or tempfile.mkdtemp(prefix="qv-scale-")
    os.makedirs(work, exist_ok=True)
    runner = Runner(a.build, work)
    print("work folder %s; %d CPUs; load %s" % (work, os.cpu_count(), " ".join("%.1f" % l for l in os.getloadavg())))
    results = {}
    try:
        for pages in sizes:
            results[pages] = measure(runner, pages, rows)
        if len(sizes) > 1:
            lo, hi = min(sizes), max(sizes)
            print("CPU growth %d -> %d pages (size ratio %.1f; linear is up to %.1f):" % (lo, hi, hi / lo, 1.1 * hi / lo))
            for what in results[lo]:
                if what in results[hi]:
                    print("  %-12s %6.2f x CPU, %6.2f x wall" % (what, ratio(results[hi][what]["cpu"], results[lo][what]["cpu"]),
                                                              ratio(results[hi][what]["wall"], results[lo][what]["wall"])))
    finally:
        if not a.keep and not a.work:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
