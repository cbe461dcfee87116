#pragma once

#include "core/operation_reporter.h"
#include "domain/models/playlist.h"
#include "features/playlists/data/playlist_source_service.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <exception>

#include <qcoro/qcorotask.h>

namespace solvanta {

// The user's playlists for the whole run, and the only writer of "playlists.json" while the
// application runs. Every operation replaces the whole list, publishes it (stateChanged) and saves
// it; the operation's task completes after the save and passes a failed save on. When the file
// could not be read at start, add, update, remove and setActive fail with that error and change
// nothing. Exactly one
// playlist is active whenever the list is not empty. Re-tests never let a stale result overwrite a
// newer one, nor a result for an edited source overwrite the edit. Created by AppContext on first
// use; starts reading the file at once.
class PlaylistsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContext.playlists")
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged FINAL)
    Q_PROPERTY(int count READ count NOTIFY stateChanged FINAL)

public:
    explicit PlaylistsController(QObject* parent = nullptr);
    // With a chosen tester (tests shorten its limits).
    explicit PlaylistsController(PlaylistSourceService tester, QObject* parent = nullptr);

    const QList<Playlist>& state() const noexcept { return m_state; }
    // The start sequence has finished (or reading the file failed).
    bool loaded() const noexcept { return m_loaded; }
    int count() const noexcept { return int(m_state.size()); }
    // A re-test of the playlist with `id` is running.
    bool retesting(const QString& id) const { return m_retestsRunning.value(id, 0) > 0; }

    // Every existing playlist becomes inactive; `playlist` is appended as the active one.
    QCoro::Task<void> add(Playlist playlist);
    // The playlist with the same id is replaced by `playlist`, keeping the old record's active flag.
    QCoro::Task<void> update(Playlist playlist);
    // Drops every playlist with `id`; when the first one dropped was active, the first remaining
    // playlist becomes the only active one.
    QCoro::Task<void> remove(QString id);
    // The playlist with `id` becomes active, all others inactive.
    QCoro::Task<void> setActive(QString id);
    // Tests the playlist's source again and stores the result, unless a newer re-test of the same
    // playlist was started or its source was edited meanwhile.
    QCoro::Task<void> retest(QString id);

    // The same operations for QML: each starts the operation and returns its number;
    // operationFinished tells how it ended. The fields are those a page edits: "id", "name",
    // "type" ("m3uUrl", "m3uFile" or "xtream"), "source", "epgUrl", "username" and "password".
    // An added playlist needs an id, a name and a source; an update changes the given fields of
    // the stored playlist with that id and keeps the rest of it.
    Q_INVOKABLE int requestAdd(const QVariantMap& fields);
    Q_INVOKABLE int requestUpdate(const QVariantMap& fields);
    Q_INVOKABLE int requestRemove(const QString& id);
    Q_INVOKABLE int requestSetActive(const QString& id);
    Q_INVOKABLE int requestRetest(const QString& id);

    // `base` with the edited fields of `fields` applied. Throws AppError (format) for a type name
    // that names no type, or when id, name or source end up empty.
    static Playlist withEditedFields(const Playlist& base, const QVariantMap& fields);

    // Exactly one active playlist: the first enabled one, or the first when none is.
    static QList<Playlist> normalizeActive(const QList<Playlist>& playlists);
    // Same type, source, user name and password.
    static bool sameSource(const Playlist& a, const Playlist& b);

signals:
    void stateChanged();
    // The start sequence has finished; operations called before it wait for it.
    void startFinished();
    // retesting(id) has changed.
    void retestingChanged(const QString& id);
    // An operation started from QML has ended: `error` is empty on success, else why it failed.
    void operationFinished(int operation, const QString& error);

private:
    QCoro::Task<void> start();
    QCoro::Task<void> refreshMissingExpiry();
    // Waits for the start sequence, so an early change is made to the stored list, not replacing it.
    QCoro::Task<void> untilLoaded();
    // Same, and then fails with the load's error when the file could not be read at start.
    QCoro::Task<void> untilLoadedForChange();
    void setState(QList<Playlist> next);
    void countRetest(const QString& id, int change);
    QCoro::Task<void> persist();

    QCoro::Task<void> addEdited(QVariantMap fields);
    QCoro::Task<void> updateEdited(QVariantMap fields);
    int report(QCoro::Task<void> task);

    PlaylistSourceService m_tester;
    OperationReporter m_operations;
    QList<Playlist> m_state;
    QHash<QString, int> m_retestGenerations;
    // Re-tests under way per playlist id; a newer one may start before an older one has ended.
    QHash<QString, int> m_retestsRunning;
    bool m_loaded = false;
    // Reading the file at start failed: every change fails with this error, leaves the list as it
    // is and never replaces the unreadable file.
    std::exception_ptr m_loadFailure;
};

} // namespace solvanta
