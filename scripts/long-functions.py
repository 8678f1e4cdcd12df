#!/usr/bin/env python3
"""Lists the program's functions longer than a limit (150 lines by default).

A function's length runs from the line that begins its definition (after
the statement or brace before it) to the line of its closing brace. The
scanner skips comments, string and character literals, raw strings and
preprocessor lines, follows namespaces, classes and extern blocks, and takes
a brace that opens after a parameter list as a function body (lambdas
and initialisers at file scope count as part of the statement that holds
them). Program code is every source of the layered folders; tests, benches,
fuzz targets and build-time tools are not.

Usage: scripts/long-functions.py [--limit N] [--self-test] [FILE...]
Exit status 1 when a function is over the limit.
"""
import argparse
import os
import re
import sys

PROGRAM_FOLDERS = ["platform", "frame", "model", "view", "ui", "commands", "cad", "paths", "machine", "text",
                   "relief", "projection", "raster", "exchange", "app"]
SOURCE_ENDINGS = (".cpp", ".h")
SCOPE_WORDS = re.compile(r"\b(namespace|class|struct|union|enum)\b")
CONTROL_WORDS = re.compile(r"\b(if|for|while|switch|catch|do|else)\b")


def blank_out(text):
    """The text with comments, literals and preprocessor lines as blanks
    (line ends kept), so that braces and parentheses count only in code."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # A directive with its continuation lines.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            # A digit separator (1'000) is no character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum() and \
                    re.match(r"[0-9a-fA-FxXbB']", text[i - 1]):
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(text):
    """(name, first line, last line) of each function body in the text."""
    code = blank_out(text)
    found = []
    # The stack holds for each open brace whether it is a scope that holds
    # declarations (True) or anything else (False).
    stack = []
    statement_start = 0
    i, n = 0, len(code)
    while i < n:
        c = code[i]
        if c in ";":
            if not stack or stack[-1][0]:
                statement_start = i + 1
        elif c == "{":
            in_scope = not stack or stack[-1][0]
            if in_scope:
                head = code[statement_start:i]
                flat = " ".join(head.split())
                is_function = False
                if "(" in flat and not SCOPE_WORDS.match(flat) and not re.search(r"=\s*$", flat) and \
                        not re.search(r"=\s*\[", flat) and not CONTROL_WORDS.match(flat):
                    before_paren = flat[:flat.rfind(")") + 1] if ")" in flat else flat
                    callee = before_paren.split("(")[0]
                    is_function = "operator" in callee or not re.search(r"(^|[^=!<>])=([^=]|$)", callee)
                if is_function:
                    name_match = re.search(r"([~\w:]+(?:operator\s*\S+?)?)\s*\(", flat)
                    name = name_match.group(1) if name_match else flat[:40]
                    first = code.count("\n", 0, statement_start + len(head) - len(head.lstrip())) + 1
                    stack.append((False, name, first))
                else:
                    scope = bool(SCOPE_WORDS.search(flat)) and "(" not in flat.split("{")[0] and "=" not in flat \
                        or flat.startswith('extern "C"') or flat == "extern"
                    stack.append((scope, None, 0))
            else:
                stack.append((False, None, 0))
            if stack[-1][0]:
                statement_start = i + 1
        elif c == "}":
            if stack:
                scope, name, first = stack.pop()
                if name is not None:
                    found.append((name, first, code.count("\n", 0, i) + 1))
            if not stack or stack[-1][0]:
                statement_start = i + 1
        elif c == ":" and stack and stack[-1][0]:
            # public: / private: / protected: in a class body.
            word = code[statement_start:i].strip()
            if word in ("public", "private", "protected"):
                statement_start = i + 1
        i += 1
    return found


def program_files(root):
    for folder in PROGRAM_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.join(base, name)


def self_test():
    """The scanner on a small text of the shapes it must see through; True
    when every function is found with its length."""
    body = "\n".join(f"  x += {k};" for k in range(148))
    text = (
        "// A comment with a brace {\n"
        "#define WRAP(a) { a }\n"
        "namespace {\n"
        "const int kTable[] = {1, 2, 3};\n"
        "auto kLambda = [](int v) { return v; };\n"
        "int Long(int x) {\n" + body + "\n  return x;\n}\n"
        "}  // namespace\n"
        "class TThing {\n"
        " public:\n"
        "  TThing() : a_(1) {}\n"
        "  const char* Text() const { return \"}{\"; }\n"
        " private:\n"
        "  int a_;\n"
        "};\n"
        "char Brace() {\n  return '}';\n}\n"
        "TThing& TThing::operator=(const TThing&) {\n  return *this;\n}\n"
    )
    found = [(name, last - first + 1) for name, first, last in functions(text)]
    expected = [("Long", 151), ("TThing", 1), ("Text", 1), ("Brace", 3), ("TThing::operator=", 3)]
    if found != expected:
        print(f"self-test: found {found}, expected {expected}", file=sys.stderr)
        return False
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=150)
    parser.add_argument("--self-test", action="store_true", help="check the scanner on a text of known shapes")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    if args.self_test:
        return 0 if self_test() else 1
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = args.files or list(program_files(root))
    over = 0
    for path in files:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name, first, last in functions(text):
            length = last - first + 1
            if length > args.limit:
                print(f"{os.path.relpath(path, root)}:{first}: {name} {length} lines")
                over += 1
    if over:
        print(f"{over} function(s) over {args.limit} lines", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
