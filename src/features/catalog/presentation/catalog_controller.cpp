/*
 * Holds the catalog state shown by the interface and keeps it in step with the playlists, the
 * cache and the imports. An operation first reads the cache of the enabled playlists, shows it,
 * and may then start a refresh that imports each playlist and replaces the lists. Operations are
 * coroutines that can overlap, so each one carries a generation number and gives up after a wait
 * once a newer number exists or the controller is gone. Changes to the state go through one
 * setter, which rebuilds the lists and the index derived from it before it signals.
 */
#include "features/catalog/presentation/catalog_controller.h"

#include "core/app_error.h"
#include "core/text/credential_masking.h"
#include "core/worker.h"
#include "features/catalog/data/catalog_store.h"
#include "features/catalog/data/m3u_catalog_service.h"
#include "features/playlists/data/playlist_store.h"
#include "features/series/data/series_grouping_service.h"
#include "features/sources/xtream_url_builder.h"

#include <QPointer>

#include <algorithm>
#include <tuple>
#include <utility>

namespace solvanta {

namespace {

QList<Playlist> activeOf(const QList<Playlist>& playlists) {
    QList<Playlist> active;
    for (const Playlist& p : playlists) {
        if (p.enabled()) {
            active.append(p);
        }
    }
    return active;
}

QCoro::Task<QList<IptvSeries>> groupSeries(QList<IptvEntry> entries) {
    // Even picking the series out of a large catalog is work for the worker.
    auto group = [entries = std::move(entries)] {
        QList<IptvEntry> seriesEntries;
        for (const IptvEntry& e : entries) {
            if (e.type() == IptvContentType::series) {
                seriesEntries.append(e);
            }
        }
        // The grouping service is skipped when no entry is a series.
        return seriesEntries.isEmpty() ? QList<IptvSeries>() : groupSeriesEntries(seriesEntries);
    };
    co_return co_await runOnWorker(std::move(group));
}

// An Xtream export address imported before movies and series were read from it holds live entries
// only; such a cache is re-imported quietly.
bool shouldRefreshLegacyM3uCache(const QList<Playlist>& active, const QList<IptvEntry>& entries) {
    // The size test comes first, so front() is reached only with exactly one playlist. An empty
    // cache is excluded because load() already starts a visible refresh for it.
    if (active.size() != 1 || entries.isEmpty() || active.front().type() != PlaylistType::m3uUrl ||
        !xtreamCredentialsFromUrl(active.front().source())) {
        return false;
    }
    return std::none_of(entries.cbegin(), entries.cend(),
                        [](const IptvEntry& e) { return e.type() != IptvContentType::live; });
}

QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        // Download addresses and transport messages may carry the account's credentials.
        if (e.kind() == AppError::Kind::Download && !e.detail().isEmpty()) {
            // The two-argument arg() fills both places in one pass, so a "%2" that happens to
            // occur in the message is not replaced. The masking runs over the joined text and so
            // covers message and detail alike.
            return text::maskedCredentials(QStringLiteral("%1 (%2)").arg(e.message(), e.detail()));
        }
        return text::maskedCredentials(e.message());
    } catch (...) {
        return text::maskedCredentials(errorMessage(std::current_exception()));
    }
}

} // namespace

// The functions used when no others are passed to the constructor. Neither lambda captures
// anything, so the import coroutine does not depend on its closure after a wait.
CatalogController::Sources CatalogController::defaultSources() {
    Sources sources;
    sources.loadPlaylists = [] {
        return PlaylistStore::load();
    };
    sources.importPlaylist = [](Playlist playlist,
                                ProgressCallback onProgress) -> QCoro::Task<CatalogImportResult> {
        // The service lives in this frame for as long as its import runs.
        const M3uCatalogService service;
        co_return co_await service.importPlaylist(std::move(playlist), std::move(onProgress));
    };
    return sources;
}

CatalogController::CatalogController(Sources sources, bool startLoading, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources)) {
    if (startLoading) {
        load();
    }
}

// Names the cache by the set of playlists, whatever their order: ids "b" and "a" give "a_b", and
// so do "a" and "b". No playlists means no key, not an empty one.
std::optional<QString> CatalogController::cacheKey(const QList<Playlist>& playlists) {
    if (playlists.isEmpty()) {
        return std::nullopt;
    }
    QStringList ids;
    for (const Playlist& p : playlists) {
        ids.append(p.id());
    }
    std::sort(ids.begin(), ids.end()); // QString's < compares UTF-16 code units
    return ids.join(u'_');
}

