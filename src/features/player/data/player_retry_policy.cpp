#include "features/player/data/player_retry_policy.h"

#include "core/text/lower_case.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace solvanta {

namespace {

using namespace std::chrono_literals;

// Failures that another attempt cannot mend: the server refuses us, the stream is unplayable, or
// the address is one the player never opens.
const std::array<QLatin1StringView, 7> finalFailureMarkers{QLatin1StringView("401"),
                                                           QLatin1StringView("403"),
                                                           QLatin1StringView("unauthorized"),
                                                           QLatin1StringView("forbidden"),
                                                           QLatin1StringView("invalid credential"),
                                                           QLatin1StringView("unsupported codec"),
                                                           QLatin1StringView("stream address refused")};

const std::array<std::chrono::milliseconds, 3> retryDelays{1000ms, 3000ms, 7000ms};

struct MessageRule {
    std::array<QLatin1StringView, 2> markers; // an empty marker never matches
    const char* message;
};

// The first rule whose marker occurs in the error decides the message.
const std::array<MessageRule, 7> messageRules{{
    {{QLatin1StringView("stream address refused"), {}}, "Stream-Adresse nicht erlaubt"},
    {{QLatin1StringView("401"), {}}, "Zugriff verweigert"},
    {{QLatin1StringView("403"), {}}, "Zugriff verweigert"},
    {{QLatin1StringView("timeout"), {}}, "Zeitüberschreitung"},
    {{QLatin1StringView("404"), {}}, "Stream nicht gefunden"},
    {{QLatin1StringView("codec"), {}}, "Codec nicht unterstützt"},
    {{QLatin1StringView("network"), QLatin1StringView("socket")}, "Netzwerkfehler"},
}};

// Addresses and paths in an error text: "scheme://..." anywhere, and a path that starts a word
// (a slash, two backslashes, or a drive letter with a colon and a slash). Their digits (a stream id 14031, a
// port 8403, a password) are no status code.
const QRegularExpression& addressPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        "[A-Za-z][A-Za-z0-9+.\\-]*://\\S*|(?:^|(?<=[\\s'\"(\\[<=]))(?:[/\\\\]|[A-Za-z]:[/\\\\])\\S*"));
    return pattern;
}

} // namespace

QString PlayerRetryPolicy::classifiedText(const QString& error) {
    QString text = error;
    text.replace(addressPattern(), QStringLiteral(" "));
    return solvanta::text::lowerCased(text);
}

bool PlayerRetryPolicy::shouldRetry(const QString& error, int attempt) {
    if (attempt >= maxRetries) {
        return false;
    }
    const QString text = classifiedText(error);
    return std::none_of(finalFailureMarkers.begin(), finalFailureMarkers.end(),
                        [&](QLatin1StringView marker) { return text.contains(marker); });
}

std::chrono::milliseconds PlayerRetryPolicy::delayFor(int attempt) {
    const int index = std::clamp(attempt, 0, static_cast<int>(retryDelays.size()) - 1);
    return retryDelays[static_cast<std::size_t>(index)];
}

QString PlayerRetryPolicy::friendlyMessage(const QString& error) {
    const QString text = classifiedText(error);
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
