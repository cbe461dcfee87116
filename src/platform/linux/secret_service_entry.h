#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace solvanta::platform {

// One binary entry in the desktop Secret Service, reached through QtKeychain. Every call ends within
// its deadline (a service that holds the bus name and never answers would otherwise hold a job for
// close to a minute), and its outcome tells an answer apart from a failure to get one: only "no such
// entry" and "no Secret Service at all" allow a caller to make something new.
class SecretServiceEntry {
public:
    enum class ReadStatus {
        Found,     // value holds the entry
        NotFound,  // the service answered and holds no such entry, neither open nor locked
        NoService, // no session bus, or nobody owns the Secret Service's name and none could start
        Failed     // timed out, refused, locked, or an error of a running service: ask again later
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::Failed;
        QByteArray value;
    };
    SecretServiceEntry(QString service, QString key, int timeoutMs);

    QCoro::Task<ReadResult> read() const;
    // Whether the service stored the value within the deadline (a write that is still running may
    // store it later).
    QCoro::Task<bool> write(QByteArray value) const;

private:
    QString m_service;
    QString m_key;
    int m_timeoutMs;
};

} // namespace solvanta::platform
