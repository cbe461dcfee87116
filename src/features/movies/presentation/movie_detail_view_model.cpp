/*
 * Resolves a movie id to a catalog entry or a demonstration movie and derives the page's texts,
 * colours and actions from the result. setMovieId, catalog and preference changes and the
 * demonstration favorites all lead to refresh(), which stores the result in m_entry, m_demo and
 * m_favorite. At most one of the first two is set, and the getters and actions branch on them. A
 * language change skips the lookup and only announces new content. The layout setters work
 * separately, with a signal of their own.
 */
#include "features/movies/presentation/movie_detail_view_model.h"

#include "app/app_strings_scope.h"
#include "core/navigation/navigator.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/movies/presentation/movies_controller.h"
#include "features/player/presentation/player_navigation.h"
#include "features/player/presentation/player_session_holder.h"
#include "features/playlists/presentation/playlists_controller.h"
#include "features/settings/presentation/app_preferences_controller.h"

#include <QVariantMap>

namespace solvanta {

namespace {

const QString kMoviesRoute = QStringLiteral("/movies");
// Used when no demonstration movie is set, so for catalog movies and for the not-found view.
constexpr QRgb kPosterFrom = 0xFF172A46;
constexpr QRgb kPosterTo = 0xFF168BFF;

// Both keys are present even without an icon, so a delegate can read "icon" from any chip.
QVariantMap chip(const QString& text, const QString& icon = {}) {
    return {{QStringLiteral("text"), text}, {QStringLiteral("icon"), icon}};
}

} // namespace

MovieDetailViewModel::MovieDetailViewModel(QObject* parent)
    : CatalogPageModel(parent) {
    // Connected straight to the signal: a new language alters none of the values refresh()
    // compares, so refresh() would stay silent and the old texts would remain on screen.
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &MovieDetailViewModel::contentChanged);
    connect(&MoviesController::instance(), &MoviesController::stateChanged, this,
            &MovieDetailViewModel::refresh);
}

void MovieDetailViewModel::setMovieId(const QString& id) {
    if (id == m_movieId) {
        return;
    }
    // The id is announced before the lookup, so a handler of movieIdChanged still sees the
    // previous movie's content. contentChanged follows if the result differs.
    m_movieId = id;
    emit movieIdChanged();
    refresh();
}

// Works on local values first and touches the members only once the complete result is known to
// differ.
void MovieDetailViewModel::refresh() {
    std::optional<IptvEntry> entry;
    if (catalog()) {
        for (const IptvEntry& e : catalog()->movieEntries()) {
            if (e.id() == m_movieId) {
                // A copy, so the model does not depend on the catalog's list staying unchanged.
                entry = e;
                break;
            }
        }
    }
    std::optional<Movie> demo;
    if (!entry) {
        // The catalog wins when both know the id; skipping this search keeps m_demo empty whenever
        // m_entry is set.
        demo = DemoMovies::findById(m_movieId);
    }
    // Catalog favorites come from the preferences, demonstration favorites from MoviesController.
    // Without preferences a catalog movie counts as not starred.
    bool favorite = false;
    if (entry) {
        favorite = preferences() && preferences()->isFavorite(entry->id());
    } else if (demo) {
        favorite = MoviesController::instance().isFavorite(demo->id);
    }
    // Going from one unknown id to another leaves all three values equal, so contentChanged is not
    // emitted.
    if (entry == m_entry && demo == m_demo && favorite == m_favorite) {
        return;
    }
    // All three members are set before the signal, because handlers read the getters at once and
    // would otherwise see a mixture of two movies.
    m_entry = std::move(entry);
    m_demo = std::move(demo);
    m_favorite = favorite;
    emit contentChanged();
}

QString MovieDetailViewModel::view() const {
    if (m_entry) {
        return QStringLiteral("catalog");
    }
    return m_demo ? QStringLiteral("demo") : QStringLiteral("notFound");
}

QString MovieDetailViewModel::title() const {
    if (m_entry) {
        return m_entry->name();
    }
    return m_demo ? m_demo->title : QString();
}

QString MovieDetailViewModel::caption() const {
    const AppStrings s = AppStringsScope::instance().strings();
    if (m_entry) {
        return s.text(u"FILM AUS PLAYLIST");
    }
    // The condition covers both parts before the "?", so a missing movie and one that is not new
    // both give an empty caption.
    return m_demo && m_demo->isNew ? s.text(u"NEU IM KATALOG") : QString();
}

QString MovieDetailViewModel::description() const {
    if (m_entry) {
        return AppStringsScope::instance().strings().text(u"movieExplanation");
    }
    return m_demo ? m_demo->description : QString();
}

