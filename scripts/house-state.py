#!/usr/bin/env python3
"""Counts the program's hooks, doors and module state, per subsystem.

Hooks: every `extern` or `inline` declaration in a program header of a
variable or function pointer whose name ends in "Hook" (a lower floor's
pointer that a floor above sets). Doors: every `extern` or `inline`
variable of a header whose name ends in "Door": one struct of function
pointers through which one lower subsystem reaches one above it; each is
listed with its number of entries.

Module state: every mutable variable with static storage defined at
namespace or file scope in a program source (.cpp and .h of the layered
folders; tests, benches, fuzz targets and tools are not program): plain,
`static`, anonymous-namespace and `inline` definitions and definitions of
static class members. Not counted: `extern` declarations without an
initialiser (the definition counts once where it stands), const and
constexpr objects (a pointer counts unless the pointer itself is const),
class members' declarations and function-local statics.

The scanner blanks comments, literals and preprocessor lines (the same
blanking as long-functions.py), follows namespaces and extern blocks, skips
class and function bodies and reads each statement left at namespace scope.

--check BUILD compares the source count with the compiled objects:
`nm -C` on BUILD's program objects (torvlib and torv), the symbols in
.data and .bss (types b, B, d, D, u, V), less vtables, typeinfo, guard
variables, function-local statics (names with "()::") and the standard
library's own. Every symbol must be a variable the scanner found (mutable,
or const with a dynamic initialiser, which also lives in .bss); a variable
found with no symbol is one the optimiser removed or folded (an unused or
never written static) and is listed. Exit status 1 when a symbol is not
explained.

Usage: scripts/house-state.py [--list] [--check BUILD] [--self-test]
"""
import argparse
import collections
import importlib.util
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))

_spec = importlib.util.spec_from_file_location("long_functions", os.path.join(HERE, "long-functions.py"))
_long = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_long)
blank_out = _long.blank_out
PROGRAM_FOLDERS = _long.PROGRAM_FOLDERS

SCOPE_WORDS = re.compile(r"\b(class|struct|union|enum)\b")
SKIP_STATEMENT = re.compile(r"^(using|typedef|template|static_assert|friend|namespace|return|"
                            r"class|struct|union|enum)\b")
HOOK_LINE = re.compile(r"^\s*(extern|inline)\b")
HOOK_NAME = re.compile(r"\b(\w+Hook)\b\s*(\)|=|;|\[)")
DOOR_NAME = re.compile(r"^\s*(?:extern|inline)\s+(\w+)\s+(\w+Door)\b")


def subsystem(path):
    """The folder a program file counts under: the top folder, the relief's
    sub-folders each on their own."""
    parts = path.split("/")
    if parts[0] == "relief" and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def program_files():
    for folder in PROGRAM_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(base, name), ROOT)


def split_top(text, sep):
    """Parts of text split at sep outside (), [], {} and, before the first
    initialiser, <> (an initialiser's < and > are operators)."""
    parts, depth, start, angles = [], 0, 0, True
    for i, c in enumerate(text):
        if c in "([{" or c == "<" and angles:
            depth += 1
        elif c in ")]}" or c == ">" and angles:
            depth = max(0, depth - 1)
        elif c == "=" and depth == 0:
            angles = False
        elif c == sep and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def top_level_index(text, chars):
    """Index of the first of chars outside parentheses and brackets, or -1."""
    depth = 0
    for i, c in enumerate(text):
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c in chars and depth == 0:
            return i
    return -1


