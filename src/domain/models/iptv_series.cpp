/*
 * Adds up the episode list sizes of all seasons, giving 0 without seasons.
 */
#include "domain/models/iptv_series.h"

namespace solvanta {

int IptvSeries::totalEpisodeCount() const {
    int total = 0;
    for (const IptvSeason& season : m_seasons) {
        total += static_cast<int>(season.episodes.size());
    }
    return total;
}

} // namespace solvanta
