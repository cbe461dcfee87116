#include "platform/data_protection_handler.h"

#include "core/channels/method_channel.h"

namespace solvanta::platform {

// Placeholder until the sealing layer lands: answers nothing but "not implemented".
void installDataProtectionHandler() {
    channels::MethodChannelRegistry::setHandler(
        QStringLiteral("solvanta/data_protection"),
        [](const QString&, const QVariant&, channels::Responder respond) {
            respond(channels::MethodReply::notImplemented());
        });
}

} // namespace solvanta::platform
