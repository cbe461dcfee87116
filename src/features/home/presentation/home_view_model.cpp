/*
 * Keeps the home page's rows in step with the catalog, playback data, preferences, playlists,
 * search text and language. A change of source data marks the ranking stale and schedules a
 * computation; a new search text only schedules one. computeNow() starts compute(), which ranks
 * and picks on a worker and publishes the result if no newer request has come since.
 * rebuildCards() turns the published picks and ranking into maps for the view, and the open and
 * play methods take an index into those same lists.
 */
#include "features/home/presentation/home_view_model.h"

#include "app/app_strings_scope.h"
#include "core/follow_controller.h"
#include "core/navigation/navigator.h"
#include "core/navigation/uri_component.h"
#include "core/worker.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/player/presentation/playback_data_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace solvanta {

namespace {

const QString kLiveRoute = QStringLiteral("/live");

// Three seasons with 24 episodes read as the series label, "3" with its unit and "24" with its
// unit, joined by " · ".
QString seasonsAndEpisodes(const AppStrings& s, const IptvSeries& series) {
    return s.series() + QStringLiteral(" · ") + QString::number(series.seasons().size()) + u' ' +
           s.text(u"seasonsUnit") + QStringLiteral(" · ") + QString::number(series.totalEpisodeCount()) +
           u' ' + s.text(u"episodesUnit");
}

} // namespace

HomeViewModel::HomeViewModel(QObject* parent)
    : CatalogPageModel(parent) {
    // The cards hold finished text, so a new language rebuilds them from the stored picks and
    // ranking; nothing has to be ranked again.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this, [this] {
        rebuildCards();
        emit headerChanged();
        emit stripsChanged();
    });
    schedule();
}

HomeViewModel::~HomeViewModel() {
    // The whole ranking holds a reference to every entry of the catalog: freed on a worker.
    if (m_ranking) {
        releaseOnWorker(std::exchange(m_ranking, nullptr));
    }
}

void HomeViewModel::setPlaybackData(PlaybackDataController* playbackData) {
    if (followController(m_playbackData, playbackData, this, &HomeViewModel::sourcesChanged)) {
        emit inputsChanged();
        sourcesChanged();
    }
}

// A replaced controller reads both lists afresh and recomputes without comparing, unlike
// onPreferencesChanged(), which first checks whether they differ.
void HomeViewModel::onPreferencesReplaced() {
    AppPreferencesController* const current = preferences();
    m_favoriteIds = current ? current->favoriteIds() : QStringList();
    m_historyIds = current ? current->historyIds() : QStringList();
    sourcesChanged();
}

void HomeViewModel::setSearchText(const QString& text) {
    if (text == m_searchText) {
        return;
    }
    m_searchText = text;
    emit searchTextChanged();
    schedule();
}

void HomeViewModel::onCatalogChanged() {
    const CatalogController* const current = catalog();
    // The lists are told apart by data address and length, which avoids comparing a whole catalog
    // element by element. The stored addresses serve only this comparison and must not be
    // dereferenced, since the lists behind them may be gone.
    const QList<IptvEntry>* entries = current ? &current->state().entries : nullptr;
    const QList<IptvSeries>* series = current ? &current->groupedSeries() : nullptr;
    const void* entriesData = entries ? entries->constData() : nullptr;
    const qsizetype entriesSize = entries ? entries->size() : 0;
    const void* seriesData = series ? series->constData() : nullptr;
    const qsizetype seriesSize = series ? series->size() : 0;
    // Progress counts and loading flags change the catalog state too; the rows read only the lists.
    if (entriesData == m_entriesData && entriesSize == m_entriesSize && seriesData == m_seriesData &&
        seriesSize == m_seriesSize) {
        return;
    }
    m_entriesData = entriesData;
    m_entriesSize = entriesSize;
    m_seriesData = seriesData;
    m_seriesSize = seriesSize;
    sourcesChanged();
}

void HomeViewModel::onPreferencesChanged() {
    const AppPreferencesController* const current = preferences();
    const QStringList favorites = current ? current->favoriteIds() : QStringList();
    const QStringList history = current ? current->historyIds() : QStringList();
    // Other preferences change through the same path; without this check each of them would
    // trigger a full ranking.
    if (favorites == m_favoriteIds && history == m_historyIds) {
        return;
    }
    m_favoriteIds = favorites;
    m_historyIds = history;
    sourcesChanged();
}

