#!/usr/bin/env python3
"""Lists the names in the house that do not explain themselves in English:
source files with the old unit prefix ("UName.cpp"), an Italian word or a
program's name in front (the folder says which program a file serves), and
identifiers (outside strings and comments) with an Italian word, the old
"TO" object prefix, or a type name without the house prefix (T for types,
E for exceptions).  It also keeps the includes in order: every quoted include
names its header from the root, no two source folders include each other
(directly or round a circle), and model folders never include a window or
program folder.  Prints nothing when every name and include is right; exits
1 when it printed something.

A header outside tests/ and bench/ is named after its main type.  A header
has a main type when it declares
  - a class derived from a Qt window class (a base named Q...Widget,
    Q...Window, Q...Dialog, Q...Frame or Q...View), or
  - a type whose name ends in the file's name after something else
    ("TZELKEditor" in Editor.h), or
  - a type ending in Dlg/DLG;
then it must declare T<File> or E<File>, or T<File>Dialog / T<File>Window
where the file's name does not say it is a window ("TFindDialog" in
Find.h); the letter case of the file's name is free ("TVEX8Cpu" in
Vex8Cpu.h).  The headers in SEVERAL hold several windows or records side by
side and have no main type.  Besides, a window or dialog is called so, not
"Form"/"Dlg", and outside the two-program folders no type carries a
program's name (the folder says which program it serves).

Run from anywhere inside the repository: scripts/check-names.py
"""
import os
import re
import subprocess
import sys

# Italian words the old unit, type and member names used.  Matched against the
# camel-case and underscore parts of a name; the long ones also inside a part
# (names like "prendidati" run words together).
ITALIAN = """
    avvia circuito codice colore compila componente componenti conversione
    dati dato diagramma esegui evento fcolore generico gomma grafica grafico
    impostazioni inibit interprete leggi linea messaggi motore nessuna opzioni
    oriz piedini prepara prendi programma recenti recupera rettangoli riga
    righe rombo salva simbol simulatore simulazione stampa stato succ tabella
    temporale transizioni visualizza wbq
""".split()
LONG = [w for w in ITALIAN if len(w) >= 6 and w != "interprete"]  # not inside "interpreter"

TOKEN = re.compile(r'''
    (?P<skip>R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"
      |"(?:\\.|[^"\\\n])*"
      |'(?:\\.|[^'\\\n])*'
      |//[^\n]*|/\*.*?\*/
      |\#[ \t]*include[^\n]*
      |\.?\d(?:[eEpP][+-]|[\w.'])*)
   |(?P<id>[A-Za-z_][A-Za-z0-9_]*)
''', re.S | re.X)

# A type declared by name: class, struct, union, enum, or an alias.
TYPE_DECL = re.compile(
    r'(?:^|[;{}]\s*|\n\s*)(?:template\s*<[^;{}]*>\s*)?'
    r'(?:(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(?:\w+::)*([A-Za-z_]\w*)\s*(?:final\s*)?[:{]'
    r'|using\s+([A-Za-z_]\w*)\s*=)')


FIXTURE = re.compile(r'\b(?:TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|TYPED_TEST_SUITE|INSTANTIATE_TEST_SUITE_P|'
                     r'BENCHMARK_F|BENCHMARK_DEFINE_F|BENCHMARK_TEMPLATE_F|BENCHMARK_TEMPLATE_DEFINE_F)\s*\(\s*(\w+)\s*,\s*(\w+)')


def parts(name):
    return [p.lower() for p in re.findall(r'[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|\d+', name.replace('_', ' '))]


def italian(name):
    for p in parts(name):
        if p in ITALIAN:
            return p
        for w in LONG:
            if w in p:
                return w
    return None


# A file named after a program repeats what its folder says.  The browsers'
# folders hold two programs, so there a name says which one a window serves;
# "<program>_main.cpp" is a program's entry point.
PROGRAM_PREFIX = re.compile(r'(?i)(zelk|vorp|gant|weno|molvo)(?=[A-Z_]|$)')
TWO_PROGRAM_FOLDERS = {'browsers', 'browsers/ui'}

# Folders of windows and programs (Qt widgets); model folders never include them.
WINDOW_FOLDERS = {'platform/qt', 'suite/ui', 'browsers/ui', 'circuit/editor', 'circuit/settings',
                  'circuit/timing/ui', 'circuit/vhdl/ui', 'fsm/ui', 'fsm/gant', 'micro/ui', 'micro/vorp'}
