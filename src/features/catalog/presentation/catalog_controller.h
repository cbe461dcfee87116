#pragma once

#include "core/operation_reporter.h"
#include "domain/models/playlist.h"
#include "features/catalog/data/catalog_import_result.h"
#include "features/catalog/presentation/catalog_state.h"
#include "features/catalog/presentation/library_index.h"

#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace solvanta {

// Holds the catalog of the active playlists for the whole run. Shows the cached catalog at once
// and imports afresh when asked, when there is no cache, or when the cache is an old all-live
// import of an Xtream export address. A generation counter lets only the newest load or import
// change the state, however often the user switches playlists in between.
class CatalogController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.catalog")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(qsizetype processed READ processed NOTIFY stateChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY stateChanged)
    Q_PROPERTY(qsizetype entryCount READ entryCount NOTIFY stateChanged)

public:
    using ProgressCallback = std::function<void(qsizetype)>;
    // Where playlists and imports come from; the defaults are the real store and import service.
    struct Sources {
        std::function<QCoro::Task<QList<Playlist>>()> loadPlaylists;
        std::function<QCoro::Task<CatalogImportResult>(Playlist, ProgressCallback)> importPlaylist;
    };
    static Sources defaultSources();

    // Starts `load` without waiting when `startLoading` is true (as on first use in the app).
    explicit CatalogController(Sources sources = defaultSources(), bool startLoading = true,
                               QObject* parent = nullptr);

    const CatalogState& state() const noexcept { return m_state; }
    // Derived lists, computed once when the entries or series change; they share the entries.
    const QList<IptvEntry>& liveEntries() const noexcept { return m_live; }
    const QList<IptvEntry>& movieEntries() const noexcept { return m_movies; }
    const QList<IptvSeries>& groupedSeries() const noexcept { return m_state.series; }
    std::optional<IptvSeries> seriesById(const QString& key) const;
    // The library indexes of movieEntries and groupedSeries, shared with the workers that use them.
    const std::shared_ptr<LibraryIndexCache>& libraryIndexes() const noexcept { return m_libraryIndexes; }

    bool loading() const noexcept { return m_state.loading; }
    qsizetype processed() const noexcept { return m_state.processed; }
    QString errorText() const { return m_state.error.value_or(QString()); }
    qsizetype entryCount() const noexcept { return m_state.entries.size(); }

    // The ids of the playlists, sorted by code unit and joined with "_"; none for no playlists.
    static std::optional<QString> cacheKey(const QList<Playlist>& playlists);

    QCoro::Task<void> load();
    QCoro::Task<void> loadActivePlaylist();
    QCoro::Task<void> refresh(bool silent = false, std::optional<quint64> token = std::nullopt);

    // The same operations for QML: each starts the operation and returns its number;
    // operationFinished tells how it ended, with the catalog's error text when it failed.
    Q_INVOKABLE int requestLoadActivePlaylist();
    Q_INVOKABLE int requestRefresh(bool silent = false);

signals:
    void stateChanged();
    // An operation started from QML has ended: `error` is empty on success, else why it failed.
    void operationFinished(int operation, const QString& error);

private:
    struct Cached {
        QList<Playlist> active;
        QList<IptvEntry> entries;
        QList<IptvSeries> series;
    };
    // The active playlists with their cached catalog and series; none when reading failed, or when
    // the controller is gone or a newer operation took over meanwhile.
    QCoro::Task<std::optional<Cached>> readActiveCache(quint64 gen);
    // Runs `operation` and fails when it leaves the catalog with an error.
    QCoro::Task<void> failingOnError(QCoro::Task<void> operation);
    int report(QCoro::Task<void> task);
    void setState(CatalogState next);
    void rebuildDerived();

    Sources m_sources;
    OperationReporter m_operations;
    CatalogState m_state;
    quint64 m_generation = 0;
    QList<IptvEntry> m_live;
    QList<IptvEntry> m_movies;
    QHash<QString, qsizetype> m_seriesIndex;
    std::shared_ptr<LibraryIndexCache> m_libraryIndexes = std::make_shared<LibraryIndexCache>();
};

} // namespace solvanta
