#!/usr/bin/env python3
"""Fails when a capturing lambda is written inside a co_await expression, or a co_await inside a
lambda's capture list.

g++ 12 destroys the captures of such a lambda temporary twice (a use-after-free that shows up as
crashes far away). Bind the lambda to a named local first:
    auto work = [bytes] { ... };
    co_await runOnWorker(std::move(work));

The same compiler destroys a braced temporary written inside a co_await expression twice
(`co_await save(Stored{index, now})`, `co_await get(uri, {}, limits)`): name it first.

It also lays out the frame wrongly for a co_await in the condition of an if, while, for or switch
(`if (!co_await afterLoad())`): once the awaited task suspends, resuming jumps to garbage or writes
into the wrong slots, depending on the other locals. A co_await that is an operand of `&&`, `||` or
`?:` is refused for the same reason (and for temporaries destroyed twice). Await into a named local:
    const bool loaded = co_await afterLoad();
    if (!loaded) { ... }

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
CONDITION = re.compile(r"\b(if|while|for|switch)\s*(?:constexpr\s*)?\(")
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


# A comment, a raw string, a string or a character literal, whichever starts first.
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def strip_comments(text):
    """Blanks comments and the contents of literals (so "http://" or "?" in a text count for nothing),
    keeping every line where it was."""

    def blank(match):
        token = match.group(0)
        if token.startswith("/"):
            return re.sub(r"[^\n]", " ", token)
        return token[0] + re.sub(r"[^\n]", " ", token[1:-1]) + token[-1]

    return TOKEN.sub(blank, text)


def balanced(text, start):
    """The parenthesised text that opens at text[start]."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start : i + 1]
    return text[start:]


def statement_around(text, position):
    """The statement that holds text[position], from the end of the previous one to its semicolon."""
    start = max(text.rfind(";", 0, position), text.rfind("{", 0, position), text.rfind("}", 0, position))
    return text[start + 1 : position] + statement_after(text, position)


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
                if re.search(r"&&|\|\||\?", statement_around(text, match.start())):
                    problems.append(f"{path}:{line}: co_await as an operand of &&, || or ?:")
            for match in CONDITION.finditer(text):
                if re.search(r"\bco_await\b", balanced(text, match.end() - 1)):
                    line = text.count("\n", 0, match.start()) + 1
                    problems.append(f"{path}:{line}: co_await inside the condition of {match.group(1)}")
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(__doc__, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:] or ["src", "tests"]))