MODEL_FOLDERS = {'platform', 'suite', 'browsers', 'circuit/values', 'circuit/records', 'circuit/simulation',
                 'circuit/timing', 'circuit/database', 'circuit/document', 'circuit/vhdl', 'fsm', 'micro'}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)


def include_findings(files):
    found = []
    tracked = set(files)
    edges = {}
    for f in files:
        text = open(f, encoding='utf-8', errors='surrogateescape').read()
        source = os.path.dirname(f)
        for m in INCLUDE.finditer(text):
            inc = m.group(1)
            line = text.count('\n', 0, m.start()) + 1
            if inc not in tracked:
                found.append(f'{f}:{line}: include "{inc}" does not name a header from the root')
                continue
            target = os.path.dirname(inc)
            if source == target or f.startswith(('tests/', 'bench/')):
                continue
            edges.setdefault(source, set()).add(target)
            if source in MODEL_FOLDERS and target in WINDOW_FOLDERS:
                found.append(f'{f}:{line}: model folder {source} includes "{inc}" of the window folder {target}')
    # Folders that include each other, directly or round a circle (Tarjan).
    index, low, stack, on, circles = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                circles.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    for group in circles:
        found.append('folders include each other: ' + ', '.join(group))
    return found


def strip_literals(text):
    # Strings, characters, comments and include lines become blanks, so that
    # declarations are found only in code.
    return TOKEN.sub(lambda m: ' ' * len(m.group(0)) if m.group('skip') else m.group(0), text)


# Headers of several windows or records side by side: no main type.
SEVERAL = {
    'browsers/ui/BrowserParts.h', 'browsers/ui/OpenPageDialogs.h', 'browsers/ui/Options.h', 'circuit/editor/BusDialogs.h',
    'circuit/editor/PictureExport.h', 'circuit/editor/TapDialogs.h', 'circuit/vhdl/ui/FPGADialogs.h',
    'micro/ui/CodeViews.h', 'micro/ui/Frames.h',
}
QT_WINDOW_BASE = re.compile(r'\bQ\w*(?:Widget|Window|Dialog|Frame|View)\b')
DERIVED = re.compile(r'\b(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)\s*(?:final\s*)?:([^{;]*)\{')
WINDOW_SUFFIX = re.compile(r'(?:Form|Dlg|DLG)$')
PROGRAM_WORDS = {'zelk', 'vorp', 'gant', 'molvo', 'weno'}


def program_word(name):
    for p in parts(name[1:] if re.match(r'[TE][A-Z]', name) else name):
        if p in PROGRAM_WORDS:
            return p
    return None


def main_type_findings(f, code):
    """The main type rule for one header (see the docstring)."""
    if f.startswith(('tests/', 'bench/')) or not f.endswith('.h'):
        return []
    stem = os.path.splitext(os.path.basename(f))[0]
    found = []
    names = []
    for m in TYPE_DECL.finditer(code):
        names.append(m.group(1) or m.group(2))
    windows = {m.group(1) for m in DERIVED.finditer(code) if QT_WINDOW_BASE.search(m.group(2))}
    two_programs = os.path.dirname(f) in TWO_PROGRAM_FOLDERS
    reasons = []
    for name in dict.fromkeys(names):
        if name in windows:
            reasons.append(name)
            if WINDOW_SUFFIX.search(name):
                found.append(f'{f}: window type {name} ends in "Form"/"Dlg": call it a Window or a Dialog')
        elif name.endswith(('Dlg', 'DLG')):
            reasons.append(name)
            found.append(f'{f}: type {name} ends in "Dlg": call it a Dialog')
        elif re.match(r'[te]\w+' + re.escape(stem.lower()) + '$', name.lower()) and name.lower() != 't' + stem.lower():
            reasons.append(name)
        if program_word(name) and not two_programs:
            found.append(f'{f}: type {name} carries the program name "{program_word(name)}"')
    if reasons and f not in SEVERAL:
        wanted = {p + stem.lower() for p in 'te'} | {'t' + stem.lower() + k for k in ('dialog', 'window')}
        if not any(n.lower() in wanted for n in names):
            also = '' if stem.endswith(('Window', 'Dialog')) else f' or T{stem}Dialog/T{stem}Window'
            found.append(f'{f}: main type should be named T{stem}{also} '
                         f'(the header declares {", ".join(dict.fromkeys(reasons))})')
    return found