void HomeViewModel::sourcesChanged() {
    // The flag stays set until a result is published. If a search change discards a ranking under
    // way, the next computation therefore still ranks anew instead of reusing the old one.
    m_rankingStale = true;
    schedule();
}

void HomeViewModel::onPlaylistsChanged() {
    const Playlist* active = nullptr;
    if (playlists()) {
        // The first enabled playlist in the controller's order is the one shown; with none, the
        // name and the expiry are cleared.
        for (const Playlist& p : playlists()->state()) {
            if (p.enabled()) {
                active = &p;
                break;
            }
        }
    }
    m_hasPlaylist = active != nullptr;
    m_playlistName = active ? active->name() : QString();
    m_expiresAt = active ? active->expiresAt() : std::nullopt;
    // Judged against the clock at this moment and then kept. A playlist without an expiry date
    // does not count as expired.
    m_expired = m_expiresAt && *m_expiresAt < DateTime::now();
    emit headerChanged();
}

QString HomeViewModel::playlistLabel() const {
    return AppStringsScope::instance().strings().currentPlaylist() + QStringLiteral(": ");
}

QString HomeViewModel::expiryLine() const {
    const AppStrings s = AppStringsScope::instance().strings();
    return s.expiredOn() + QStringLiteral(": ") +
           (m_expiresAt ? home::formatDate(*m_expiresAt) : s.unknown());
}

void HomeViewModel::schedule() {
    // A change makes any computation under way stale at once.
    ++m_generation;
    // Changes made before the event loop runs again share the one queued call, so setting several
    // inputs in a row leads to a single computation.
    if (m_scheduled) {
        return;
    }
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &HomeViewModel::computeNow, Qt::QueuedConnection);
}

void HomeViewModel::computeNow() {
    // Cleared before the computation starts, so a change arriving while the worker is busy can
    // queue the next one.
    m_scheduled = false;
    // Each start takes a number of its own, which compute() checks after the wait. A ranking that
    // is present and not stale is reused, so typing in the search costs only a new pick.
    compute(++m_generation, m_ranking && !m_rankingStale);
}

QCoro::Task<void> HomeViewModel::compute(quint64 generation, bool reuseRanking) {
    // The object may be destroyed while the worker runs. After the co_await the members are
    // reached only through this pointer, once it has been checked.
    QPointer<HomeViewModel> self(this);
    std::shared_ptr<const home::HomeRanking> ranking = reuseRanking ? m_ranking : nullptr;
    home::HomeSources sources;
    if (!ranking) {
        // The inputs are read here, before the wait, so the worker never touches the controllers.
        // Qt's containers share their data implicitly, which makes these copies cheap until one
        // side is modified.
        if (const CatalogController* const current = catalog()) {
            sources.entries = current->state().entries;
            sources.series = current->groupedSeries();
        }
        if (m_playbackData) {
            sources.progress = m_playbackData->state().progress;
            sources.channelUsage = m_playbackData->state().channelUsage;
        }
        sources.favoriteIds = m_favoriteIds;
        sources.historyIds = m_historyIds;
        sources.now = DateTime::now();
    }
    // The job owns what it uses, including the search text as it was at the start; a later edit
    // raises the generation and gets a job of its own.
    auto work = [ranking = std::move(ranking), sources = std::move(sources),
                 search = m_searchText]() mutable {
        if (!ranking) {
            ranking = std::make_shared<const home::HomeRanking>(home::rank(sources));
            // The copies go here, on the worker, not on the UI thread.
            sources = {};
        }
        home::HomePicks picks = home::pick(*ranking, search);
        return std::make_pair(std::move(ranking), std::move(picks));
    };
    std::pair<std::shared_ptr<const home::HomeRanking>, home::HomePicks> result;
    try {
        result = co_await runOnWorker(std::move(work));
    } catch (...) {
        // Nothing to show from a failed computation; the rows keep what they showed.
        co_return;
    }
    // A newer request or a destroyed object makes this result worthless. Publishing it anyway
    // could put rows for an older search over newer ones.
    if (!self || generation != self->m_generation) {
        // A count of 1 means this result is the last owner, so letting it go here would free the
        // whole ranking on this thread. A reused ranking is still held elsewhere and merely loses
        // one reference.
        if (result.first && result.first.use_count() == 1) {
            releaseOnWorker(std::move(result.first));
        }
        co_return;
    }
    // A replaced ranking goes to a worker to be freed. After a mere search change both pointers
    // are the same and it has to stay.
    if (self->m_ranking && self->m_ranking != result.first) {
        releaseOnWorker(std::exchange(self->m_ranking, nullptr));
    }
    self->m_ranking = std::move(result.first);
    // Correct at this point because a source change during the wait would have raised the
    // generation and ended the coroutine above.
    self->m_rankingStale = false;
    self->m_picks = std::move(result.second);
    // These describe the ranking before the search filter, which lets the messages tell an empty
    // playlist from a search without matches.
    self->m_anyMovies = !self->m_ranking->movies.isEmpty();
    self->m_anySeries = !self->m_ranking->series.isEmpty();
    self->m_anyLive = !self->m_ranking->live.isEmpty();
    ++self->m_publishedCount;
    self->rebuildCards();
    emit self->stripsChanged();
}

