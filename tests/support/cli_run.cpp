/*
 * Runs the built command-line tool to its end and collects exit code, output and errors; a failed
 * start or a timeout returns the default CliRun.
 */
#include "support/cli_run.h"

#include <QProcess>

namespace solvanta::test {

QString cliProgram() {
    return QStringLiteral(SOLVANTA_BIN_DIR "/solvanta-cli");
}

CliRun runCli(const QStringList& arguments, const QByteArray& input, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(cliProgram(), arguments);
    if (!process.waitForStarted(10000)) {
        return {};
    }
    process.write(input);
    // Without this a tool that reads standard input to its end would wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace solvanta::test