// The order here is the display order. The demonstration movie "last-mission" gives "8.4" with a
// star, "2026", "2h 08m", "Action" and "Thriller"; a catalog movie gives its group, then year and
// TMDB id where it has them.
QVariantList MovieDetailViewModel::chips() const {
    QVariantList out;
    if (m_entry) {
        out << chip(m_entry->group());
        if (m_entry->year()) {
            out << chip(QString::number(*m_entry->year()));
        }
        if (!m_entry->tmdbId().isEmpty()) {
            out << chip(QStringLiteral("TMDB ") + m_entry->tmdbId());
        }
    } else if (m_demo) {
        // Format 'f' with one decimal keeps the trailing zero, so a rating of 8.0 shows as "8.0".
        out << chip(QString::number(m_demo->rating, 'f', 1), QStringLiteral("star"));
        out << chip(QString::number(m_demo->year));
        out << chip(m_demo->durationLabel());
        for (const QString& genre : m_demo->genres) {
            out << chip(genre);
        }
    }
    return out;
}

QString MovieDetailViewModel::artworkUrl() const {
    return m_entry ? m_entry->logoUrl() : QString();
}

QString MovieDetailViewModel::posterSeed() const {
    if (m_entry) {
        return m_entry->id();
    }
    return m_demo ? m_demo->id : QString();
}

QString MovieDetailViewModel::backdropSeed() const {
    // The suffix gives the backdrop a different seed from the poster of the same movie. With no
    // movie the result is just "-backdrop".
    return posterSeed() + QStringLiteral("-backdrop");
}

QVariantList MovieDetailViewModel::posterColors() const {
    if (m_demo) {
        return {m_demo->colors.first(), m_demo->colors.last()};
    }
    return {QColor::fromRgba(kPosterFrom), QColor::fromRgba(kPosterTo)};
}

QVariantList MovieDetailViewModel::backdropColors() const {
    if (m_demo) {
        // Copies, so fading them leaves the stored colours opaque for the poster.
        QColor from = m_demo->colors.first();
        QColor to = m_demo->colors.last();
        from.setAlphaF(0.75f);
        to.setAlphaF(0.45f);
        return {from, to};
    }
    return posterColors();
}

QString MovieDetailViewModel::posterIcon() const {
    return m_demo ? QStringLiteral("play") : QStringLiteral("film");
}

bool MovieDetailViewModel::favorite() const {
    return m_favorite;
}

QString MovieDetailViewModel::favoriteLabel() const {
    return AppStringsScope::instance().strings().text(m_favorite ? u"In Favoriten" : u"Zu Favoriten");
}

QString MovieDetailViewModel::playLabel() const {
    return AppStringsScope::instance().strings().text(m_demo ? u"Wiedergeben" : u"Film abspielen");
}

QString MovieDetailViewModel::backTooltip() const {
    return AppStringsScope::instance().strings().text(m_entry ? u"Zurueck" : u"Zurück");
}

QString MovieDetailViewModel::notFoundText() const {
    return AppStringsScope::instance().strings().text(u"Film nicht gefunden");
}

QString MovieDetailViewModel::backToMoviesLabel() const {
    return AppStringsScope::instance().strings().text(u"Zurück zu Filme");
}

void MovieDetailViewModel::setWindowHeight(qreal height) {
    if (height == m_windowHeight) {
        return;
    }
    m_windowHeight = height;
    emit layoutChanged();
}

void MovieDetailViewModel::setAvailableWidth(qreal width) {
    if (width == m_availableWidth) {
        return;
    }
    m_availableWidth = width;
    emit layoutChanged();
}

// The narrow check comes first: 700 wide and 600 high gives 16, while the initial 1060 by 720
// gives 38.
int MovieDetailViewModel::blockGap() const {
    if (narrow()) {
        return compact() ? 16 : 26;
    }
    return compact() ? 30 : 38;
}

void MovieDetailViewModel::play() {
    if (m_entry) {
        auto* navigator = this->navigator();
        // Checked before the history is written, so a movie that cannot be opened leaves no entry
        // there.
        if (!navigator || !player()) {
            return;
        }
        // Copied because a preferences change can run refresh() and replace m_entry while this
        // method still needs the entry.
        const IptvEntry entry = *m_entry;
        if (preferences()) {
            preferences()->addHistory(entry.id());
        }
        openPlayer(*navigator, *player(), entry, PlaybackOrigin::movieDetails(entry.id()), {}, -1,
                   std::nullopt, std::nullopt, std::chrono::microseconds::zero(), sourceTypeOf(entry.id()));
    } else if (m_demo) {
        emit messageRequested(m_demo->title + QStringLiteral(": Demo-Wiedergabe wird vorbereitet."));
    }
}

// Leaves m_favorite alone; the new value arrives through refresh() once the owning controller
// reports the change.
void MovieDetailViewModel::toggleFavorite() {
    if (m_entry) {
        if (preferences()) {
            preferences()->toggleFavorite(m_entry->id());
        }
    } else if (m_demo) {
        MoviesController::instance().toggleFavorite(m_demo->id);
    }
}

void MovieDetailViewModel::back() {
    if (auto* navigator = this->navigator()) {
        navigator->go(kMoviesRoute);
    }
}

} // namespace solvanta
