#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

namespace solvanta::test {

// What one run of the command-line tool left behind.
struct CliRun {
    int exitCode = -1; // -1: it did not start, did not finish in two minutes, or crashed
    QByteArray out;
    QByteArray err;
};

// The built solvanta-cli.
QString cliProgram();

// Runs the built solvanta-cli as a real process, as scripts do: these arguments (the command
// first), this standard input, closed after it, and this environment.
CliRun runCli(const QStringList& arguments, const QByteArray& input = {},
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

} // namespace solvanta::test
