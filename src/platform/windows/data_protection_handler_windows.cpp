#include "platform/data_protection_handler.h"

#include "core/channels/method_channel.h"
#include "core/worker.h"
#include "platform/channel_value_conversion.h"
#include "platform/windows/win32/dpapi_channel.h"

#include <string>

namespace solvanta::platform {

namespace {

const QString channelName = QStringLiteral("solvanta/data_protection");

// A sealed catalog cache runs to many megabytes: the system's sealing works on a worker, on its
// own copy of the bytes, and the UI thread goes on meanwhile.
QCoro::Task<void> answer(QString method, QVariant argument, channels::Responder respond) {
    try {
        auto work = [method = method.toStdString(), argument = toChannelValue(argument)]() {
            return win32::answerDataProtection(method, argument);
        };
        const ChannelReply reply = co_await runOnWorker(std::move(work));
        respond(toMethodReply(reply));
    } catch (...) {
        respond(channels::MethodReply::error(QStringLiteral("data_protection_failed"),
                                             QStringLiteral("Windows account data protection failed")));
    }
}

} // namespace

void installDataProtectionHandler() {
    channels::MethodChannelRegistry::setHandler(
        channelName, [](const QString& method, const QVariant& argument, channels::Responder respond) {
            answer(method, argument, std::move(respond));
        });
}

} // namespace solvanta::platform
