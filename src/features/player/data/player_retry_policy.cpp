#include "features/player/data/player_retry_policy.h"

#include <algorithm>
#include <array>

namespace solvanta {

namespace {

using namespace std::chrono_literals;

// Failures that another attempt cannot mend: the server refuses us, or the stream is unplayable.
const std::array<QLatin1StringView, 6> finalFailureMarkers{QLatin1StringView("401"),
                                                           QLatin1StringView("403"),
                                                           QLatin1StringView("unauthorized"),
                                                           QLatin1StringView("forbidden"),
                                                           QLatin1StringView("invalid credential"),
                                                           QLatin1StringView("unsupported codec")};

const std::array<std::chrono::milliseconds, 3> retryDelays{1000ms, 3000ms, 7000ms};

struct MessageRule {
    std::array<QLatin1StringView, 2> markers; // an empty marker never matches
    const char* message;
};

// The first rule whose marker occurs in the error decides the message.
const std::array<MessageRule, 6> messageRules{{
    {{QLatin1StringView("401"), {}}, "Zugriff verweigert"},
    {{QLatin1StringView("403"), {}}, "Zugriff verweigert"},
    {{QLatin1StringView("timeout"), {}}, "Zeitüberschreitung"},
    {{QLatin1StringView("404"), {}}, "Stream nicht gefunden"},
    {{QLatin1StringView("codec"), {}}, "Codec nicht unterstützt"},
    {{QLatin1StringView("network"), QLatin1StringView("socket")}, "Netzwerkfehler"},
}};

} // namespace

bool PlayerRetryPolicy::shouldRetry(const QString& error, int attempt) {
    if (attempt >= maxRetries) {
        return false;
    }
    const QString text = error.toLower();
    return std::none_of(finalFailureMarkers.begin(), finalFailureMarkers.end(),
                        [&](QLatin1StringView marker) { return text.contains(marker); });
}

std::chrono::milliseconds PlayerRetryPolicy::delayFor(int attempt) {
    const int index = std::clamp(attempt, 0, static_cast<int>(retryDelays.size()) - 1);
    return retryDelays[static_cast<std::size_t>(index)];
}

QString PlayerRetryPolicy::friendlyMessage(const QString& error) {
    const QString text = error.toLower();
    for (const MessageRule& rule : messageRules) {
        for (QLatin1StringView marker : rule.markers) {
            if (!marker.isEmpty() && text.contains(marker)) {
                return QString::fromUtf8(rule.message);
            }
        }
    }
    return QStringLiteral("Unbekannter Playerfehler");
}

} // namespace solvanta
