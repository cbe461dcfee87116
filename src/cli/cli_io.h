#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace solvanta::cli {

// Reads a whole file, or standard input for "-" or an empty path. Throws AppError on failure.
QByteArray readInput(const QString& path);
// Reads a file ("-" for standard input) of at most `limit` bytes; a larger one throws AppError
// (format) with `tooLargeMessage`, after the bytes read are wiped.
QByteArray readFile(const QString& path, qint64 limit, const QString& tooLargeMessage);
// Reads a password from a file ("-" for standard input), never from an argument: the file's text
// without the one line break that ends a line written by an editor or "echo". A file over 64 KiB or
// text that is not UTF-8 throws AppError; the bytes read are wiped.
QString readPasswordFile(const QString& path);
// Overwrites the bytes with zeros in a way the compiler keeps.
void wipe(QByteArray& bytes);
// Writes bytes and a newline to standard output.
void printLine(const QByteArray& bytes);
// Prints "error: " + message to standard error and returns 1.
int fail(const QString& message);
// Prints the failure as fail does, a file-system error with its path in parentheses; returns 1.
int fail(const std::exception_ptr& error);

} // namespace solvanta::cli
