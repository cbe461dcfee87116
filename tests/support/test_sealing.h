#pragma once

#include "core/channels/method_channel.h"
#include "core/storage/protected_json_file.h"

#include <algorithm>

namespace solvanta::test {

// A stand-in for the platform sealing on "solvanta/data_protection": reversible, never plain, and
// bytes it did not seal fail with "data_protection_failed", as bytes sealed under another key do.
inline void installTestSealing() {
    channels::MethodChannelRegistry::setHandler(
        ProtectedJsonFile::channelName,
        [](const QString& method, const QVariant& arg, channels::Responder respond) {
            QByteArray bytes = arg.toByteArray();
            if (method == QLatin1String("protect")) {
                std::reverse(bytes.begin(), bytes.end());
                respond(channels::MethodReply::success(QByteArray("sealed:") + bytes));
            } else if (method == QLatin1String("unprotect") && bytes.startsWith("sealed:")) {
                bytes.remove(0, 7);
                std::reverse(bytes.begin(), bytes.end());
                respond(channels::MethodReply::success(bytes));
            } else if (method == QLatin1String("unprotect")) {
                respond(channels::MethodReply::error(QStringLiteral("data_protection_failed"),
                                                     QStringLiteral("Unable to unprotect data")));
            } else {
                respond(channels::MethodReply::notImplemented());
            }
        });
}

} // namespace solvanta::test
