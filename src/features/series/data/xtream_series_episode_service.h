#pragma once

#include "domain/models/iptv_series.h"
#include "features/sources/xtream_http_client.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace solvanta {

// Fetches the seasons and episodes of one series from the Xtream server of the active playlist
// ("get_series_info") when its detail page opens. Every episode becomes a catalog entry of its own
// that carries the stream address and its alternatives; nothing is stored.
//
// Holds no shared state: several pages may load at once.
class XtreamSeriesEpisodeService {
public:
    XtreamSeriesEpisodeService() = default;
    explicit XtreamSeriesEpisodeService(XtreamHttpClient client)
        : m_client(client) {}

    // The seasons ascending by number, each with at least one episode, episodes ascending by
    // episode number. A series that already has seasons gets them back unchanged and a series
    // without an id, or no active Xtream account, gives an empty list; neither sends a request.
    // A failed download or an answer that is no JSON ends the task with that error.
    QCoro::Task<QList<IptvSeason>> loadSeasons(IptvSeries series) const;

private:
    XtreamHttpClient m_client;
};

} // namespace solvanta
