#pragma once

#include "features/player/data/mpv_player.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace solvanta {

struct StreamProbeLimits {
    std::chrono::milliseconds connect{6000};  // to open each connection
    std::chrono::milliseconds headers{10000}; // for the final response headers, redirects included
    int maxRedirects = 5;
};

// Follows the redirects of a stream address so that the player opens where the server sends it.
// Asks for the first two bytes with "range" and then `streamHttpHeaders` of the address (the same
// headers on every hop), never reads the body and drops the connection as soon as the headers are
// in. Returns the last redirect target, or the address unchanged when there was no redirect or
// anything failed (the response status is not checked).
QCoro::Task<QString> resolvedStreamUrl(QString address, StreamProbeLimits limits = {});

} // namespace solvanta
