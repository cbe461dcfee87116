#include "core/channels/method_channel.h"

#include "core/app_error.h"

#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QPromise>
#include <QThread>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <memory>
#include <vector>

namespace solvanta::channels {

namespace {

QMutex& handlersMutex() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, MethodHandler>& handlers() {
    static QHash<QString, MethodHandler> table;
    return table;
}

} // namespace

struct Responder::State : std::enable_shared_from_this<Responder::State> {
    // Held by pointer so that a call still in flight when the application shuts down can be left
    // alone: finishing it then would post an event while Qt holds the event lists (a hang at exit).
    std::unique_ptr<QPromise<MethodReply>> promise = std::make_unique<QPromise<MethodReply>>();
    QPointer<QObject> context; // lives on the caller's thread; replies are delivered there
    std::atomic_bool answered = false;

    void deliver(MethodReply reply) {
        if (answered.exchange(true)) {
            return;
        }
        // Always deliver through the event loop, so the caller never resumes inside the handler.
        QObject* target = context ? context.data() : QCoreApplication::instance();
        QMetaObject::invokeMethod(
            target,
            [self = shared_from_this(), reply = std::move(reply)]() mutable {
                self->promise->addResult(std::move(reply));
                self->promise->finish();
            },
            Qt::QueuedConnection);
    }

    ~State() {
        if (QCoreApplication::closingDown() || !QCoreApplication::instance()) {
            // Kept reachable on purpose: the process is ending and nobody waits any more.
            static auto* abandoned = new std::vector<QPromise<MethodReply>*>();
            abandoned->push_back(promise.release());
            return;
        }
        if (!answered.load() || !promise->future().isFinished()) {
            // Nobody answered, or the answer was dropped undelivered: the promise must still
            // finish or the caller waits forever.
            promise->addResult(MethodReply::notImplemented());
            promise->finish();
        }
    }
};

void Responder::operator()(MethodReply reply) const {
    if (m_state) {
        m_state->deliver(std::move(reply));
    }
}

void MethodChannelRegistry::setHandler(const QString& channel, MethodHandler handler) {
    QMutexLocker lock(&handlersMutex());
    handlers().insert(channel, std::move(handler));
}

void MethodChannelRegistry::removeHandler(const QString& channel) {
    QMutexLocker lock(&handlersMutex());
    handlers().remove(channel);
}

QCoro::Task<MethodReply> MethodChannelRegistry::call(QString channel, QString method, QVariant argument) {
    MethodHandler handler;
    {
        QMutexLocker lock(&handlersMutex());
        handler = handlers().value(channel);
    }
    // Only responders and queued deliveries own the state, so a handler that drops its responder
    // unanswered finishes the call instead of leaving it waiting.
    auto state = std::make_shared<Responder::State>();
    state->context = QCoreApplication::instance();
    state->promise->start();
    QFuture<MethodReply> future = state->promise->future();
    Responder responder;
    responder.m_state = state;
    if (!handler) {
        responder(MethodReply::notImplemented());
    } else {
        // Handlers run on the next turn of the event loop, never inside the caller's frame.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [handler = std::move(handler), method, argument, responder]() {
                               handler(method, argument, responder);
                           });
    }
    responder = Responder();
    state.reset();
    const MethodReply reply = co_await future;
    co_return reply;
}

QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant argument) {
    const MethodReply reply =
        co_await MethodChannelRegistry::call(std::move(channel), std::move(method), std::move(argument));
    switch (reply.kind) {
    case MethodReply::Kind::Success:
        co_return reply.value;
    case MethodReply::Kind::Error:
        throw AppError::platform(reply.errorCode, reply.errorMessage);
    case MethodReply::Kind::NotImplemented:
        break;
    }
    throw AppError::platform(QStringLiteral("not_implemented"), QStringLiteral("Method not implemented"));
}

} // namespace solvanta::channels
