/*
 * Writes a shell script named curl into a temporary folder; each start leaves its traces in text
 * files there, which the getters read back. A missing file reads as empty.
 */
#include "support/recording_curl.h"

#include <QFile>
#include <QStandardPaths>

namespace solvanta::test {

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

RecordingCurl::RecordingCurl() {
    // The full path is resolved here and written into the script, so its exec does not find the
    // script itself again through PATH.
    const QString realCurl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    QFile script(m_dir.filePath(QStringLiteral("curl")));
    if (realCurl.isEmpty() || !script.open(QIODevice::WriteOnly)) {
        return;
    }
    // The process id is written last: once it is there, the rest is too.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" +
                 m_dir.filePath(QStringLiteral("argv.txt")).toUtf8() + "\"\ncat /proc/$$/cmdline > \"" +
                 m_dir.filePath(QStringLiteral("cmdline.txt")).toUtf8() + "\"\necho $$ >> \"" +
                 m_dir.filePath(QStringLiteral("pids.txt")).toUtf8() + "\"\nexec \"" + realCurl.toUtf8() +
                 "\" \"$@\"\n");
    script.close();
    // Stays false on the early return above; the script needs the execute permission to be started
    // by name.
    m_valid = script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray RecordingCurl::path() const {
    return (folder() + u':' + qEnvironmentVariable("PATH")).toUtf8();
}

bool RecordingCurl::wasStarted() const {
    return QFile::exists(m_dir.filePath(QStringLiteral("argv.txt")));
}

QByteArray RecordingCurl::arguments() const {
    return contentOf(m_dir.filePath(QStringLiteral("argv.txt")));
}

QByteArray RecordingCurl::commandLine() const {
    // Read from /proc before the exec, so it shows the shell running the script, with NUL bytes
    // between the arguments.
    return contentOf(m_dir.filePath(QStringLiteral("cmdline.txt")));
}

QList<qint64> RecordingCurl::processIds() const {
    QList<qint64> ids;
    for (const QByteArray& line : contentOf(m_dir.filePath(QStringLiteral("pids.txt"))).split('\n')) {
        // The final newline leaves an empty last piece: "12\n34\n" splits into "12", "34" and "".
        if (!line.trimmed().isEmpty()) {
            ids.append(line.trimmed().toLongLong());
        }
    }
    return ids;
}

} // namespace solvanta::test
