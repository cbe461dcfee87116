#include "platform/wake_lock_handler.h"

#include "core/channels/method_channel.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <memory>
#include <optional>

namespace solvanta::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

// The screen saver's inhibition for this process: at most one cookie; a release that comes while
// the inhibition is still being granted gives the cookie back as soon as it arrives.
struct Inhibition {
    std::optional<uint> cookie;
    bool requesting = false;
    bool wanted = false;

    void apply() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            return; // no session bus: the display blanks as it always did
        }
        if (wanted && !cookie && !requesting) {
            requesting = true;
            QDBusMessage call =
                QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Inhibit"));
            call << QStringLiteral("Solvanta") << QStringLiteral("Playing a video");
            auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
            QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [this, watcher] {
                watcher->deleteLater();
                requesting = false;
                QDBusPendingReply<uint> reply = *watcher;
                if (!reply.isError()) {
                    cookie = reply.value();
                }
                apply();
            });
        } else if (!wanted && cookie) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(service, path, service, QStringLiteral("UnInhibit"));
            call << *cookie;
            cookie.reset();
            bus.asyncCall(call, 3000);
        }
    }
};

} // namespace

void installWakeLockHandler() {
    // Lives for the process, like the handler that points at it.
    static Inhibition* inhibition = new Inhibition();
    channels::MethodChannelRegistry::setHandler(
        QStringLiteral("solvanta/wake_lock"),
        [](const QString& method, const QVariant& argument, channels::Responder respond) {
            using channels::MethodReply;
            if (method != QLatin1String("setKeepAwake")) {
                respond(MethodReply::notImplemented());
                return;
            }
            if (argument.typeId() != QMetaType::Bool) {
                respond(MethodReply::error(QStringLiteral("invalid_argument"),
                                           QStringLiteral("Expected a boolean")));
                return;
            }
            inhibition->wanted = argument.toBool();
            inhibition->apply();
            respond(MethodReply::success({}));
        });
}

} // namespace solvanta::platform