// Card order must follow m_picks and m_ranking exactly: openMovie(), openSeries(), openLive() and
// continueAt() use a card's index directly in those lists. Skipping or reordering a card here
// would open the wrong title.
void HomeViewModel::rebuildCards() {
    const AppStrings s = AppStringsScope::instance().strings();
    m_movieCards.clear();
    for (const home::ScoredMovie& m : std::as_const(m_picks.movies)) {
        m_movieCards << QVariantMap{
            {QStringLiteral("title"), m.entry.name()},
            {QStringLiteral("subtitle"), s.text(u"Film") + QStringLiteral(" · ") + m.entry.group()},
            {QStringLiteral("artworkUrl"), m.entry.logoUrl()},
            {QStringLiteral("seed"), m.entry.id()},
        };
    }
    m_seriesCards.clear();
    for (const home::ScoredSeries& r : std::as_const(m_picks.series)) {
        m_seriesCards << QVariantMap{
            {QStringLiteral("title"), r.series.title()},
            {QStringLiteral("subtitle"), seasonsAndEpisodes(s, r.series)},
            {QStringLiteral("artworkUrl"), r.series.posterUrl()},
            {QStringLiteral("seed"), r.series.key()},
        };
    }
    m_liveCards.clear();
    // Before the first published result there is no ranking, and the live and continue rows stay
    // empty.
    if (m_ranking) {
        for (const home::LiveHighlight& l : m_ranking->live) {
            m_liveCards << QVariantMap{
                {QStringLiteral("title"), l.entry.name()},
                {QStringLiteral("liveLabel"), s.text(u"LIVE")},
                {QStringLiteral("usage"),
                 l.usage ? QString::number(l.usage->playCount) + QStringLiteral("× gestartet")
                         : l.entry.group()},
                {QStringLiteral("artworkUrl"), l.entry.logoUrl()},
                {QStringLiteral("seed"), l.entry.id()},
            };
        }
    }
    m_continueCards.clear();
    if (m_ranking) {
        for (const PlaybackProgress& p : m_ranking->continueWatching) {
            QString episodeLine;
            if (p.mediaType == PlaybackMediaType::Episode) {
                // A missing season or episode number appears as "?", so season 2 without an
                // episode number passes "2" and "?".
                const auto number = [](std::optional<int> n) {
                    return n ? QString::number(*n) : QStringLiteral("?");
                };
                episodeLine =
                    s.text(u"seasonEpisode", {{QStringLiteral("season"), number(p.seasonNumber)},
                                              {QStringLiteral("episode"), number(p.episodeNumber)}});
            }
            m_continueCards << QVariantMap{
                {QStringLiteral("title"), p.title},
                {QStringLiteral("episodeLine"), episodeLine},
                {QStringLiteral("progress"), p.progress()},
                {QStringLiteral("remaining"),
                 QString::number(home::remainingMinutes(p)) + QStringLiteral(" Min. verbleibend")},
            };
        }
    }
}

bool HomeViewModel::noRecommendations() const {
    // Looks at the ranking and not at the picks, so a search that matches nothing does not count
    // as having no recommendations.
    return m_ranking && !m_anyMovies && !m_anySeries;
}

