#!/usr/bin/env python3
"""Adds or replaces entries of a UI text table, keeping the table's format
(UTF-16LE with a byte-order mark, CR LF lines, "$THE_END" where the table has one).

Usage: add-ui-text.py [--language English] KEY=TEXT [KEY=TEXT ...]
A key already in the table gets the new text in place; a new key goes in key order.
"""
import argparse
import os
import sys


def read_table(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data.startswith(b'\xff\xfe'):
        data = data[2:]
    text = data.decode('utf-16-le')
    lines = text.split('\r\n')
    if lines and lines[-1] == '':
        lines.pop()
    the_end = '$THE_END' in lines
    if the_end:
        lines = lines[:lines.index('$THE_END')]
    return lines, the_end


def write_table(path, lines, the_end):
    body = lines + (['$THE_END'] if the_end else [])
    text = ''.join(line + '\r\n' for line in body)
    temp = path + '.tmp'
    with open(temp, 'wb') as f:
        f.write(b'\xff\xfe' + text.encode('utf-16-le'))
    os.replace(temp, path)


def main(argv):
    base = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--language', default='English')
    parser.add_argument('entries', nargs='+', metavar='KEY=TEXT')
    args = parser.parse_args(argv[1:])
    path = os.path.join(base, 'resources', 'uitexts', args.language + '.txt')
    lines, the_end = read_table(path)
    for entry in args.entries:
        key, sep, text = entry.partition('=')
        if not sep or not key.startswith('IDS_') or '\r' in text or '\n' in text:
            print(f'not a one-line IDS_ entry: {entry!r}', file=sys.stderr)
            return 2
        found = [i for i, line in enumerate(lines) if line.partition('=')[0].upper() == key.upper()]
        if found:
            lines[found[0]] = f'{key}={text}'
            continue
        at = len(lines)
        for i, line in enumerate(lines):
            if line.partition('=')[0].upper() > key.upper():
                at = i
                break
        lines.insert(at, f'{key}={text}')
    write_table(path, lines, the_end)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
