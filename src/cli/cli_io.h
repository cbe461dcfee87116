#pragma once

#include <QByteArray>
#include <QString>

namespace solvanta::cli {

// Reads a whole file, or standard input for "-" or an empty path. Throws AppError on failure.
QByteArray readInput(const QString& path);
// Writes bytes and a newline to standard output.
void printLine(const QByteArray& bytes);
// Prints "error: " + message to standard error and returns 1.
int fail(const QString& message);

} // namespace solvanta::cli