QString HomeViewModel::moviesMessage() const {
    // Silent until the first result, so the page does not claim an empty playlist while it is
    // still computing.
    if (!m_picks.movies.isEmpty() || !m_ranking) {
        return {};
    }
    const AppStrings s = AppStringsScope::instance().strings();
    return m_anyMovies ? s.noMatchingMovies() : s.noMoviesInPlaylist();
}

QString HomeViewModel::seriesMessage() const {
    if (!m_picks.series.isEmpty() || !m_ranking) {
        return {};
    }
    const AppStrings s = AppStringsScope::instance().strings();
    return m_anySeries ? s.noMatchingSeries() : s.noSeriesInPlaylist();
}

QString HomeViewModel::liveMessage() const {
    // The live row ignores the search, so there is no separate message for a search without
    // matches.
    return m_ranking && !m_anyLive ? AppStringsScope::instance().strings().noLiveChannels() : QString();
}

QString HomeViewModel::continueMessage() const {
    return m_ranking && m_ranking->continueWatching.isEmpty()
               ? AppStringsScope::instance().strings().noUnfinished()
               : QString();
}

void HomeViewModel::play(const IptvEntry& entry) {
    Navigator* const navigator = this->navigator();
    if (!navigator || !player()) {
        return;
    }
    const IptvEntry chosen = entry; // adding to the history may start a new computation
    // The history is updated only after the checks above, so a call that cannot open the player
    // leaves no trace in it.
    if (AppPreferencesController* const current = preferences()) {
        current->addHistory(chosen.id());
    }
    openPlayer(*navigator, *player(), chosen, PlaybackOrigin::of(PlaybackOriginType::Home), {}, -1,
               std::nullopt, std::nullopt, std::chrono::microseconds::zero(), sourceTypeOf(chosen.id()));
}

void HomeViewModel::openMovie(int index) {
    if (index >= 0 && index < m_picks.movies.size()) {
        play(m_picks.movies.at(index).entry);
    }
}

void HomeViewModel::openSeries(int index) {
    Navigator* const navigator = this->navigator();
    if (!navigator || index < 0 || index >= m_picks.series.size()) {
        return;
    }
    // The route carries the series key, not the index, so it does not depend on the order of the
    // current picks.
    navigator->push(QStringLiteral("/series/") + uriComponent(m_picks.series.at(index).series.key()));
}

void HomeViewModel::openLive(int index) {
    if (m_ranking && index >= 0 && index < m_ranking->live.size()) {
        play(m_ranking->live.at(index).entry);
    }
}

void HomeViewModel::showAllLive() {
    if (Navigator* const navigator = this->navigator()) {
        navigator->go(kLiveRoute);
    }
}

void HomeViewModel::continueAt(int index) {
    Navigator* const navigator = this->navigator();
    if (!navigator || !player() || !m_ranking || index < 0 || index >= m_ranking->continueWatching.size() ||
        !catalog()) {
        return;
    }
    // Copied, like the entry below, so the arguments of openPlayer() do not refer into the ranking
    // or the catalog, either of which may be replaced.
    const PlaybackProgress progress = m_ranking->continueWatching.at(index);
    // The catalog of now, not of the last computation: the title may have gone meanwhile.
    const QList<IptvEntry>& entries = catalog()->state().entries;
    const auto it = std::find_if(entries.cbegin(), entries.cend(),
                                 [&](const IptvEntry& e) { return e.id() == progress.mediaId; });
    if (it == entries.cend()) {
        return;
    }
    const IptvEntry entry = *it;
    // Unlike play(), this hands over the stored season, episode and position.
    openPlayer(*navigator, *player(), entry, PlaybackOrigin::of(PlaybackOriginType::ContinueWatching), {}, -1,
               progress.seasonNumber, progress.episodeNumber, progress.position, sourceTypeOf(entry.id()));
}

qreal HomeViewModel::scrollTarget(qreal offset, qreal delta, qreal maxOffset) {
    // With an offset of 100, a delta of 300 and a maximum of 350 the target is 350. A negative
    // maximum counts as 0, because std::clamp requires its lower bound not to exceed the upper
    // one.
    return std::clamp(offset + delta, qreal(0), std::max(qreal(0), maxOffset));
}

} // namespace solvanta
