#pragma once

#include "core/json/json_value.h"

#include <qcoro/qcorotask.h>

namespace solvanta {

// What a backup holds: the stored playlists and preferences as they are on disk once every change
// made so far has been written.
class BackupPayload {
public:
    // Waits for the write queue to run empty (so a preference changed a moment ago is included),
    // then reads both stores: {"version": 1, "playlists": [...], "preferences": {...}}. Read errors
    // reach the caller.
    static QCoro::Task<json::Value> current();
};

} // namespace solvanta