// The index stores positions in m_state.series, so it is valid only for the list it was built
// from. setState() rebuilds it whenever that list changes, which keeps at() in range.
std::optional<IptvSeries> CatalogController::seriesById(const QString& key) const {
    const auto it = m_seriesIndex.constFind(key);
    if (it == m_seriesIndex.constEnd()) {
        return std::nullopt;
    }
    return m_state.series.at(it.value());
}

void CatalogController::setState(CatalogState next) {
    // Lists are compared by buffer address and size, not by content. copyWith() calls that leave
    // the lists alone keep the same shared buffers, so a progress update costs four cheap
    // comparisons and no rebuild. constData() is used because data() on a shared list would detach
    // it and change the address.
    const bool listsChanged = next.entries.constData() != m_state.entries.constData() ||
                              next.entries.size() != m_state.entries.size() ||
                              next.series.constData() != m_state.series.constData() ||
                              next.series.size() != m_state.series.size();
    // The new state is put in place before the old lists are given away, since rebuildDerived()
    // reads m_state. The signal comes last, so listeners find state, lists and index in agreement.
    CatalogState previous = std::exchange(m_state, std::move(next));
    if (listsChanged) {
        // Dropping 100,000 references one by one, let alone freeing the entries they held, would
        // hold the UI thread for tens of milliseconds: the old lists go to a worker whole.
        releaseOnWorker(std::make_tuple(std::move(previous), std::exchange(m_live, {}),
                                        std::exchange(m_movies, {}), m_libraryIndexes->take()));
        rebuildDerived();
    }
    emit stateChanged();
}

void CatalogController::rebuildDerived() {
    m_live.clear();
    m_movies.clear();
    for (const IptvEntry& e : std::as_const(m_state.entries)) {
        if (e.type() == IptvContentType::live) {
            m_live.append(e);
        } else if (e.type() == IptvContentType::movie) {
            m_movies.append(e);
        }
    }
    m_seriesIndex.clear();
    m_seriesIndex.reserve(m_state.series.size());
    // With keys "a", "b", "a" the index becomes a = 0, b = 1, and the third series stays in the
    // list but cannot be found by key.
    for (qsizetype i = 0; i < m_state.series.size(); ++i) {
        // The first series of a key wins.
        if (!m_seriesIndex.contains(m_state.series[i].key())) {
            m_seriesIndex.insert(m_state.series[i].key(), i);
        }
    }
}

// Common first half of load() and loadActivePlaylist(). An empty optional tells the caller to
// stop, either because reading failed or because a newer operation has taken over.
QCoro::Task<std::optional<CatalogController::Cached>> CatalogController::readActiveCache(quint64 gen) {
    QPointer<CatalogController> self(this);
    // The copy lives in this frame, so the loader function stays valid even if the controller is
    // destroyed during the wait.
    Sources sources = m_sources;
    Cached cached;
    try {
        cached.active = activeOf(co_await sources.loadPlaylists());
        // With no enabled playlist there is no cache key, so nothing is read and the entries stay
        // empty. That is a valid result, not a failure.
        if (!cached.active.isEmpty()) {
            cached.entries = co_await CatalogStore::load(cacheKey(cached.active), false);
        }
        cached.series = co_await groupSeries(cached.entries);
    } catch (...) {
        // An unreadable cache ends the operation: the entries stay as they were and nothing is
        // imported. A visible refresh this operation overtook will never end its loading view, so
        // the flag is cleared here.
        if (self && gen == self->m_generation && self->m_state.loading) {
            self->setState(self->m_state.copyWith({.loading = false}));
        }
        co_return std::nullopt;
    }
    // The last check before the result is handed over: a returned value means the controller
    // exists and gen is still the newest, which is why the callers use m_state straight away.
    if (!self || gen != self->m_generation) {
        co_return std::nullopt;
    }
    co_return cached;
}

