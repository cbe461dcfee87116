/*
 * Resolves a series id to a catalog series, a demonstration series or nothing, and derives the
 * page's texts and lists from that on each read. refresh() swaps the two kinds of series so that
 * at most one is set afterwards. A catalog series that comes without seasons starts a download
 * whose answer lands in m_loadedSeasons, and m_generation ties that answer to the series it was
 * asked for. The getters cache nothing, so after a change of state contentChanged is enough for
 * the page to read again. Playing flattens the shown seasons into one queue and hands it to the
 * player.
 */
#include "features/series/presentation/series_detail_view_model.h"

#include "app/app_strings_scope.h"
#include "core/navigation/navigator.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "features/series/presentation/series_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QVariantMap>

#include <algorithm>

namespace solvanta {

namespace {

const QString kSeriesRoute = QStringLiteral("/series");
// Opaque ARGB values that colors() gives out when no demonstration series is set.
constexpr QRgb kHeroFrom = 0xFF132A43;
constexpr QRgb kHeroTo = 0xFF123C70;

// Pads to at least two digits and cuts nothing off: 5 gives "05", 12 gives "12" and 123 stays
// "123".
QString twoDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int episodeTotal(const QList<IptvSeason>& seasons) {
    int total = 0;
    for (const IptvSeason& s : seasons) {
        total += int(s.episodes.size());
    }
    return total;
}

} // namespace

// Delegates, so that the signal connections are made in one place.
SeriesDetailViewModel::SeriesDetailViewModel(QObject* parent)
    : SeriesDetailViewModel(XtreamSeriesEpisodeService(), parent) {
}

SeriesDetailViewModel::SeriesDetailViewModel(XtreamSeriesEpisodeService service, QObject* parent)
    : CatalogPageModel(parent)
    , m_service(std::move(service)) {
    // A new language alters no data, and the getters look their texts up on each read, so the
    // signal is passed on without a refresh.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &SeriesDetailViewModel::contentChanged);
    // Star and season of a demonstration series live in SeriesController, so a change made there
    // comes back to the page through refresh().
    connect(&SeriesController::instance(), &SeriesController::stateChanged, this,
            &SeriesDetailViewModel::refresh);
}

// Opens the gate that classBegin() closed. Setters called in between only stored their values, so
// this one refresh sees the series id and the route's season together.
void SeriesDetailViewModel::componentComplete() {
    m_complete = true;
    refresh();
}

// The signal goes out before the lookup: a handler of seriesIdChanged that reads title() still
// gets the former series.
void SeriesDetailViewModel::setSeriesId(const QString& id) {
    if (id == m_seriesId) {
        return;
    }
    m_seriesId = id;
    emit seriesIdChanged();
    refresh();
}

// Undefined, null and text that is no whole number leave the season unset instead of turning into
// 0; both 3 and "3" give 3.
void SeriesDetailViewModel::setSeason(const QVariant& season) {
    std::optional<int> next;
    bool ok = false;
    const int value = season.toInt(&ok);
    if (season.isValid() && !season.isNull() && ok) {
        next = value;
    }
    if (next == m_season) {
        return;
    }
    // Only an opening of the page reads it: the same series keeps its selected season.
    m_season = next;
    emit seasonChanged();
}

// The sizes are computed from the height in their getters, so no refresh is needed. At a height of
// 620 the band is 330 high, at 619 it is 230.
void SeriesDetailViewModel::setWindowHeight(qreal height) {
    if (height == m_windowHeight) {
        return;
    }
    m_windowHeight = height;
    emit layoutChanged();
}

// Runs on a new id, a catalog change and a change of the demonstration state, so it must be
// harmless to repeat for a series that is already open.
void SeriesDetailViewModel::refresh() {
    if (!m_complete) {
        return;
    }
    // Without a catalog the lookup counts as no match, and the id is then tried among the
    // demonstration series.
    std::optional<IptvSeries> series = catalog() ? catalog()->seriesById(m_seriesId) : std::nullopt;
    if (series) {
        // m_series still holds the former series here. Comparing keys tells another series from a
        // newer copy of the same one, for which the selected season, the loaded seasons and a
        // running download are kept.
        if (!m_series || m_series->key() != series->key()) {
            setUp(*series);
        }
        // Moved after setUp(), which reads the same object.
        m_series = std::move(series);
        m_demo.reset();
    } else {
        if (m_series) {
            // An answer for the series that went away is of no use any more.
            ++m_generation;
            // Has to be cleared here, because the outdated download returns at its generation
            // check without touching the members.
            m_loading = false;
            m_loadedSeasons.clear();
        }
        // With the series forgotten, its return to the catalog counts as an opening, and setUp()
        // starts again from the route's season.
        m_series.reset();
        m_demo = DemoSeries::findById(m_seriesId);
    }
    emit contentChanged();
}

void SeriesDetailViewModel::setUp(const IptvSeries& series) {
    // The number is not checked against the seasons, which may not be loaded yet;
    // displayedSeason() copes with one that does not exist.
    m_selectedSeason = m_season.value_or(1);
    m_loadedSeasons.clear();
    // Counted up even when nothing needs loading, so that a download still running for the former
    // series loses its claim.
    const quint64 generation = ++m_generation;
    // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, and
    // loadSeasons() clears the flag at its end.
    m_loading = series.seasons().isEmpty();
    if (m_loading) {
        loadSeasons(series, generation);
    }
}

// The series is taken by value because the coroutine outlives the call; a reference to the
// argument of setUp() could dangle after the suspension.
QCoro::Task<void> SeriesDetailViewModel::loadSeasons(IptvSeries series, quint64 generation) {
    // The model may be destroyed during the download, so after the co_await its members are
    // reached through this pointer.
    QPointer<SeriesDetailViewModel> self(this);
    // A copy in the coroutine's own frame, as m_service goes away with the model.
    const XtreamSeriesEpisodeService service = m_service;
    QList<IptvSeason> seasons;
    try {
        seasons = co_await service.loadSeasons(std::move(series));
    } catch (...) {
        // A failed download shows the empty texts; it is not retried while the page is open.
        seasons.clear();
    }
    // The pointer is tested first, since the generation can be read only from a living model. If
    // series A was opened as generation 1 and B as 2, the late answer for A carries 1 and is
    // dropped.
    if (!self || generation != self->m_generation) {
        co_return;
    }
    // List and flag are both updated before the signal, so the page never reads new seasons in the
    // loading state. After a failure the list is empty, which reads as "empty".
    self->m_loadedSeasons = std::move(seasons);
    self->m_loading = false;
    emit self->contentChanged();
}

// Seasons from the catalog win over downloaded ones. The reference points into a member, so it
// must not be kept across a refresh or the end of a download.
const QList<IptvSeason>& SeriesDetailViewModel::shownSeasons() const {
    return hasOwnSeasons() ? m_series->seasons() : m_loadedSeasons;
}

// The pointer leads into the list of shownSeasons() and lasts no longer than that list's contents.
// If two seasons share a number, the first one is taken.
const IptvSeason* SeriesDetailViewModel::displayedSeason() const {
    if (!m_series) {
        return nullptr;
    }
    const QList<IptvSeason>& seasons = shownSeasons();
    if (seasons.isEmpty()) {
        return nullptr;
    }
    for (const IptvSeason& s : seasons) {
        if (s.number == m_selectedSeason) {
            return &s;
        }
    }
    // m_selectedSeason is left as it is: with seasons 2 and 3 and a selected number of 1, season 2
    // is displayed while selectedSeason() still says 1.
    return &seasons.front();
}

QString SeriesDetailViewModel::view() const {
    if (m_series) {
        return QStringLiteral("catalog");
    }
    return m_demo ? QStringLiteral("demo") : QStringLiteral("notFound");
}

QString SeriesDetailViewModel::title() const {
    if (m_series) {
        return m_series->title();
    }
    return m_demo ? m_demo->title : QString();
}

// A catalog series whose seasons are still loading shows zero seasons and zero episodes until
// contentChanged brings the real counts.
QString SeriesDetailViewModel::facts() const {
    const AppStrings s = AppStringsScope::instance().strings();
    if (m_series) {
        const QList<IptvSeason>& seasons = shownSeasons();
        const QString separator = hasOwnSeasons() ? QStringLiteral(" · ") : QStringLiteral(" - ");
        return QString::number(seasons.size()) + u' ' + s.text(u"seasonsUnit") + separator +
               QString::number(episodeTotal(seasons)) + u' ' + s.text(u"episodesUnit") + separator +
               m_series->group();
    }
    if (m_demo) {
        QStringList parts{QString::number(m_demo->year),
                          QString::number(m_demo->seasons.size()) + u' ' + s.text(u"seasonsUnit")};
        parts << m_demo->genres;
        // Fixed to one decimal: a rating of 8 reads "8.0".
        parts << QString::number(m_demo->rating, 'f', 1);
        return parts.join(QStringLiteral(" · "));
    }
    return {};
}

QString SeriesDetailViewModel::favoriteId() const {
    if (!m_series) {
        return m_demo ? m_demo->id : QString();
    }
    // Downloaded seasons do not count here, so the id stays the same before and after their
    // arrival. Own seasons without episodes are skipped, and if all are empty the entry ids
    // decide.
    if (hasOwnSeasons()) {
        for (const IptvSeason& s : m_series->seasons()) {
            if (!s.episodes.isEmpty()) {
                return s.episodes.front().id;
            }
        }
    }
    return m_series->entryIds().isEmpty() ? m_series->key() : m_series->entryIds().front();
}

// One entry id among the favorites is enough for a catalog series. Missing preferences count as
// not starred. Demonstration series are looked up in SeriesController instead.
bool SeriesDetailViewModel::favorite() const {
    if (m_series) {
        if (!preferences()) {
            return false;
        }
        const QStringList& ids = preferences()->state().favoriteIds();
        return std::any_of(m_series->entryIds().cbegin(), m_series->entryIds().cend(),
                           [&](const QString& id) { return ids.contains(id); });
    }
    return m_demo && SeriesController::instance().state().favoriteIds.contains(m_demo->id);
}

QString SeriesDetailViewModel::favoriteLabel() const {
    const AppStrings s = AppStringsScope::instance().strings();
    if (favorite()) {
        return s.text(u"In Favoriten");
    }
    return s.text(m_series ? u"Favorit" : u"Zu Favoriten");
}

QString SeriesDetailViewModel::backTooltip() const {
    // The two spellings are separate lookup keys; the one without the umlaut is asked for when a
    // catalog series has no seasons of its own.
    return AppStringsScope::instance().strings().text(m_series && !hasOwnSeasons() ? u"Zurueck" : u"Zurück");
}

QString SeriesDetailViewModel::notFoundText() const {
    return AppStringsScope::instance().strings().text(u"Serie nicht gefunden");
}

QString SeriesDetailViewModel::posterUrl() const {
    return m_series ? m_series->posterUrl() : QString();
}

QString SeriesDetailViewModel::heroSeed() const {
    return m_series ? m_series->key() + QStringLiteral("-hero") : QString();
}

QString SeriesDetailViewModel::playFirstLabel() const {
    return AppStringsScope::instance().strings().text(u"Folge abspielen");
}

// Looks at the displayed season alone: an empty season gives false even if a later one has
// episodes.
bool SeriesDetailViewModel::canPlayFirst() const {
    const IptvSeason* season = displayedSeason();
    return season && !season->episodes.isEmpty();
}

QString SeriesDetailViewModel::seasonsState() const {
    // The flag alone does not decide: a catalog update can bring seasons for the same series
    // during the download, and refresh() then leaves m_loading set.
    if (m_loading && !hasOwnSeasons()) {
        return QStringLiteral("loading");
    }
    return shownSeasons().isEmpty() ? QStringLiteral("empty") : QStringLiteral("list");
}

QString SeriesDetailViewModel::seasonsMessage() const {
    const AppStrings s = AppStringsScope::instance().strings();
    const QString state = seasonsState();
    if (state == QLatin1String("loading")) {
        return s.text(u"Staffeln werden geladen");
    }
    return state == QLatin1String("empty") ? s.text(u"Keine Staffeln gefunden") : QString();
}

// Can be "empty" while seasonsState() is "list", namely when the displayed season has no episodes.
QString SeriesDetailViewModel::episodesState() const {
    if (m_loading && !hasOwnSeasons()) {
        return QStringLiteral("loading");
    }
    return canPlayFirst() ? QStringLiteral("list") : QStringLiteral("empty");
}

QString SeriesDetailViewModel::episodesMessage() const {
    const AppStrings s = AppStringsScope::instance().strings();
    const QString state = episodesState();
    if (state == QLatin1String("loading")) {
        return s.text(u"Episoden werden geladen");
    }
    return state == QLatin1String("empty") ? s.text(u"Keine Episoden gefunden") : QString();
}

QVariantList SeriesDetailViewModel::seasons() const {
    QVariantList out;
    if (!m_series || seasonsState() != QLatin1String("list")) {
        return out;
    }
    const AppStrings s = AppStringsScope::instance().strings();
    // Rows are compared with this by address, so exactly one is marked, even with repeated numbers
    // or when the first season stands in for a missing one. It works because both calls refer to
    // the same list; a copy would mark none.
    const IptvSeason* shown = displayedSeason();
    for (const IptvSeason& season : shownSeasons()) {
        out << QVariantMap{
            {QStringLiteral("number"), season.number},
            {QStringLiteral("title"),
             s.text(u"seasonNumber", {{QStringLiteral("number"), QString::number(season.number)}})},
            {QStringLiteral("subtitle"),
             s.text(u"episodeCount", {{QStringLiteral("count"), QString::number(season.episodes.size())}})},
            {QStringLiteral("selected"), &season == shown},
        };
    }
    return out;
}

QVariantList SeriesDetailViewModel::episodes() const {
    QVariantList out;
    const IptvSeason* season = displayedSeason();
    if (!season || episodesState() != QLatin1String("list")) {
        return out;
    }
    // Rows keep the order of the season's list, since playEpisode() takes the row as an index into
    // it.
    for (const IptvEpisode& e : season->episodes) {
        out << QVariantMap{
            {QStringLiteral("id"), e.id},
            {QStringLiteral("label"), QStringLiteral("S") + twoDigits(season->number) + QStringLiteral(" E") +
                                          twoDigits(e.episodeNumber)},
            {QStringLiteral("title"), e.title},
            {QStringLiteral("group"), e.entry.group()},
        };
    }
    return out;
}

QString SeriesDetailViewModel::playEpisodeLabel() const {
    return AppStringsScope::instance().strings().text(u"Abspielen");
}

QString SeriesDetailViewModel::description() const {
    return m_demo ? m_demo->description : QString();
}

// Gives two colors in either case: the ends of the demonstration series' list, leaving out what
// lies between, or the fixed pair.
QVariantList SeriesDetailViewModel::colors() const {
    if (m_demo) {
        return {m_demo->colors.first(), m_demo->colors.last()};
    }
    return {QColor::fromRgba(kHeroFrom), QColor::fromRgba(kHeroTo)};
}

QString SeriesDetailViewModel::demoSeed() const {
    return m_demo ? m_demo->id + QStringLiteral("-wide") : QString();
}

QString SeriesDetailViewModel::episodesHeading() const {
    return AppStringsScope::instance().strings().text(u"Episoden");
}

// The position of a name is the index that demoSeasonIndex() reports and selectDemoSeason() takes.
QStringList SeriesDetailViewModel::seasonNames() const {
    QStringList out;
    if (m_demo) {
        for (const DemoSeason& s : m_demo->seasons) {
            out << s.name;
        }
    }
    return out;
}

int SeriesDetailViewModel::demoSeasonIndex() const {
    // Must come before the clamp, whose upper bound would be -1 without seasons, below the lower
    // one.
    if (!m_demo || m_demo->seasons.isEmpty()) {
        return 0;
    }
    const int chosen = SeriesController::instance().state().selectedSeasons.value(m_demo->id, 0);
    // The stored index is not checked when it is chosen, so it is bounded on reading: with three
    // seasons, 5 becomes 2 and -1 becomes 0.
    return std::clamp(chosen, 0, int(m_demo->seasons.size()) - 1);
}

QVariantList SeriesDetailViewModel::demoEpisodes() const {
    QVariantList out;
    if (!m_demo || m_demo->seasons.isEmpty()) {
        return out;
    }
    // The index is in range because the list was found not empty above.
    for (const DemoEpisode& e : m_demo->seasons.at(demoSeasonIndex()).episodes) {
        out << QVariantMap{
            {QStringLiteral("title"), QString::number(e.number) + QStringLiteral(". ") + e.title},
            {QStringLiteral("details"),
             QString::number(e.durationMinutes) + QStringLiteral(" Min. · ") + e.description},
            {QStringLiteral("progress"), e.progress},
        };
    }
    return out;
}

// Takes a season number, not a row. m_season stays untouched, so setting up a series later starts
// from the route's season again.
void SeriesDetailViewModel::selectSeason(int number) {
    if (!m_series || number == m_selectedSeason) {
        return;
    }
    m_selectedSeason = number;
    emit contentChanged();
}

void SeriesDetailViewModel::playEpisode(int row) {
    const IptvSeason* season = displayedSeason();
    // A row outside the season, such as one left over from a longer list, does nothing; this also
    // covers playFirst() on an empty season.
    if (!season || row < 0 || row >= season->episodes.size()) {
        return;
    }
    play(season->episodes.at(row));
}

void SeriesDetailViewModel::playFirst() {
    playEpisode(0);
}

void SeriesDetailViewModel::play(const IptvEpisode& chosen) {
    auto* navigator = this->navigator();
    // Checked before anything is written, so no history entry appears for an episode that cannot
    // be opened.
    if (!navigator || !player() || !m_series) {
        return;
    }
    // Copies: adding to the history publishes new preferences, which may rebuild this model.
    const IptvEpisode episode = chosen;
    const QString key = m_series->key();
    QList<IptvEntry> queue;
    // Position of the episode in the flattened queue: for the second episode of season 2 after a
    // season of three, it is 3 + 1 = 4. It stays -1 if no id matches.
    int queueIndex = -1;
    for (const IptvSeason& season : shownSeasons()) {
        for (const IptvEpisode& e : season.episodes) {
            // Only the first match sets the index, even if an id occurs again in a later season.
            if (queueIndex < 0 && e.id == episode.id) {
                queueIndex = int(queue.size());
            }
            queue.append(e.entry);
        }
    }
    // Read, like the queue, before the history is written, so that what the player gets does not
    // depend on what that call changes.
    const QString selected = QString::number(m_selectedSeason);
    // Without preferences the episode still plays; it just leaves no history entry.
    if (preferences()) {
        preferences()->addHistory(episode.id);
    }
    openPlayer(*navigator, *player(), episode.entry, PlaybackOrigin::seriesDetails(key, selected),
               std::move(queue), queueIndex, episode.seasonNumber, int(episode.episodeNumber),
               std::chrono::microseconds::zero(), sourceTypeOf(episode.entry.id()));
}

// Emits nothing itself: the new star arrives through onPreferencesChanged() or, for a
// demonstration series, through stateChanged and refresh().
void SeriesDetailViewModel::toggleFavorite() {
    if (m_series) {
        if (preferences()) {
            preferences()->toggleFavorite(favoriteId());
        }
    } else if (m_demo) {
        SeriesController::instance().toggleFavorite(m_demo->id);
    }
}

void SeriesDetailViewModel::selectDemoSeason(int index) {
    if (m_demo) {
        SeriesController::instance().selectSeason(m_demo->id, index);
    }
}

void SeriesDetailViewModel::back() {
    if (auto* navigator = this->navigator()) {
        navigator->go(kSeriesRoute);
    }
}

} // namespace solvanta
