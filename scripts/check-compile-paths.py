#!/usr/bin/env python3
"""Fails when a compile definition in compile_commands.json holds an absolute path.

Such a definition (a source or build folder baked into an object) makes every clone compile
different objects, so the compiler cache misses on each fresh checkout.
"""
import json
import re
import shlex
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "build/compile_commands.json"
with open(path, encoding="utf-8") as f:
    entries = json.load(f)
bad = set()
for e in entries:
    args = e.get("arguments") or shlex.split(e["command"])
    for i, a in enumerate(args):
        d = a[2:] if a.startswith("-D") and len(a) > 2 else (args[i + 1] if a == "-D" and i + 1 < len(args) else None)
        if d is None or "=" not in d:
            continue
        value = d.split("=", 1)[1].strip('"\\')
        if re.match(r"^/", value):
            bad.add((d.split("=", 1)[0], e["file"]))
for name, file in sorted(bad):
    print(f"absolute path in compile definition {name}: {file}")
print(f"{len(entries)} compile commands checked, {len(bad)} with absolute paths in definitions")
sys.exit(1 if bad else 0)
