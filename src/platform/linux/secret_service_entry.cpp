#include "platform/linux/secret_service_entry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QFuture>
#include <QMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotimer.h>
#include <qt6keychain/keychain.h>

#include <memory>
#include <optional>

namespace solvanta::platform {

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");

// Polls in short steps until `done` or the deadline: awaiting a signal that never comes would never
// resume. (QCoro's signal awaiter on QTimer::timeout would bind its private tag to a null reference.)
template <typename Done> QCoro::Task<bool> waitUntil(Done done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    while (!done() && !deadline.hasExpired()) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    }
    co_return done();
}

// Waits for a keychain job with our own deadline. On time-out the job is left alone (it deletes
// itself when it finally finishes): the Secret Service library still points at it.
QCoro::Task<bool> finishedInTime(QKeychain::Job* job, int timeoutMs) {
    auto finished = std::make_shared<bool>(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [finished](QKeychain::Job*) { *finished = true; });
    job->setAutoDelete(true);
    job->start();
    auto done = [finished] {
        return *finished;
    };
    co_return co_await waitUntil(done, timeoutMs);
}

// Questions put to the session bus directly, on a worker (QtDBus calls block), each within the limit.
// Nothing: no answer.
std::optional<bool> secretServiceRunning(int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    call << secretsName;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply.arguments().constFirst().toBool();
}

enum class Stored { Nothing, Open, Locked };

// What the service holds under these attributes (QtKeychain stores the entry's key as "user" and
// its service as "server"); a locked item counts first.
std::optional<Stored> storedItems(const QString& service, const QString& key, int timeoutMs) {
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        secretsName, QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    call << QVariant::fromValue(
        Attributes{{QStringLiteral("user"), key}, {QStringLiteral("server"), service}});
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        return std::nullopt;
    }
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    if (!locked.isEmpty()) {
        return Stored::Locked;
    }
    return unlocked.isEmpty() ? Stored::Nothing : Stored::Open;
}

template <typename Question>
auto askBus(Question question, int timeoutMs) -> QCoro::Task<decltype(question())> {
    QFuture<decltype(question())> answer = QtConcurrent::run(std::move(question));
    auto done = [answer] {
        return answer.isFinished();
    };
    // The bus limit applies to the call; connecting to the bus is given the same again.
    const bool answered = co_await waitUntil(done, 2 * timeoutMs);
    if (!answered) {
        co_return std::nullopt;
    }
    co_return answer.result();
}

} // namespace

SecretServiceEntry::SecretServiceEntry(QString service, QString key, int timeoutMs)
    : m_service(std::move(service))
    , m_key(std::move(key))
    , m_timeoutMs(timeoutMs) {
}

QCoro::Task<SecretServiceEntry::ReadResult> SecretServiceEntry::read() const {
    const QString service = m_service;
    const QString key = m_key;
    const int timeoutMs = m_timeoutMs;
    ReadResult result;
    // A second try only when an open entry appeared while the first looked (another program stored it).
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        job->setInsecureFallback(false);
        // Results are copied out inside the finished handler, before the job deletes itself.
        auto outcome =
            std::make_shared<std::pair<QKeychain::Error, QByteArray>>(QKeychain::OtherError, QByteArray());
        QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* finished) {
            outcome->first = finished->error();
            outcome->second = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
        });
        result = ReadResult();
        const bool finished = co_await finishedInTime(job, timeoutMs);
        if (!finished) {
            co_return result;
        }
        switch (outcome->first) {
        case QKeychain::NoError:
            result.status = ReadStatus::Found;
            result.value = outcome->second;
            co_return result;
        case QKeychain::EntryNotFound: {
            // libsecret reports an entry in a locked collection as missing; only the service
            // itself can tell that nothing is stored at all.
            auto question = [service, key, timeoutMs] {
                return storedItems(service, key, timeoutMs);
            };
            const std::optional<Stored> stored = co_await askBus(std::move(question), timeoutMs);
            if (stored == Stored::Open) {
                continue;
            }
            result.status = stored == Stored::Nothing ? ReadStatus::NotFound : ReadStatus::Failed;
            co_return result;
        }
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            result.status = ReadStatus::NoService;
            co_return result;
        case QKeychain::OtherError: {
            // No bus, or no service behind the name (none installed, or it could not start), is
            // the absence of a keyring; an error of a running service is a failed lookup.
            auto question = [timeoutMs] {
                return secretServiceRunning(timeoutMs);
            };
            const std::optional<bool> running = co_await askBus(std::move(question), timeoutMs);
            result.status = running == false ? ReadStatus::NoService : ReadStatus::Failed;
            co_return result;
        }
        default:
            co_return result; // refused or locked
        }
    }
    co_return result;
}

QCoro::Task<bool> SecretServiceEntry::write(QByteArray value) const {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setInsecureFallback(false);
    job->setBinaryData(value);
    auto error = std::make_shared<QKeychain::Error>(QKeychain::OtherError);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [error](QKeychain::Job* finished) { *error = finished->error(); });
    const bool finished = co_await finishedInTime(job, m_timeoutMs);
    const bool stored = finished && *error == QKeychain::NoError;
    co_return stored;
}

} // namespace solvanta::platform
