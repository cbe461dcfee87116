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

struct ProbedStream {
    QString address; // where to open: the last redirect target, or the address unchanged
    int status = 0;  // the HTTP status of the last answer, 0 when none came
};

// Follows the redirects of a stream address so that the player opens where the server sends it.
// Asks for the first two bytes with "range" and then `streamHttpHeaders` of the address (the same
// headers on every hop), never reads the body and drops the connection as soon as the headers are
// in. The address is the last redirect target, or the address unchanged when there was no redirect
// or anything failed; the status does not change it.
QCoro::Task<ProbedStream> probeStream(QString address, StreamProbeLimits limits = {});
QCoro::Task<QString> resolvedStreamUrl(QString address, StreamProbeLimits limits = {});

// The player's error text for an open whose probe saw `status`. libmpv reports a 401 without its
// status when the server names no authentication scheme ("Failed to open ..."), so a refusal the
// probe saw (401 or 403) is put in front of a text that names no HTTP status of its own; any
// other text comes back unchanged.
QString withProbedRefusal(const QString& error, int status);

} // namespace solvanta
