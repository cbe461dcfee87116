/*
 * Helpers for backup tests: a password with characters that take two UTF-16 units, a way to read
 * the message of a thrown AppError, and a run of a Python script whose result comes back as text
 * to compare with an empty string.
 */
#include "support/backup_fixtures.h"

#include "core/app_error.h"

#include <QProcess>
#include <QStandardPaths>

namespace solvanta::test {

QString nonBmpBackupPassword() {
    return QString::fromUtf8("pässwörd\xF0\x9F\x94\x91\xF0\x9F\x8E\xB5\xF0\x9F\x90\xB1\xF0\x9F\x8C\x8D");
}

// An exception of another type passes through to the test.
QString appErrorMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

QString runBackupInterop(const QStringList& arguments) {
    // Debian's interpreter carries python3-cryptography; any other python3 as a fallback.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) {
        python = QStringLiteral("python3");
    }
    const QString script = QStringLiteral(SOLVANTA_TEST_SUPPORT_DIR "/backup_interop.py");
    QProcess process;
    process.start(python, QStringList{script} + arguments);
    // A python that cannot be started ends up here too, because waitForFinished then returns false
    // at once.
    if (!process.waitForFinished(60000)) {
        return QStringLiteral("the interoperability script did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QString::fromUtf8(process.readAllStandardError());
    }
    return {};
}

} // namespace solvanta::test