def read_variables(statement, anonymous):
    """(name, mutable, qualified) for each variable the namespace-scope
    statement defines; [] for anything else."""
    flat = " ".join(statement.split())
    if SCOPE_WORDS.match(flat) and "}" in flat:
        # struct T { ... } name; defines name.
        flat = "T " + flat[flat.rfind("}") + 1:]
        if not flat[2:].strip():
            return []
    if not flat or SKIP_STATEMENT.match(flat) or re.search(r"\boperator\b", flat):
        return []
    # The declarators start after the specifiers; an initialiser or brace
    # list ends the part that names the object.
    init_at = top_level_index(flat, "={")
    head = flat if init_at < 0 else flat[:init_at]
    pointer_fn = re.search(r"\(\s*\*\s*(const\s+)?([\w:]+)\s*\)\s*\(", head)
    if pointer_fn is not None and "(" in head[:pointer_fn.start()]:
        pointer_fn = None  # a function with a function-pointer parameter
        return []
    if pointer_fn is None and "(" in head:
        return []  # a function declaration
    is_extern = re.match(r"^(extern|inline\s+extern|extern\s+inline)\b", flat) is not None
    if is_extern and init_at < 0:
        return []
    specifiers = head
    found = []
    if pointer_fn:
        names = [(pointer_fn.group(2), pointer_fn.group(1) is not None)]
    else:
        names = []
        declarators = split_top(flat, ",")
        # The first declarator carries the specifiers; each part's name is its
        # last word before any initialiser or array bound.
        for k, part in enumerate(declarators):
            cut = top_level_index(part, "={")
            named = part if cut < 0 else part[:cut]
            named = re.sub(r"\[[^\]]*\]", "", named).strip()
            m = re.search(r"([\w:]+)\s*$", named)
            if not m:
                continue
            name = m.group(1)
            if k == 0:
                specifiers = named[:m.start()]
                declarator = specifiers[specifiers.rfind("*"):] if "*" in specifiers else ""
            else:
                declarator = named[:m.start()]
            if "*" in specifiers or "*" in declarator:
                after_star = (specifiers + " " + declarator)
                after_star = after_star[after_star.rfind("*"):]
                const = re.search(r"\bconst\b", after_star) is not None
            else:
                const = re.search(r"\b(const)\b", specifiers) is not None
            const = const or re.search(r"\b(constexpr|constinit\s+const)\b", specifiers) is not None
            names.append((name, const))
    for name, const in names:
        if name in ("const", "constexpr", "static", "inline", "extern") or not re.match(r"[A-Za-z_]", name):
            continue
        qualified = ("(anonymous namespace)::" if anonymous else "") + name
        found.append((name, not const and "constexpr" not in specifiers, qualified))
    return found


def scan_state(code):
    """(name, mutable, line, qualified) for each namespace-scope variable of
    the blanked source."""
    found = []
    stack = []  # per open brace: ("ns", name) transparent, ("skip",) bodies, ("init",) initialisers
    namespaces = []
    start = 0
    i, n = 0, len(code)

    def at_namespace_scope():
        return all(kind[0] == "ns" for kind in stack)

    while i < n:
        c = code[i]
        if c == ";" and at_namespace_scope():
            statement = code[start:i]
            prefix = "::".join(x or "(anonymous namespace)" for x in namespaces if x is not None)
            line = code.count("\n", 0, start + len(statement) - len(statement.lstrip())) + 1
            for name, mutable, _ in read_variables(statement, False):
                full = (prefix + "::" if prefix else "") + name
                found.append((name, mutable, line, full))
            start = i + 1
        elif c == "{":
            if at_namespace_scope():
                flat = " ".join(code[start:i].split())
                ns = re.match(r"^(?:inline\s+)?namespace\s*([\w:]*)\s*$", flat)
                if ns:
                    stack.append(("ns",))
                    namespaces.append(ns.group(1))
                    start = i + 1
                elif re.match(r'^extern\s*"\s*"\s*$', flat) or flat == "extern":
                    stack.append(("ns",))
                    namespaces.append(None)
                    start = i + 1
                elif flat.count("(") > flat.count(")"):
                    stack.append(("init",))  # a default argument's braces
                else:
                    eq = top_level_index(flat, "=")
                    is_init = eq >= 0 and not re.search(r"\boperator\b", flat[:eq])
                    if not is_init and "(" not in flat and not SCOPE_WORDS.search(flat):
                        is_init = True  # T name{...}
                    stack.append(("init",) if is_init else ("skip",))
            else:
                stack.append(("inner",))
        elif c == "}":
            if stack:
                kind = stack.pop()
                if kind[0] == "ns":
                    namespaces.pop()
                    start = i + 1
                elif kind[0] == "skip" and at_namespace_scope():
                    # A function body ends its statement; a class body is
                    # ended by its ";".
                    flat = " ".join(code[start:i].split())
                    if not SCOPE_WORDS.match(re.sub(r"^(template\s*<[^{]*>\s*)", "", flat)):
                        start = i + 1
        i += 1
    return found


def scan_hooks(path, text):
    """(kind, name, line) of the hooks and doors a header declares."""
    found = []
    code = blank_out(text)
    for number, line in enumerate(code.split("\n"), 1):
        if not HOOK_LINE.match(line):
            continue
        door = DOOR_NAME.match(line)
        if door:
            found.append(("door", door.group(2), number, door.group(1)))
            continue
        m = HOOK_NAME.search(line)
        if m:
            found.append(("hook", m.group(1), number, None))
    return found