QCoro::Task<void> CatalogController::load() {
    // Taking a new number overtakes every operation still running; they notice it at their next
    // check.
    const quint64 gen = ++m_generation;
    std::optional<Cached> cached = co_await readActiveCache(gen);
    if (!cached) {
        co_return;
    }
    const bool empty = cached->entries.isEmpty();
    const bool legacy = shouldRefreshLegacyM3uCache(cached->active, cached->entries);
    setState(m_state.copyWith({.entries = std::move(cached->entries), .series = std::move(cached->series)}));
    // An empty cache leads to a refresh with a loading view, a legacy one to a silent refresh that
    // leaves the cached entries on screen. The task is not awaited, and passing gen makes it part
    // of this operation, so a later one overtakes both.
    if (!cached->active.isEmpty() && empty) {
        refresh(false, gen);
    } else if (legacy) {
        refresh(true, gen);
    }
}

QCoro::Task<void> CatalogController::loadActivePlaylist() {
    const quint64 gen = ++m_generation;
    std::optional<Cached> cached = co_await readActiveCache(gen);
    if (!cached) {
        co_return;
    }
    // Read before the entries are moved into the state, because the moved-from list no longer
    // tells the size.
    const qsizetype count = cached->entries.size();
    setState(m_state.copyWith({.entries = std::move(cached->entries),
                               .series = std::move(cached->series),
                               .loading = false,
                               .processed = count,
                               .clearError = true}));
    // Unlike load(), this always imports again. Cached entries make the refresh silent; without
    // any, the loading view is shown.
    refresh(count > 0, gen);
}

// Imports every enabled playlist in turn and publishes the joined result only at the end, so a
// failure halfway leaves the lists already shown untouched. A caller that continues its own
// operation passes its number as token; otherwise a new one is taken.
QCoro::Task<void> CatalogController::refresh(bool silent, std::optional<quint64> token) {
    QPointer<CatalogController> self(this);
    const quint64 gen = token ? *token : ++m_generation;
    if (silent) {
        setState(m_state.copyWith({.clearError = true}));
    } else {
        setState(m_state.copyWith({.loading = true, .processed = 0, .clearError = true}));
    }
    try {
        const QList<Playlist> active = activeOf(co_await m_sources.loadPlaylists());
        const std::optional<QString> key = cacheKey(active);
        QList<IptvEntry> entries;
        qsizetype total = 0;
        for (const Playlist& playlist : active) {
            if (!self || gen != m_generation) {
                co_return;
            }
            // Each import counts from zero, so the total of the finished playlists is added. After
            // a first playlist with 1200 entries, a report of 1000 from the second shows 2200.
            const qsizetype before = total;
            ProgressCallback onProgress = [self, gen, before](qsizetype n) {
                if (self && gen == self->m_generation) {
                    self->setState(self->m_state.copyWith({.processed = before + n}));
                }
            };
            CatalogImportResult result = co_await m_sources.importPlaylist(playlist, std::move(onProgress));
            if (!self || gen != m_generation) {
                co_return;
            }
            entries.append(result.entries);
            total += result.count;
        }
        // Saving comes before the state is replaced: if it throws, the catch block reports the
        // error and the old lists remain.
        co_await CatalogStore::save(entries, key);
        QList<IptvSeries> series = co_await groupSeries(entries);
        if (!self || gen != m_generation) {
            co_return;
        }
        setState(m_state.copyWith({.entries = std::move(entries),
                                   .series = std::move(series),
                                   .loading = false,
                                   .processed = total,
                                   .clearError = true}));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // An overtaken operation keeps its failure to itself, so it cannot end the loading view or
        // set an error for the newer one.
        if (!self || gen != m_generation) {
            co_return;
        }
        setState(m_state.copyWith({.loading = false, .error = failureText(failure)}));
    }
}

// Turns an error left in the state back into an exception once the operation has ended, since
// refresh() catches its own failures and would otherwise look successful to whoever awaits it.
QCoro::Task<void> CatalogController::failingOnError(QCoro::Task<void> operation) {
    QPointer<CatalogController> self(this);
    co_await std::move(operation);
    // Import failures end in the state, not as exceptions: the state's error tells of them.
    if (self && m_state.error) {
        throw AppError(AppError::Kind::Other, *m_state.error);
    }
}

// The task is already running when it arrives here, up to its first wait. Wrapping it in
// failingOnError() is what lets a failed import reach operationFinished as an error text.
int CatalogController::report(QCoro::Task<void> task) {
    return m_operations.start(
        this, failingOnError(std::move(task)),
        [this](int operation, const QString& error) { emit operationFinished(operation, error); });
}

int CatalogController::requestLoadActivePlaylist() {
    return report(loadActivePlaylist());
}

int CatalogController::requestRefresh(bool silent) {
    return report(refresh(silent));
}

} // namespace solvanta
