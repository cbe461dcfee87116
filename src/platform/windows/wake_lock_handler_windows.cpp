#include "platform/wake_lock_handler.h"

#include "core/channels/method_channel.h"
#include "platform/channel_value_conversion.h"
#include "platform/windows/win32/wake_lock_channel.h"

#include <memory>

namespace solvanta::platform {

void installWakeLockHandler() {
    // Channel handlers run on the UI thread, the one thread whose execution state lasts the run.
    auto channel = std::make_shared<win32::WakeLockChannel>();
    channels::MethodChannelRegistry::setHandler(
        QStringLiteral("solvanta/wake_lock"),
        [channel](const QString& method, const QVariant& argument, channels::Responder respond) {
            respond(toMethodReply(channel->answer(method.toStdString(), toChannelValue(argument))));
        });
}

} // namespace solvanta::platform
