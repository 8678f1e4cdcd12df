#!/usr/bin/env python3
"""Writes docs/MENU-MAP.md: every menu line of data/menus/torv_menu.txt with
its command number, the dispatch row that runs it and the file that defines
that row's function, so a menu entry's code is found in one look.

  scripts/menu-map.py           rewrite docs/MENU-MAP.md
  scripts/menu-map.py --check   exit 1 when docs/MENU-MAP.md is not current

Three dispatch tables take the menu numbers: the main one (app/dispatcher.cpp),
the relief module's (relief/machining/relief_command_loop.cpp, pages 44-50) and
the relief work guide's (relief/machining/relief_guide.cpp, page 15). Ranges
the main table hands on are followed one step into the 2D milling table
(paths/milling_dispatch.cpp) and the construction switch
(cad/construction_frame.cpp)."""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MENU = "data/menus/torv_menu.txt"
OUT = "docs/MENU-MAP.md"
RELIEF_PAGES = {44, 45, 46, 47, 48, 49, 50}
GUIDE_PAGES = {15}
SOURCE_DIRS = ["app", "cad", "commands", "exchange", "frame", "machine", "model", "paths",
               "platform", "projection", "raster", "relief", "text", "ui", "view"]


def read(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8") as f:
        return f.read()


def read_menu():
    """(page, caption, number, bar) for every line with a number; bar pages."""
    lines, bars, page, bar = [], set(), -1, False
    for raw in read(MENU).split("\n"):
        if raw.startswith("#") or not raw.strip():
            continue
        if raw.startswith("page "):
            parts = raw.split()
            page, bar = int(parts[1]), len(parts) > 2 and parts[2] == "bar"
            if bar:
                bars.add(page)
            continue
        fields = [f.strip() for f in raw.split("|")]
        if len(fields) < 4 or not fields[3]:
            continue
        number = int(fields[3])
        if number and fields[0]:
            lines.append((page, fields[0], number, bar))
    return lines, bars


def range_rows(rel, marker):
    """Rows {first, last, "name", run, ...} of the table that follows `marker`,
    in file order, each with the function its run calls."""
    text = read(rel)
    text = text[text.index(marker):]
    text = text[:text.index("\n};")]
    rows = []
    for a, b, name, run in re.findall(RANGE_ROW, text):
        inner = re.search(r"\{\s*(?:\w+\s*=\s*)?(?:if \([^)]*\)\s*)?([A-Za-z_]\w*)\(", run)
        called = run if re.fullmatch(r"[A-Za-z_]\w*", run) else (inner.group(1) if inner else "")
        rows.append((int(a), int(b), name, called))
    return rows


# A row of a module's command table: {code, Function} or {first, last, [] { ... }}.
TABLE_ROW = re.compile(r'^\s*\{\s*(\d{2,4}),\s*(?:(\d{2,4}),\s*)?(?:"[^"]*",\s*)?(?:([A-Za-z_]\w*)\s*[,}]|\[)')
RANGE_ROW = r'\{\s*(\d+),\s*(\d+),\s*"([^"]+)",\s*(\[\][^\n]*|[A-Za-z_]\w*)'


def find_row(rows, number, called=False):
    for first, last, name, function in rows:
        if first <= number <= last:
            return function if called else name
    return None


def milling_rows():
    return {int(c): n for c, n in re.findall(r'\{\s*(\d+),\s*"([^"]+)",\s*\[', read("paths/milling_dispatch.cpp"))}


def construction_cases():
    text = read("cad/construction_frame.cpp")
    body = text[text.index("void DispatchConstruction("):]
    body = body[:body.index("\n}\n")]
    cases = {}
    for line in body.split("\n"):
        numbers = re.findall(r"case (\d+):", line)
        call = re.search(r"case \d+:\s*(?:case \d+:\s*)*([A-Za-z_]\w*)\(", line)
        if call:
            for n in numbers:
                cases[int(n)] = call.group(1)
    return cases


def program_sources():
    """(path from the root, text) of every program .cpp file, in a fixed order."""
    for folder in SOURCE_DIRS:
        for base, _, files in sorted(os.walk(os.path.join(ROOT, folder))):
            for name in sorted(files):
                if name.endswith(".cpp"):
                    with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                        yield os.path.relpath(os.path.join(base, name), ROOT), f.read()


def definitions():
    """Function name -> first source file defining it at the file's top level
    (or as a class member, Name::Function)."""
    found = {}
    pattern = re.compile(r"^[A-Za-z_][\w:<>,\s\*&]*?\b(?:\w+::)?([A-Za-z_]\w*)\(")
    for rel, text in program_sources():
        for line in text.split("\n"):
            if line.startswith((" ", "\t", "#", "/", "}", "{")) or "=" in line.split("(")[0]:
                continue
            if line.rstrip().endswith(";") and "{" not in line:
                continue  # a declaration
            m = pattern.match(line)
            if m and m.group(1) not in ("if", "for", "while", "switch", "return"):
                found.setdefault(m.group(1), rel)
    return found


def case_index():
    """Number -> {file: called function or ""} for every `case N:` of the
    sources: the module loops dispatch their pages' numbers by switch."""
    index = {}
    for rel, text in program_sources():
        named = {m.group(1): m.group(2) for m in re.finditer(r"\b(k\w+) = (\d{3,4});", text)}
        for line in text.split("\n"):
            numbers = re.findall(r"case (\d+):", line)
            numbers += [named[k] for k in re.findall(r"case (k\w+):", line) if k in named]
            numbers += [named[k] for k in re.findall(r"code == (k\w+)", line) if k in named]
            call = re.search(r"case \d+:\s*(?:case \d+:\s*)*(?:\{\s*)?([A-Za-z_]\w*)\(", line)
            called = call.group(1) if call else ""
            row = TABLE_ROW.match(line)
            if not numbers and row:
                first, last = int(row.group(1)), int(row.group(2) or row.group(1))
                numbers = [str(n) for n in range(first, last + 1)] if last - first < 64 else []
                called = row.group(3) or ""
                if not called:
                    inner = re.search(r"\[[^\]]*\]\s*(?:\([^)]*\)\s*)?\{\s*(?:\w+\s*=\s*)?([A-Za-z_]\w*)\(", line)
                    called = inner.group(1) if inner else ""
            for n in numbers:
                index.setdefault(int(n), {}).setdefault(rel, called)
    return index


def module_files(lines, cases):
    """For each page, the file whose switch takes most of the page's numbers."""
    best = {}
    for page in {p for p, *_ in lines}:
        score = {}
        for p, _, number, _ in lines:
            if p == page and not 9900 <= number < 10000:
                for rel in cases.get(number, {}):
                    score[rel] = score.get(rel, 0) + 1
        if score:
            best[page] = max(sorted(score), key=lambda rel: score[rel])
    return best


def function_of(operation):
    """The function name of a row's operation ("Name(args)" or "A|B")."""
    return re.split(r"[(|]", operation)[0]


def page_paths(lines, bars):
    """For each page, the caption chain that opens it ("Datei", "Relief > Ansicht")."""
    opens = {}
    for page, caption, number, _ in lines:
        if 9900 < number < 10000 and number - 9900 not in opens and number - 9900 != page:
            opens[number - 9900] = (page, caption)
    paths = {}

    def path(page, depth=0):
        if page in paths:
            return paths[page]
        if page not in opens or depth > 8:
            return ""
        parent, caption = opens[page]
        above = path(parent, depth + 1)
        paths[page] = f"{above} > {caption}" if above else caption
        return paths[page]

    for page in {p for p, *_ in lines}:
        path(page)
    return paths


def build():
    lines, bars = read_menu()
    main_rows = range_rows("app/dispatcher.cpp", "kTable[] =")
    relief_rows = range_rows("relief/machining/relief_command_loop.cpp", "kTable[] =")
    guide_rows = range_rows("relief/machining/relief_guide.cpp", "kGuideTable[] =")
    milling, constructions, defined = milling_rows(), construction_cases(), definitions()
    paths = page_paths(lines, bars)
    cases = case_index()
    modules = module_files(lines, cases)
    pages = {p for p, *_ in lines}
    out = ["# Menu lines and their code", "",
           "Generated by `scripts/menu-map.py` from `" + MENU + "` and the dispatch tables; "
           "`MenuMap.IsCurrent` (ctest) fails when it is out of date. Run the script after "
           "changing a menu line or a dispatch row.", "",
           "Each row: the page (and the menu path that opens it), the caption, the command "
           "number, the dispatch row that takes the number, the routine it hands on to "
           "(2D milling table, construction switch) and the file that defines it. "
           "Numbers 9901-9950 open the page of the same last digits.", "",
           "| page | menu path | caption | number | dispatch row | routine | file |",
           "|---|---|---|---|---|---|---|"]
    for page, caption, number, bar in lines:
        if page in RELIEF_PAGES:
            table, rows = "relief", relief_rows
        elif page in GUIDE_PAGES:
            table, rows = "guide", guide_rows
        else:
            table, rows = "main", main_rows
        where = ""
        if 9900 < number < 10000 and number - 9900 in pages and (bar or find_row(rows, number) is None):
            row, routine = "opens page %d" % (number - 9900), ""
        elif number == 9900:
            row, routine = "back to the page before", ""
        elif number == 9998:
            row, routine = "ends the module's command loop", ""
        elif number == 9999 and table != "main":
            row, routine = "ends the module, then main: " + find_row(main_rows, number), ""
            where = defined.get(find_row(main_rows, number, called=True), "")
        else:
            row = find_row(rows, number) or ""
            routine = ""
            if row.startswith("DispatchMilling2DCommand") and number in milling:
                routine = milling[number]
            elif row == "RunConstructionCommand" and number in constructions:
                routine = constructions[number]
            if row:
                row = f"{table}: {row}"
            elif page in modules and cases.get(number):
                # The page's own module file, else a file beside it that takes the number.
                home = modules[page]
                near = [rel for rel in sorted(cases[number]) if os.path.dirname(rel) == os.path.dirname(home)]
                where = home if home in cases[number] else (near[0] if near else "")
                if where:
                    row = "switch of its module"
                    routine = cases[number][where]
                else:
                    row = f"{table}: (no row)"
            else:
                row = f"{table}: (no row)"
        if not where and (routine or row.startswith(("main", "relief", "guide"))):
            called = routine or find_row(rows, number, called=True) or ""
            if called and not routine and called != function_of(row.split(": ", 1)[-1]):
                routine = called
            where = defined.get(function_of(called), "")
        out.append(f"| {page}{' bar' if bar else ''} | {paths.get(page, '')} | {caption} | {number} | "
                   f"{row} | {routine} | {('`' + where + '`') if where else ''} |")
    return "\n".join(out) + "\n"


def main():
    text = build()
    target = os.path.join(ROOT, OUT)
    if "--check" in sys.argv[1:]:
        current = open(target, encoding="utf-8").read() if os.path.exists(target) else ""
        if current != text:
            sys.stderr.write(f"{OUT} is not current: run scripts/menu-map.py\n")
            return 1
        return 0
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