def main():
    root = subprocess.check_output(['git', 'rev-parse', '--show-toplevel'], text=True).strip()
    os.chdir(root)
    files = [f for f in subprocess.check_output(['git', 'ls-files', '*.cpp', '*.h'], text=True).split('\n') if f]
    found = []
    for f in files:
        stem = os.path.splitext(os.path.basename(f))[0]
        if re.match(r'U[A-Z]', stem):
            found.append(f'{f}: file name with the unit prefix "U"')
        elif italian(stem):
            found.append(f'{f}: file name with the Italian word "{italian(stem)}"')
        elif (not f.startswith(('tests/', 'bench/')) and PROGRAM_PREFIX.match(stem)
              and os.path.dirname(f) not in TWO_PROGRAM_FOLDERS and not stem.endswith('_main')):
            found.append(f'{f}: file name with the program prefix "{PROGRAM_PREFIX.match(stem).group(1)}"')
    # Test and benchmark fixtures keep the names GoogleTest and Google
    # Benchmark report, which others run them by.
    fixtures = set()
    for f in files:
        if f.startswith(('tests/', 'bench/')):
            for m in FIXTURE.finditer(open(f, encoding='utf-8', errors='surrogateescape').read()):
                fixtures.update(m.groups())
    seen = set()
    for f in files:
        text = open(f, encoding='utf-8', errors='surrogateescape').read()
        code = strip_literals(text)
        for m in TOKEN.finditer(code):
            name = m.group('id')
            if not name or (f, name) in seen:
                continue
            word = italian(name)
            if word or re.match(r'TO[A-Z][a-z]', name):
                seen.add((f, name))
                why = f'the Italian word "{word}"' if word else 'the object prefix "TO"'
                line = code.count('\n', 0, m.start()) + 1
                found.append(f'{f}:{line}: {name} has {why}')
        found += main_type_findings(f, code)
        for m in TYPE_DECL.finditer(code):
            name = m.group(1) or m.group(2)
            if re.match(r'[TE][A-Z0-9]', name) or re.match(r'Q[A-Z]', name) or name in fixtures:
                continue
            line = code.count('\n', 0, m.start(1) if m.group(1) else m.start(2)) + 1
            found.append(f'{f}:{line}: type {name} lacks the prefix T (E for an exception)')
    found += include_findings(files)
    found += readme_file_findings()
    for line in found:
        print(line)
    return 1 if found else 0


# A README names a unit as "Name.h", "Name.cpp", "Name.{h,cpp}", a path from
# the root or from its folder, or opens a list item with the unit's name
# alone ("- `ChartView` — ..."): every one must be a file of the repository
# (or one the build writes, named in a CMake file).
README_FILE = re.compile(r'(?<![\w./*-])([\w./-]*\w)\.(\{h,cpp\}|h|cpp)(?![\w*])')
README_ITEM = re.compile(r'^\s*[-*] `([A-Z][A-Za-z0-9]+)`\s*(?:—|:)')


def readme_file_findings():
    tracked = [f for f in subprocess.check_output(['git', 'ls-files'], text=True).split('\n') if f]
    paths = set(tracked)
    names = {os.path.basename(f) for f in tracked}
    stems = {os.path.splitext(n)[0] for n in names if n.endswith(('.h', '.cpp'))}
    generated = ''.join(open(f, encoding='utf-8').read() for f in tracked
                        if f.endswith(('CMakeLists.txt', '.cmake')))

    def exists(name, folder):
        if '/' not in name:
            return name in names or name in generated
        return (name in paths or os.path.normpath(os.path.join(folder, name)) in paths
                or any(p.endswith('/' + name) for p in paths))

    found = []
    for readme in (f for f in tracked if os.path.basename(f) == 'README.md'):
        folder = os.path.dirname(readme)
        for number, line in enumerate(open(readme, encoding='utf-8'), 1):
            for m in README_FILE.finditer(line):
                stem, ext = m.groups()
                options = [f'{stem}.h', f'{stem}.cpp'] if ext == '{h,cpp}' else [f'{stem}.{ext}']
                if not any(exists(name, folder) for name in options):
                    found.append(f'{readme}:{number}: names {options[0] if len(options) == 1 else m.group(0)}, '
                                 'which is no file')
            item = README_ITEM.match(line)
            if item and not re.match(r'T[A-Z]', item.group(1)) and item.group(1) not in stems:
                found.append(f'{readme}:{number}: names the unit {item.group(1)}, which is no file')
    return found


if __name__ == '__main__':
    sys.exit(main())
