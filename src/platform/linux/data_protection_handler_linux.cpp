/*
 * Answers "protect" and "unprotect" by sealing or opening a byte array under the key from a
 * MasterKeyStore. A call is checked first, then waits for the key, then does its cryptography on a
 * worker, and sends its reply at the end. The calls share one HandlerState, whose stored future
 * lets them wait for the same key lookup; a successful one stays there and serves later calls.
 */
#include "platform/data_protection_handler.h"

#include "core/channels/method_channel.h"
#include "core/worker.h"
#include "platform/linux/sealed_box.h"

#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>

namespace solvanta::platform {

namespace {

const QString channelName = QStringLiteral("solvanta/data_protection");
constexpr qint64 maxPayloadSize = 4294967295LL;

struct KeyOutcome {
    QByteArray key;
    bool ok = false;
};

struct HandlerState {
    explicit HandlerState(MasterKeyStore::Options options)
        : store(std::move(options)) {}
    MasterKeyStore store;
    // One key lookup at a time: two first calls must not each make and store a different key.
    QFuture<KeyOutcome> lookup;
    // Counts the lookups started, so a waiter can tell whether the stored future is still the one
    // it waited for.
    int lookupGeneration = 0;
};

QCoro::Task<void> runLookup(std::shared_ptr<HandlerState> state,
                            std::shared_ptr<QPromise<KeyOutcome>> promise) {
    KeyOutcome outcome;
    try {
        outcome.key = co_await state->store.key();
        outcome.ok = true;
    } catch (...) {
        // Failure travels as a result instead of an exception, so each waiter gets an outcome to
        // look at.
        outcome.ok = false;
    }
    promise->addResult(outcome);
    promise->finish();
}

QCoro::Task<KeyOutcome> obtainKey(std::shared_ptr<HandlerState> state) {
    if (!state->lookup.isValid()) {
        auto promise = std::make_shared<QPromise<KeyOutcome>>();
        promise->start();
        // Stored before runLookup starts, because that coroutine runs at once up to its first
        // suspension.
        state->lookup = promise->future();
        ++state->lookupGeneration;
        runLookup(state, promise);
    }
    const int generation = state->lookupGeneration;
    // A copy of its own, since state->lookup may be cleared or replaced while this call is
    // suspended.
    QFuture<KeyOutcome> lookup = state->lookup;
    KeyOutcome outcome = co_await lookup;
    // Say A and B wait on lookup 1 and it fails: A clears it, and C starts lookup 2 before B
    // resumes. B then sees 1 against 2 and leaves C's lookup alone.
    if (!outcome.ok && generation == state->lookupGeneration) {
        // Let a later call try again (the keyring may answer by then).
        state->lookup = QFuture<KeyOutcome>();
    }
    co_return outcome;
}

channels::MethodReply failed() {
    return channels::MethodReply::error(QStringLiteral("data_protection_failed"),
                                        QStringLiteral("Windows account data protection failed"));
}

// The parameters are taken by value because the caller does not wait, and they must outlive each
// suspension.
QCoro::Task<void> handle(std::shared_ptr<HandlerState> state, QString method, QVariant argument,
                         channels::Responder respond) {
    try {
        const bool protect = method == QLatin1String("protect");
        if (!protect && method != QLatin1String("unprotect")) {
            respond(channels::MethodReply::notImplemented());
            co_return;
        }
        if (argument.typeId() != QMetaType::QByteArray || argument.toByteArray().isEmpty() ||
            argument.toByteArray().size() > maxPayloadSize) {
            respond(channels::MethodReply::error(QStringLiteral("invalid_data"),
                                                 QStringLiteral("Invalid data protection payload")));
            co_return;
        }
        const KeyOutcome key = co_await obtainKey(state);
        if (!key.ok || key.key.size() != MasterKeyStore::keySize) {
            respond(failed());
            co_return;
        }
        const QByteArray input = argument.toByteArray();
        // The lambda owns copies of key and input, so the worker shares no data with this
        // coroutine's locals.
        auto work = [protect, key = key.key, input]() {
            return protect ? std::optional<QByteArray>(SealedBox::seal(key, input))
                           : SealedBox::open(key, input);
        };
        const std::optional<QByteArray> output = co_await runOnWorker(std::move(work));
        respond(output ? channels::MethodReply::success(*output) : failed());
    } catch (...) {
        respond(failed());
    }
}

} // namespace

void installDataProtectionHandler(MasterKeyStore::Options options) {
    auto state = std::make_shared<HandlerState>(std::move(options));
    // The registered lambda holds the state, and so the cached key, for as long as it stays
    // installed.
    channels::MethodChannelRegistry::setHandler(
        channelName, [state](const QString& method, const QVariant& argument, channels::Responder respond) {
            handle(state, method, argument, std::move(respond));
        });
}

void installDataProtectionHandler() {
    installDataProtectionHandler(MasterKeyStore::Options{});
}

} // namespace solvanta::platform
