#!/usr/bin/env python3
"""Lists the UI text keys that the sources use but the English UI text table lacks.

Usage: missing-ui-texts.py [SOURCE_FOLDER [ENGLISH_TABLE]]
Defaults: src/ and resources/uitexts/English.txt beside this script's folder.
Prints one key per line and exits with 1 when any is missing, 0 otherwise.

A key is a string literal that begins with IDS_. Literals that end in "_" are prefixes
that the code completes at run time (IDS_LANG_ and a language number) and are skipped.
Keys are compared without regard to case, as the lookup compares them.
"""
import os
import re
import sys

KEY_IN_LITERAL = re.compile(r'"(IDS_[A-Za-z0-9_]*)"')
SOURCE_EXTENSIONS = ('.cpp', '.h', '.hpp', '.cc')


def table_keys(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data.startswith(b'\xff\xfe'):
        data = data[2:]
    text = data.decode('utf-16-le', errors='replace')
    keys = set()
    for line in text.split('\r\n'):
        line = line.lstrip('\ufeff')
        if line == '$THE_END':
            break
        key, sep, _ = line.partition('=')
        if sep:
            keys.add(key.upper())
    return keys


def used_keys(folder):
    found = {}
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if not name.endswith(SOURCE_EXTENSIONS):
                continue
            path = os.path.join(root, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    for m in KEY_IN_LITERAL.finditer(line):
                        key = m.group(1)
                        if key.endswith('_'):
                            continue
                        found.setdefault(key, f'{path}:{number}')
    return found


def main(argv):
    base = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = argv[1] if len(argv) > 1 else os.path.join(base, 'src')
    table = argv[2] if len(argv) > 2 else os.path.join(base, 'resources', 'uitexts', 'English.txt')
    have = table_keys(table)
    missing = sorted((k, where) for k, where in used_keys(folder).items() if k.upper() not in have)
    for key, where in missing:
        print(f'{key}\t{where}')
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
