#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace solvanta::test {

// A folder with a `curl` that records its arguments and command line (of the last start) and its
// process id (of every start), then becomes the real curl (same process). Put folder() first on PATH.
class RecordingCurl {
public:
    RecordingCurl();
    bool isValid() const { return m_valid; }
    QString folder() const { return m_dir.path(); }
    // The PATH that finds this curl first.
    QByteArray path() const;
    bool wasStarted() const;
    QByteArray arguments() const; // one argument a line
    QByteArray commandLine() const;
    QList<qint64> processIds() const; // of every start so far, oldest first

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

} // namespace solvanta::test
