#pragma once

#include <QString>

#include <chrono>

namespace solvanta {

// Decides, from a stream failure's text alone, whether another attempt makes sense, how long to
// wait before it and which short German message to show. Holds no state. The rules read the text
// without the addresses it names.
class PlayerRetryPolicy {
public:
    // Attempts beyond this many retries for one address list are never made.
    static constexpr int maxRetries = 3;

    // `attempt` is the number of retries already made for the current address list (0 for the
    // first failure).
    static bool shouldRetry(const QString& error, int attempt);
    static std::chrono::milliseconds delayFor(int attempt);
    static QString friendlyMessage(const QString& error);

    // The text the rules read: the error in lower case with every address and path taken out, so
    // that digits of an address never pass for a status code.
    static QString classifiedText(const QString& error);
};

} // namespace solvanta
