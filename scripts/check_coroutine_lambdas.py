#!/usr/bin/env python3
"""Fails when a capturing lambda is written inside a co_await expression, or a co_await inside a
lambda's capture list.

g++ 12 destroys the captures of such a lambda temporary twice (a use-after-free that shows up as
crashes far away). Bind the lambda to a named local first:
    auto work = [bytes] { ... };
    co_await runOnWorker(std::move(work));

The same compiler destroys a braced temporary written inside a co_await expression twice
(`co_await save(Stored{index, now})`, `co_await get(uri, {}, limits)`): name it first.

Also fails on `co_return` of a data member or of what a pointer points to: QCoro's task takes any
non-const lvalue it is given to return by moving from it, so the member is left empty. Return a
copy: `co_return QByteArray(m_cached);`.
"""
import re
import sys
from pathlib import Path

MOVED_RETURN = re.compile(r"\bco_return\s+(\*\s*\w+|m_\w+|this->\w+|\w+->\w+)\s*;")
# A type name or an argument position followed by a brace: an aggregate or list-initialised temporary.
BRACED = re.compile(r"(\b[A-Za-z_]\w*(?:::\w+)*(?:<[^<>;]*>)?\s*\{|[(,]\s*\{)")
LAMBDA = re.compile(r"\[([^\[\]]*)\]\s*(\(|\{|mutable\b|->)")


def statement_after(text, start):
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return text[start:i]
        elif c == ";" and depth == 0:
            return text[start:i]
        i += 1
    return text[start:]


def strip_comments(text):
    text = re.sub(r"//[^\n]*", lambda m: " " * len(m.group(0)), text)
    return re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group(0)), text, flags=re.S)


def main(roots):
    problems = []
    for root in roots:
        if not Path(root).exists():
            continue
        for path in sorted(Path(root).rglob("*")):
            if path.suffix not in (".cpp", ".h", ".hpp") or not path.is_file():
                continue
            text = strip_comments(path.read_text(encoding="utf-8", errors="replace"))
            for lam in LAMBDA.finditer(text):
                if re.search(r"\bco_await\b", lam.group(1)):
                    line = text.count("\n", 0, lam.start()) + 1
                    problems.append(f"{path}:{line}: co_await inside a lambda capture")
            for match in MOVED_RETURN.finditer(text):
                line = text.count("\n", 0, match.start()) + 1
                problems.append(f"{path}:{line}: co_return moves from a member or a pointee")
            for match in re.finditer(r"\bco_await\b", text):
                expression = statement_after(text, match.end())
                line = text.count("\n", 0, match.start()) + 1
                for lam in LAMBDA.finditer(expression):
                    if lam.group(1).strip():
                        problems.append(f"{path}:{line}: capturing lambda inside co_await")
                        break
                if BRACED.search(expression):
                    problems.append(f"{path}:{line}: braced temporary inside co_await")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(__doc__, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["src", "tests"]))
