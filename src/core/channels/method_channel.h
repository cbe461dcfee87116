#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace solvanta::channels {

// The answer to one call: a value, an error (code and message, no details) or "not implemented".
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodReply success(QVariant value) { return {Kind::Success, std::move(value), {}, {}}; }
    static MethodReply error(QString code, QString message) {
        return {Kind::Error, {}, std::move(code), std::move(message)};
    }
    static MethodReply notImplemented() { return {}; }
};

// Handed to a handler; answering twice is ignored, never answering answers "not implemented" when
// the last copy goes away. May be called from any thread: the reply is delivered on the UI thread.
class Responder {
public:
    void operator()(MethodReply reply) const;

private:
    friend class MethodChannelRegistry;
    struct State;
    std::shared_ptr<State> m_state;
};

using MethodHandler = std::function<void(const QString& method, const QVariant& argument, Responder respond)>;

// The process-wide table of named channels. The host installs handlers; the application module
// calls them by name and never sees who answers.
class MethodChannelRegistry {
public:
    static void setHandler(const QString& channel, MethodHandler handler);
    static void removeHandler(const QString& channel);
    // Every call is answered exactly once, asynchronously, on the calling (UI) thread. A channel
    // without a handler answers "not implemented".
    static QCoro::Task<MethodReply> call(QString channel, QString method, QVariant argument);
};

// Convenience for callers: the reply value, or AppError (platform kind) carrying the error's code
// and message; "not implemented" becomes code "not_implemented".
QCoro::Task<QVariant> invokeMethod(QString channel, QString method, QVariant argument);

} // namespace solvanta::channels
