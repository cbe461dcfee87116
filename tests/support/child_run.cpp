/*
 * Lets a test program start itself again with one test function and read the system calls of such
 * a run. An environment variable carries the value from parent to child, where childValue reads
 * it. startChild leaves the child running beside its parent, while traceChild waits for the end
 * and returns the lines of strace, which folderFlushedAfterPlacing then searches for a file put in
 * place and a later flush of its folder.
 */
#include "support/child_run.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace solvanta::test {

namespace {
const char* const childVariable = "SOLVANTA_TEST_CHILD";
}

QString childValue() {
    return qEnvironmentVariable(childVariable);
}

// Returns without waiting for the start or the end; the caller owns the process and has to wait
// for it. The forwarded channels put the child's test output into that of the parent.
std::unique_ptr<QProcess> startChild(const QString& function, const QString& value) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), value);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), {function});
    return process;
}

std::optional<QStringList> traceChild(const QString& function, const QString& value,
                                      const QString& syscalls) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // No value means that strace is missing, so a test can skip; an empty list means that the run
    // or the reading of its trace failed.
    if (strace.isEmpty()) {
        return std::nullopt;
    }
    // The folder is deleted when this function returns, so the trace is read in full before that.
    QTemporaryDir dir;
    const QString traceFile = dir.filePath(QStringLiteral("trace"));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), value);
    // The leak checker of a sanitizer build cannot run under ptrace and would end the traced child
    // with a fatal error; the traced run only has to show its system calls.
    const QString asanOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // Options that are already set are kept: "halt_on_error=1" becomes
    // "halt_on_error=1:detect_leaks=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asanOptions.isEmpty()
                                                           ? QStringLiteral("detect_leaks=0")
                                                           : asanOptions + QStringLiteral(":detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"),
                           QStringLiteral("-e"), QStringLiteral("trace=") + syscalls, QStringLiteral("-o"),
                           traceFile, QCoreApplication::applicationFilePath(), function});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return QStringList();
    }
    QFile file(traceFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringList();
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Order matters: a flush seen before the file was placed does not count. For the target
// "/d/a.json" a line with rename or link, the quoted target and "= 0" at its end sets placed; a
// later "fsync(7</d>) = 0" then gives true. The path in angle brackets comes from the -y option of
// strace.
bool folderFlushedAfterPlacing(const QStringList& trace, const QString& target) {
    const QString quotedTarget = u'"' + target + u'"';
    const QString folder = QFileInfo(target).absolutePath();
    bool placed = false;
    for (const QString& line : trace) {
        const bool placing = line.contains(QLatin1String("rename")) || line.contains(QLatin1String("link"));
        if (placing && line.contains(quotedTarget) && line.trimmed().endsWith(QLatin1String("= 0"))) {
            placed = true;
        } else if (placed && line.contains(QLatin1String("fsync(")) &&
                   line.contains(u'<' + folder + QLatin1String(">)")) &&
                   line.trimmed().endsWith(QLatin1String("= 0"))) {
            return true;
        }
    }
    return false;
}

} // namespace solvanta::test
