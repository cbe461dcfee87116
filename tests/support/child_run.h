#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace solvanta::test {

// A test that needs a second process (a race between two programs, a system-call trace) runs one
// of its own test functions again in a child process. The child finds the value it was given in
// childValue() and does only its part.

// The value handed to this process when it runs as such a child; empty otherwise.
QString childValue();

// Starts this test program with only `function`, handing it `value`.
std::unique_ptr<QProcess> startChild(const QString& function, const QString& value);

// Runs this test program with only `function` under strace, tracing the named system calls, and
// returns the trace (one call a line, file descriptors shown with their paths). Nothing when strace
// is missing; a failed child fails the calling test through QVERIFY in the caller's check.
std::optional<QStringList> traceChild(const QString& function, const QString& value, const QString& syscalls);

// Whether the trace shows a successful rename or link that puts a file at `target` and, after it, a
// successful fsync of the folder `target` lies in.
bool folderFlushedAfterPlacing(const QStringList& trace, const QString& target);

} // namespace solvanta::test
