#!/usr/bin/env python3
"""Checks the UI text tables against the English one.

Usage: check-ui-tables.py [--skip-stubs] [--quiet] [TABLE_FOLDER]
Default folder: resources/uitexts beside this script's folder.

Fails (exit 1) on:
  - a format fault: no UTF-16LE byte-order mark, a line break other than CR LF, an empty line,
    a line that is not KEY=TEXT with a key beginning "IDS_", a key written twice, "$THE_END"
    missing where the table must have it (English, German, Hungarian) or present where it must
    not, text after "$THE_END";
  - a key of English.txt that a table lacks;
  - a text whose number of "%s" differs from the English text of the same key.
Reports without failing: keys English lacks, accelerator ("&") differences, a final line break
in a table without "$THE_END", and the texts that
are identical to English (names, formats and symbols that a language keeps, or texts the code
compares and that must stay as they are).

--skip-stubs leaves out tables that hold only a handful of entries (not yet translated) and
says which.
"""
import argparse
import os
import re
import sys

LANGUAGES = ['English', 'French', 'German', 'Italian', 'Spanish', 'Portuguese', 'Polish',
             'Hungarian', 'Japanese', 'ChineseSimplified', 'ChineseTraditional']
WITH_THE_END = {'English', 'German', 'Hungarian'}
STUB_SIZE = 10
MISSING_SHOWN = 40
ACCELERATOR = re.compile(r'&(?!&)')


def read_table(path, language):
    """Returns (entries as a list of (key, text), format faults, notes)."""
    faults = []
    notes = []
    with open(path, 'rb') as f:
        data = f.read()
    if not data.startswith(b'\xff\xfe'):
        faults.append('does not begin with the UTF-16LE byte-order mark FF FE')
    else:
        data = data[2:]
    if len(data) % 2:
        faults.append('odd number of bytes after the byte-order mark')
        data = data[:-1]
    try:
        text = data.decode('utf-16-le')
    except UnicodeDecodeError as e:
        return [], faults + [f'not valid UTF-16LE: {e}'], notes
    the_end_required = language in WITH_THE_END
    lines = text.split('\r\n')
    if the_end_required:
        if '$THE_END' not in lines:
            faults.append('lacks the closing line "$THE_END"')
        else:
            rest = lines[lines.index('$THE_END') + 1:]
            if rest not in ([], ['']):
                faults.append('holds text after "$THE_END"')
            if rest == []:
                faults.append('"$THE_END" lacks its CR LF')
            lines = lines[:lines.index('$THE_END')]
    else:
        if '$THE_END' in lines:
            faults.append('holds "$THE_END", which this table must not have')
            lines = lines[:lines.index('$THE_END')]
        elif len(lines) > 1 and lines[-1] == '':
            # The reader takes it as the end of the last entry, so it is harmless.
            notes.append('ends with a line break after the last entry (the shipped tables do not)')
            lines.pop()
    entries = []
    seen = {}
    for number, line in enumerate(lines, 1):
        if line == '' and number == 1 and len(lines) == 1:
            break  # a table with no entries at all
        if '\r' in line or '\n' in line:
            faults.append(f'line {number}: a lone CR or LF')
            continue
        if line == '':
            faults.append(f'line {number}: empty line')
            continue
        key, sep, value = line.partition('=')
        if not sep or not key.startswith('IDS_') or key != key.strip():
            faults.append(f'line {number}: not an IDS_ entry: {line[:60]!r}')
            continue
        upper = key.upper()
        if upper in seen:
            faults.append(f'line {number}: {key} again (first at line {seen[upper]}; the first one wins)')
            continue
        seen[upper] = number
        entries.append((key, value))
    return entries, faults, notes


def accelerators(text):
    return len(ACCELERATOR.findall(text.replace('&&', '')))


def check(folder, skip_stubs, quiet, out):
    errors = 0
    english_path = os.path.join(folder, 'English.txt')
    english, faults, _ = read_table(english_path, 'English')
    for fault in faults:
        print(f'English.txt: {fault}', file=out)
        errors += 1
    en = {key.upper(): (key, text) for key, text in english}
    identical_total = 0
    for language in LANGUAGES[1:]:
        path = os.path.join(folder, language + '.txt')
        name = language + '.txt'
        if not os.path.exists(path):
            print(f'{name}: missing', file=out)
            errors += 1
            continue
        entries, faults, notes = read_table(path, language)
        if skip_stubs and len(entries) < STUB_SIZE:
            print(f'{name}: not yet translated ({len(entries)} entries), skipped', file=out)
            continue
        for fault in faults:
            print(f'{name}: {fault}', file=out)
            errors += 1
        if not quiet:
            for note in notes:
                print(f'{name}: note: {note}', file=out)
        have = {key.upper(): text for key, text in entries}
        missing = [en[k][0] for k in en if k not in have]
        for key in missing[:MISSING_SHOWN]:
            print(f'{name}: missing {key}', file=out)
        if len(missing) > MISSING_SHOWN:
            print(f'{name}: ... and {len(missing) - MISSING_SHOWN} more missing', file=out)
        errors += len(missing)
        identical = []
        for key, text in entries:
            upper = key.upper()
            if upper not in en:
                if not quiet:
                    print(f'{name}: {key} is not in English.txt', file=out)
                continue
            english_text = en[upper][1]
            if text.count('%s') != english_text.count('%s'):
                print(f'{name}: {key} has {text.count("%s")} "%s" where English has '
                      f'{english_text.count("%s")}: {text!r}', file=out)
                errors += 1
            if not quiet and accelerators(english_text) != accelerators(text):
                print(f'{name}: note: {key} has {accelerators(text)} "&" where English has '
                      f'{accelerators(english_text)}: {text!r}', file=out)
            if text == english_text and text.strip():
                identical.append((key, text))
        identical_total += len(identical)
        print(f'{name}: {len(entries)} entries, {len(missing)} missing, {len(identical)} identical to English',
              file=out)
        if not quiet:
            for key, text in identical:
                print(f'{name}:   same as English: {key}={text}', file=out)
    print(f'{len(english)} English entries; {errors} fault(s)', file=out)
    return 1 if errors else 0


def main(argv):
    base = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--skip-stubs', action='store_true', help='leave out tables not yet translated')
    parser.add_argument('--quiet', action='store_true', help='print only faults and totals')
    parser.add_argument('folder', nargs='?', default=os.path.join(base, 'resources', 'uitexts'))
    args = parser.parse_args(argv[1:])
    return check(args.folder, args.skip_stubs, args.quiet, sys.stdout)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
