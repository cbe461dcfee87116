#!/usr/bin/env python3
"""The build's coroutine check refuses each shape g++ 12 miscompiles and lets the safe spelling pass."""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check_coroutine_lambdas.py"

# (name, body of a coroutine, expected problem or None)
CASES = [
    ("capturing lambda", "co_await runOnWorker([bytes] { return bytes; });", "capturing lambda inside co_await"),
    ("named lambda", "auto work = [bytes] { return bytes; };\n co_await runOnWorker(std::move(work));", None),
    ("braced temporary", "co_await save(Stored{index, now});", "braced temporary inside co_await"),
    ("member returned", "co_return m_cached;", "co_return moves from a member or a pointee"),
    ("if condition", "if (!co_await afterLoad()) {\n co_return;\n }", "co_await inside the condition of if"),
    ("while condition", "while (co_await next()) {\n }", "co_await inside the condition of while"),
    ("declaration in if", "if (auto key = read(co_await keyring.read())) {\n }", "co_await inside the condition of if"),
    ("operand of &&", "const bool stored = answered && co_await keyring.write(fresh);", "co_await as an operand of &&, || or ?:"),
    ("co_return with ||", "co_return co_await finished(job) || failed;", "co_await as an operand of &&, || or ?:"),
    ("ternary", "int v = wanted ? co_await count() : 0;", "co_await as an operand of &&, || or ?:"),
    ("awaited into a local", "const bool loaded = co_await afterLoad();\n if (!loaded) {\n co_return;\n }", None),
    ("texts and comments", 'auto page = co_await get(QStringLiteral("http://h/?a=1&&b"));  // if (co_await x) ?', None),
    ("condition after a URL text", 'const QString a = QStringLiteral("http://h");\n if (co_await ready()) {\n }', "co_await inside the condition of if"),
]


def run_case(body):
    with tempfile.TemporaryDirectory() as folder:
        Path(folder, "case.cpp").write_text("QCoro::Task<void> f() {\n" + body + "\n}\n", encoding="utf-8")
        done = subprocess.run([sys.executable, str(CHECK), folder], capture_output=True, text=True)
        lines = [line for line in done.stderr.splitlines() if line.startswith(folder)]
        return done.returncode, [line.split(": ", 1)[1] for line in lines]


def main():
    failures = []
    for name, body, expected in CASES:
        code, problems = run_case(body)
        if expected is None and (code != 0 or problems):
            failures.append(f"{name}: refused although safe: {problems}")
        elif expected is not None and (code == 0 or expected not in problems):
            failures.append(f"{name}: expected '{expected}', got {problems}")
    for failure in failures:
        print(failure)
    print(f"{len(CASES) - len(failures)} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