def door_entries(type_name, texts):
    """Number of members of the door's struct (function pointers or
    structs of them)."""
    pattern = re.compile(r"\bstruct\s+" + re.escape(type_name) + r"\s*\{")
    for code in texts:
        m = pattern.search(code)
        if not m:
            continue
        depth, j = 1, m.end()
        while j < len(code) and depth:
            depth += {"{": 1, "}": -1}.get(code[j], 0)
            j += 1
        body, depth, members = code[m.end():j - 1], 0, 0
        for c in body:
            depth += {"{": 1, "(": 1, "}": -1, ")": -1}.get(c, 0)
            members += c == ";" and depth == 0
        return members
    return 0


def collect():
    hooks, doors, state = [], [], []
    codes = {}
    for path in program_files():
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        code = blank_out(text)
        codes[path] = code
        if path.endswith(".h"):
            for kind, name, line, type_name in scan_hooks(path, text):
                (doors if kind == "door" else hooks).append((path, line, name, type_name))
        for name, mutable, line, full in scan_state(code):
            state.append((path, line, name, mutable, full))
    headers = [c for p, c in codes.items() if p.endswith(".h")]
    doors = [(p, line, name, door_entries(type_name, headers)) for p, line, name, type_name in doors]
    return hooks, doors, state, codes


def setters_and_callers(name, declared_in, codes, tests):
    """The files that set the hook or door (an assignment to it or to one of
    its entries; "tests" when only tests do) and the program files that call
    it, less its declaration and its definition."""
    # A hook defined inline in its header has no definition in a source.
    inline = re.search(r"^\s*inline\b[^;]*\b%s\b" % re.escape(name), codes[declared_in], re.M) is not None
    own_source = "" if inline else declared_in[:-2] + ".cpp"
    word = re.compile(r"\b%s\b" % re.escape(name))
    assign = re.compile(r"\b%s(\.\w+)?\s*=[^=]" % re.escape(name))
    setters, callers = [], []
    for path, code in codes.items():
        if path == declared_in or not word.search(code):
            continue
        uses, sets = len(word.findall(code)), len(assign.findall(code))
        if path == own_source:
            uses, sets = uses - 1, max(0, sets - 1)
        if sets > 0:
            setters.append(path)
        if uses > sets:
            callers.append(path)
    if not setters and any(assign.search(text) for text in tests):
        setters.append("tests")
    return setters, callers


def test_texts():
    for base, dirs, files in os.walk(os.path.join(ROOT, "tests")):
        for name in files:
            if name.endswith((".cpp", ".h")):
                with open(os.path.join(base, name), encoding="utf-8", errors="replace") as f:
                    yield f.read()


def nm_symbols(build):
    """Variable symbols of the program's objects in .data and .bss."""
    objects = []
    for base, _, files in os.walk(build):
        if "/tests" in base or "/fuzz" in base or "/bench" in base or "/tools" in base:
            continue
        if not ("torvlib.dir" in base or "torv.dir" in base):
            continue
        objects += [os.path.join(base, f) for f in files if f.endswith(".o")]
    if not objects:
        return None
    out = subprocess.run(["nm", "-C", "--defined-only"] + sorted(objects), capture_output=True, text=True).stdout
    symbols = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) < 3 or parts[1] not in ("b", "B", "d", "D", "u", "V"):
            continue
        name = parts[2].replace("[abi:cxx11]", "")
        bare = name.replace("(anonymous namespace)::", "")
        if re.match(r"^(vtable|typeinfo|guard variable|VTT|construction vtable) ", name) or ")::" in bare or \
                " " in bare or bare.startswith(("std::", "__gnu", "__", "_GLOBAL", ".", "DW.ref.")) or "<" in name:
            continue
        symbols.add(name)
    return symbols


def check(build, state):
    symbols = nm_symbols(build)
    if symbols is None:
        print(f"no program objects under {build}", file=sys.stderr)
        return 1
    by_name = collections.defaultdict(list)
    for entry in state:
        by_name[entry[4]].append(entry)
        by_name[entry[4].replace("(anonymous namespace)::", "")].append(entry)
    unexplained = sorted(s for s in symbols if s not in by_name)
    seen = {e[4] for e in state if e[4] in symbols or e[4].replace("(anonymous namespace)::", "") in symbols}
    consts_in_bss = sorted({e[4] for e in state if not e[3] and e[4] in seen})
    folded = sorted({(e[0], e[1], e[4]) for e in state if e[3] and e[4] not in seen})
    mutable_seen = len({e[4] for e in state if e[3] and e[4] in seen})
    print(f"objects: {len(symbols)} variable symbols in .data/.bss; {mutable_seen} are mutable variables found "
          f"in the sources, {len(consts_in_bss)} const objects with dynamic initialisers")
    if folded:
        print(f"found in the sources without a symbol (removed or folded by the optimiser): {len(folded)}")
        for path, line, name in folded:
            print(f"  {path}:{line}: {name}")
    if unexplained:
        print(f"symbols the scanner did not find: {len(unexplained)}")
        for s in unexplained:
            print(f"  {s}")
        return 1
    return 0


