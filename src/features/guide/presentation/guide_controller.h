#pragma once

#include "domain/models/iptv_entry.h"
#include "domain/models/playlist.h"
#include "features/guide/data/guide_index.h"
#include "features/guide/data/guide_sources.h"
#include "features/guide/data/guide_store.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace solvanta {

class CatalogController;

// The programme guide of the active playlists for the whole run. Pages read `guide()` whenever
// `revision` changes; the index is immutable and may be handed to workers. Use on the UI thread.
//
// At start the stored guide is read on a worker. Whenever the catalog has finished loading, the
// guide is read afresh when the stored one belongs to other live channels or playlists, or is
// older than `maxAge`; `refresh()` reads it afresh on demand. Reading downloads and parses off the
// UI thread, then stores the result sealed.
class GuideController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.guide")
    // Grows by one with every guide adopted.
    Q_PROPERTY(int revision READ revision NOTIFY guideChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    // How many live channels the guide covers and by which rule, in the interface language.
    Q_PROPERTY(QString diagnostics READ diagnostics NOTIFY guideChanged FINAL)
    // Why the last refresh failed, credentials masked; empty after a success.
    Q_PROPERTY(QString error READ error NOTIFY guideChanged FINAL)

public:
    // Where playlists, live channels, the time and the store come from; tests give their own.
    struct Sources {
        std::function<QCoro::Task<QList<Playlist>>()> loadPlaylists;
        std::function<QList<IptvEntry>()> liveEntries;
        std::function<QDateTime()> now = [] {
            return QDateTime::currentDateTimeUtc();
        };
        guide::GuideStore store;
        guide::GuideReadLimits limits;
    };
    // The real playlist store, the catalog's live channels and the data directory's guide file.
    static Sources defaultSources(CatalogController* catalog);

    static constexpr std::chrono::hours maxAge{12};

    // A controller that only shows what it is given through `adopt` (page tests).
    explicit GuideController(QObject* parent = nullptr);
    // Starts reading the stored guide at once.
    explicit GuideController(Sources sources, QObject* parent = nullptr);

    int revision() const { return m_revision; }
    bool busy() const { return m_busy; }
    QString diagnostics() const;
    QString error() const { return m_error; }

    // The current guide; never null (an empty guide before the first one is read).
    std::shared_ptr<const guide::GuideIndex> guide() const { return m_guide; }
    // Makes `index` the current guide and tells the pages.
    void adopt(std::shared_ptr<const guide::GuideIndex> index);

    // Reads the guide of the active playlists afresh.
    Q_INVOKABLE void refresh();
    // The same, completing when the guide is read (or failed: see `error`).
    QCoro::Task<void> refreshNow();
    // The catalog has finished loading: reads the guide when the current one does not fit it or is old.
    void catalogChanged();
    // Completes when the stored guide has been read (or found missing or damaged).
    QCoro::Task<void> whenStoredRead();

    // Identifies the live channels and the playlists' guide settings a guide was read for.
    static QString fingerprint(const QList<Playlist>& active, const QList<IptvEntry>& liveEntries);

signals:
    void guideChanged();
    void busyChanged();
    void storedRead();

private:
    QCoro::Task<void> readStored();
    QCoro::Task<void> checkFreshness();
    void setBusy(bool busy);

    std::optional<Sources> m_sources;
    std::shared_ptr<const guide::GuideIndex> m_guide;
    int m_revision = 0;
    bool m_busy = false;
    bool m_refreshAgain = false;
    bool m_storedRead = false;
    QString m_error;
    // What the current guide was read for, and when.
    QString m_fingerprint;
    QDateTime m_readAt;
};

} // namespace solvanta
