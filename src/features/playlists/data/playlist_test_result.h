#pragma once

#include "core/date_time.h"
#include "core/json/json_value.h"
#include "domain/models/playlist.h"

#include <QString>

#include <optional>

namespace solvanta {

// What testing a playlist source found. The message is German and stored with the playlist as its
// status message.
struct PlaylistTestResult {
    bool success = false;
    QString message;
    int channelCount = 0; // total entries found; 0 on failure
    PlaylistContentCounts contentCounts;
    std::optional<DateTime> expiresAt; // expiry of an Xtream account, when the server reports one

    static PlaylistTestResult failure(QString message) { return {false, std::move(message), 0, {}, {}}; }

    bool operator==(const PlaylistTestResult&) const = default;

    // {"success", "message", "channelCount", "contentCounts": {"live", "movies", "series"},
    //  "expiresAt": ISO-8601 text or null}, in this order.
    json::Value toJson() const;
};

} // namespace solvanta
