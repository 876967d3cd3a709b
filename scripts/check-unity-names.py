#!/usr/bin/env python3
"""Fails when two source files of one library give a file-local helper the same name.

The build compiles each library's .cpp files in batches (one compiler run includes several
files), and a batch's files share one translation unit: a helper in an anonymous namespace or
a `static` function of one file then meets the same name of another file in the batch. Which
files share a batch changes as files are added, so the names must differ across the whole
library, not only within today's batches.

Usage: check-unity-names.py <build folder>   (reads the batches the configure step wrote)
"""
import os
import re
import sys
from collections import defaultdict

def strip(text):
    # comments, strings and character literals, keeping line breaks and braces' balance
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'R"(\w*)\((.*?)\)\1"', lambda m: '""' + '\n' * m.group(0).count('\n'), text, flags=re.S)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    text = re.sub(r'^\s*#.*$', '', text, flags=re.M)
    return text

DECL = [
    re.compile(r'^\s*(?:template\s*<[^;{]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+(\w+)\s*(?:final\s*)?[:{]'),
    re.compile(r'^\s*using\s+(\w+)\s*='),
    re.compile(r'^\s*(?:static\s+|inline\s+|constexpr\s+|const\s+|thread_local\s+)*[\w:<>,\s\*&]*?\b(\w+)\s*(?:\[[^\]]*\])?\s*(?:=|\{)[^;]*'),
    re.compile(r'^\s*(?:static\s+|inline\s+|constexpr\s+|\[\[\w+\]\]\s*)*(?:template\s*<[^{;]*>\s*)?[\w:<>,\s\*&]+?[\s\*&](\w+)\s*\([^;]*$'),
]
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'catch', 'sizeof', 'operator', 'namespace', 'else', 'do', 'new',
            'delete', 'throw', 'case', 'default', 'QStringLiteral', 'Q_OBJECT', 'main', 'decltype', 'alignof',
            'struct', 'class', 'union', 'enum', 'const', 'static', 'constexpr', 'inline'}

def local_names(path):
    """Names declared at the top level of an anonymous namespace, and static free functions."""
    text = strip(open(path, encoding='utf-8', errors='replace').read())
    names = set()
    # Walk the braces, remembering which are an anonymous namespace's.
    stack = []  # kinds: 'anon', 'ns', 'other'
    statement = ''
    for ch in text:
        if ch == '{':
            head = statement.strip()
            kind = 'other'
            if re.search(r'(?:^|[;}\s])namespace\s*$', head):
                kind = 'anon'
            elif re.search(r'(?:^|[;}\s])namespace\s+[\w:]+\s*$', head) or re.search(r'extern\s+""\s*$', head):
                kind = 'ns'
            at_top = all(k in ('anon', 'ns') for k in stack)
            in_anon = at_top and 'anon' in stack
            if at_top and kind == 'other' and head:
                last = head.split('\n')[-1] if False else head
                decl = ' '.join(last.split()) + ' {'
                if in_anon or re.match(r'(?:\[\[\w+\]\]\s*)?static\b', decl):
                    for rx in DECL:
                        m = rx.match(decl)
                        if m and m.group(1) not in KEYWORDS:
                            names.add(m.group(1))
                            break
            stack.append(kind)
            statement = ''
        elif ch == '}':
            if stack:
                stack.pop()
            statement = ''
        elif ch == ';':
            head = ' '.join(statement.split())
            at_top = all(k in ('anon', 'ns') for k in stack)
            if at_top and 'anon' in stack and head:
                for rx in DECL[1:3]:
                    m = rx.match(head)
                    if m and m.group(1) not in KEYWORDS:
                        names.add(m.group(1))
                        break
            statement = ''
        else:
            statement += ch
    return names

def main(build):
    libraries = defaultdict(set)
    for root, _, files in os.walk(build):
        for f in files:
            if re.match(r'unity_\d+\.cpp$', f) and root.endswith('_unity'):
                library = os.path.basename(root)[:-len('_unity')]
                for line in open(os.path.join(root, f), encoding='utf-8'):
                    m = re.match(r'#include "(.+\.cpp)"', line)
                    if m:
                        libraries[library].add(m.group(1))
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not os.path.isdir(os.path.join(source, 'src')):
        source = os.getcwd()
    clashes = 0
    for library in sorted(libraries):
        where = defaultdict(list)
        for rel in sorted(libraries[library]):
            for name in local_names(os.path.join(source, rel)):
                where[name].append(rel)
        for name, files in sorted(where.items()):
            if len(files) > 1:
                clashes += 1
                print(f'{library}: "{name}" is file-local in {", ".join(files)}')
    if clashes:
        print(f'{clashes} file-local name(s) used by more than one file of a library: rename them '
              '(the batches that compile the files together change as files are added)')
        return 1
    return 0

if __name__ == '__main__':
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else 'build'))