def self_test():
    text = (
        "#include <x>\n"
        "namespace {\n"
        "int a = 1, b;\n"
        "const int kC = 3;\n"
        "const char* p = \"x\";\n"
        "const char* const q = \"y\";\n"
        "void (*FooHook)(int) = nullptr;\n"
        "std::map<int, int> m;\n"
        "int F(int x) { static int local = 0; return x + local; }\n"
        "struct T { int member; static int count; };\n"
        "auto lam = [] { int inner = 0; return inner; };\n"
        "}  // namespace\n"
        "int T::count = 0;\n"
        "extern int e;\n"
        "constexpr double kPi = 3.14;\n"
        "TBox box{1, 2};\n"
        "T& T::operator=(const T&) { return *this; }\n"
        "static int s[4];\n"
        "struct TKept { int x; } kept;\n"
        "namespace plat { inline bool flag = false; }\n"
        "TDoor door = {.a = []() -> int { return 1; }, .b = [] {}};\n"
    )
    found = [(name, mutable) for name, mutable, _, _ in scan_state(blank_out(text))]
    expected = [("a", True), ("b", True), ("kC", False), ("p", True), ("q", False), ("FooHook", True),
                ("m", True), ("lam", True), ("T::count", True), ("kPi", False), ("box", True), ("s", True), ("kept", True),
                ("flag", True), ("door", True)]
    hooks = [name for _, name, _, _ in scan_hooks("x.h", "extern void (*BarHook)(int);\nextern TProc BazHook;\n"
                                                  "extern TThingDoor ThingDoor;\n")]
    if found != expected or hooks != ["BarHook", "BazHook", "ThingDoor"]:
        print(f"self-test: found {found} {hooks}, expected {expected}", file=sys.stderr)
        return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", action="store_true",
                        help="list every hook and door (with the files that set and use it) and every variable")
    parser.add_argument("--check", metavar="BUILD", help="compare with the compiled objects of BUILD")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return 0 if self_test() else 1
    hooks, doors, state, codes = collect()
    mutable = [e for e in state if e[3]]
    per_hooks = collections.Counter(subsystem(p) for p, _, _, _ in hooks)
    per_doors = collections.Counter(subsystem(p) for p, _, _, _ in doors)
    per_state = collections.Counter(subsystem(p) for p, _, _, _, _ in mutable)
    print(f"{'subsystem':20} {'hooks':>6} {'doors':>6} {'state':>6}")
    relief_order = ["relief/core", "relief/editing", "relief/operations", "relief/textures", "relief/machining"]
    for folder in sorted(set(per_hooks) | set(per_doors) | set(per_state),
                         key=lambda f: (PROGRAM_FOLDERS.index(f.split("/")[0]),
                                        relief_order.index(f) if f in relief_order else 0)):
        print(f"{folder:20} {per_hooks[folder]:6} {per_doors[folder]:6} {per_state[folder]:6}")
    relief = sum(v for k, v in per_state.items() if k.startswith("relief"))
    entries = sum(e for _, _, _, e in doors)
    print(f"{'total':20} {len(hooks):6} {len(doors):6} {len(mutable):6}")
    print(f"doors hold {entries} entries; module state in relief/ {relief}")
    if args.list:
        tests = list(test_texts())
        for path, line, name, _ in hooks:
            setters, callers = setters_and_callers(name, path, codes, tests)
            print(f"hook {path}:{line}: {name}; set in {' '.join(setters) or '-'}; "
                  f"used in {' '.join(callers) or '-'}")
        for path, line, name, count in doors:
            setters, callers = setters_and_callers(name, path, codes, tests)
            print(f"door {path}:{line}: {name} ({count} entries); set in {' '.join(setters) or '-'}; "
                  f"used in {' '.join(callers) or '-'}")
        for path, line, name, _, _ in mutable:
            print(f"state {path}:{line}: {name}")
    if args.check:
        return check(args.check, state)
    return 0


if __name__ == "__main__":
    sys.exit(main())
