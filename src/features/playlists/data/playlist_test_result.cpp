/*
 * Turns the outcome of a source test into a JSON object; a missing expiry is written as null, so
 * its key is there either way.
 */
#include "features/playlists/data/playlist_test_result.h"

namespace solvanta {

json::Value PlaylistTestResult::toJson() const {
    return json::Value::Object{
        {QStringLiteral("success"), success},
        {QStringLiteral("message"), message},
        {QStringLiteral("channelCount"), channelCount},
        {QStringLiteral("contentCounts"), contentCounts.toJson()},
        {QStringLiteral("expiresAt"), expiresAt ? json::Value(expiresAt->toIso8601()) : json::Value()},
    };
}

} // namespace solvanta
