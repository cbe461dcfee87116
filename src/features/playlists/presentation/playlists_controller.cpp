/*
 * Keeps the list of playlists in memory and in the store, and runs each change as a coroutine. A
 * change waits for the start sequence, builds a new list from m_state, publishes it through
 * setState() and then saves it with persist(). Work that waits on the network reads m_state again
 * afterwards and matches by id and source, so changes made during the wait survive. The request
 * methods wrap the same coroutines for QML and report their end by number.
 */
#include "features/playlists/presentation/playlists_controller.h"

#include "core/app_error.h"
#include "features/playlists/data/playlist_store.h"

#include <QPointer>
#include <QScopeGuard>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <optional>

namespace solvanta {

namespace {

// Returns the playlist as it is when the flag already fits, so copyWith runs just for records that
// change.
Playlist withEnabled(const Playlist& playlist, bool enabled) {
    return playlist.enabled() == enabled ? playlist : playlist.copyWith({.enabled = enabled});
}

// Only `active` is enabled.
QList<Playlist> withOnlyActive(const QList<Playlist>& playlists, qsizetype active) {
    // An index outside the list enables nothing, and an empty list stays empty, so callers may
    // pass 0 without checking the size.
    QList<Playlist> next;
    next.reserve(playlists.size());
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        next.append(withEnabled(playlists[i], i == active));
    }
    return next;
}

} // namespace

PlaylistsController::PlaylistsController(QObject* parent)
    : PlaylistsController(PlaylistSourceService(), parent) {
}

PlaylistsController::PlaylistsController(PlaylistSourceService tester, QObject* parent)
    : QObject(parent)
    , m_tester(tester) {
    // The coroutine begins running here and goes on by itself after the constructor returns; its
    // end is announced by startFinished, not by the discarded task.
    start();
}

QList<Playlist> PlaylistsController::normalizeActive(const QList<Playlist>& playlists) {
    // Stays 0 when nothing is enabled, which makes the first playlist active. With flags off, on,
    // on the loop stops at index 1 and the third playlist is switched off.
    qsizetype active = 0;
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        if (playlists[i].enabled()) {
            active = i;
            break;
        }
    }
    return withOnlyActive(playlists, active);
}

// Signals only when the count crosses between zero and positive. Going from 1 to 2 gives true on
// both sides of the comparison and stays silent; going from 1 to 0 removes the entry and signals.
void PlaylistsController::countRetest(const QString& id, int change) {
    const int running = m_retestsRunning.value(id, 0) + change;
    if (running > 0) {
        m_retestsRunning.insert(id, running);
    } else {
        m_retestsRunning.remove(id);
    }
    if ((running > 0) != (running - change > 0)) {
        emit retestingChanged(id);
    }
}

// Name, EPG address and active flag are left out on purpose of the comparison: changing them does
// not make a test result or an expiry wrong.
bool PlaylistsController::sameSource(const Playlist& a, const Playlist& b) {
    return a.type() == b.type() && a.source() == b.source() && a.username() == b.username() &&
           a.password() == b.password();
}

QCoro::Task<void> PlaylistsController::start() {
    QPointer<PlaylistsController> self(this);
    std::optional<QList<Playlist>> stored;
    std::exception_ptr failure;
    try {
        stored = co_await PlaylistStore::load();
    } catch (...) {
        // The list stays empty and the unreadable file is never replaced.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!stored) {
        // The failure and the loaded flag are set before startFinished, because the operations
        // resumed by that signal read both. Loaded is set here too, or later operations would wait
        // for a signal that has already passed.
        m_loadFailure = failure;
        m_loaded = true;
        emit stateChanged();
        emit startFinished();
        co_return;
    }
    // Assigned directly instead of through setState(), so that listeners get one stateChanged with
    // both the list and the loaded flag in place.
    m_state = normalizeActive(*stored);
    // The file is rewritten at every start: with the demo playlist when there was none, and with the
    // normalised active flags. The save is queued before any waiting operation can queue its own.
    QCoro::Task<void> saving = persist();
    m_loaded = true;
    emit stateChanged();
    emit startFinished();
    try {
        co_await std::move(saving);
    } catch (...) {
        // A failed save at start leaves the previous file; the next change saves again.
    }
    if (self) {
        co_await refreshMissingExpiry();
    }
}

QCoro::Task<void> PlaylistsController::refreshMissingExpiry() {
    QPointer<PlaylistsController> self(this);
    // Walks over a copy, because m_state can be replaced during each wait. The tester is copied as
    // well, so the running request does not depend on a member of a controller that may be
    // destroyed meanwhile.
    const QList<Playlist> walk = m_state;
    const PlaylistSourceService tester = m_tester;
    for (const Playlist& asked : walk) {
        if (asked.expiresAt()) {
            continue;
        }
        const std::optional<DateTime> expiry = co_await tester.loadExpiryForPlaylist(asked);
        if (!self) {
            co_return;
        }
        if (!expiry) {
            continue;
        }
        // Starts from the current list and not from the walked copy, which would undo additions,
        // removals and edits made during the request.
        QList<Playlist> next = m_state;
        bool changed = false;
        for (Playlist& playlist : next) {
            // An account edited meanwhile is not given the expiry of the account it replaced.
            if (playlist.id() == asked.id() && sameSource(playlist, asked)) {
                playlist = playlist.copyWith({.expiresAt = *expiry});
                changed = true;
            }
        }
        // The playlist was removed or its source edited during the request, so there is nothing to
        // publish or save.
        if (!changed) {
            continue;
        }
        setState(std::move(next));
        // A failed save does not stop the walk. The expiry stays in memory and is written with the
        // next successful save, since a save writes the whole list.
        try {
            co_await persist();
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
}

QCoro::Task<void> PlaylistsController::untilLoaded() {
    // The flag must be checked first: startFinished is emitted once, so waiting for it after the
    // start would not end.
    if (!m_loaded) {
        co_await qCoro(this, &PlaylistsController::startFinished);
    }
}

QCoro::Task<void> PlaylistsController::untilLoadedForChange() {
    co_await untilLoaded();
    if (m_loadFailure) {
        // The list in memory is not the stored one: a change saved from it would replace the
        // user's playlists, and one kept only in memory would vanish at the next start unnoticed.
        std::rethrow_exception(m_loadFailure);
    }
}

void PlaylistsController::setState(QList<Playlist> next) {
    m_state = std::move(next);
    emit stateChanged();
}

QCoro::Task<void> PlaylistsController::persist() {
    // Second guard for the unreadable file, besides untilLoadedForChange(), for callers that did
    // not go through that check.
    if (m_loadFailure) {
        co_return;
    }
    co_await PlaylistStore::save(m_state);
}

QCoro::Task<void> PlaylistsController::add(Playlist playlist) {
    co_await untilLoadedForChange();
    QList<Playlist> next;
    next.reserve(m_state.size() + 1);
    for (const Playlist& existing : std::as_const(m_state)) {
        // Switching the others off before appending the new one as enabled leaves a single active
        // playlist.
        next.append(withEnabled(existing, false));
    }
    next.append(withEnabled(playlist, true));
    setState(std::move(next));
    co_await persist();
}

QCoro::Task<void> PlaylistsController::update(Playlist playlist) {
    co_await untilLoadedForChange();
    QList<Playlist> next = m_state;
    for (Playlist& existing : next) {
        if (existing.id() == playlist.id()) {
            // Takes all fields from the new record except the active flag, so an edit cannot
            // change which playlist is active. An id that matches nothing leaves the records as
            // they are.
            Playlist::Fields fields = playlist.fields();
            fields.enabled = existing.enabled();
            existing = Playlist(std::move(fields));
        }
    }
    setState(std::move(next));
    co_await persist();
}

QCoro::Task<void> PlaylistsController::remove(QString id) {
    co_await untilLoadedForChange();
    QList<Playlist> next;
    next.reserve(m_state.size());
    // Stays empty when no id matched, which later counts as "not active". Removing active A from
    // A, B, C makes B active; removing inactive B leaves A active.
    std::optional<bool> firstRemovedWasActive;
    for (const Playlist& existing : std::as_const(m_state)) {
        if (existing.id() == id) {
            if (!firstRemovedWasActive) {
                firstRemovedWasActive = existing.enabled();
            }
            continue;
        }
        next.append(existing);
    }
    if (firstRemovedWasActive.value_or(false)) {
        next = withOnlyActive(next, 0);
    }
    setState(std::move(next));
    co_await persist();
}

QCoro::Task<void> PlaylistsController::setActive(QString id) {
    co_await untilLoadedForChange();
    QList<Playlist> next;
    next.reserve(m_state.size());
    for (const Playlist& existing : std::as_const(m_state)) {
        next.append(withEnabled(existing, existing.id() == id));
    }
    setState(std::move(next));
    co_await persist();
}

QCoro::Task<void> PlaylistsController::retest(QString id) {
    QPointer<PlaylistsController> self(this);
    // Waits without failing on a load error: the list is then empty, so the id is not found and
    // the re-test ends quietly.
    co_await untilLoaded();
    std::optional<Playlist> snapshot;
    for (const Playlist& existing : std::as_const(m_state)) {
        if (existing.id() == id) {
            snapshot = existing;
            break;
        }
    }
    if (!snapshot) {
        co_return;
    }
    // Numbers the re-tests per id. If a first one takes 1 and a second takes 2 before the first
    // has answered, the first finds 2 on return and drops its result, whichever answers first.
    const int generation = m_retestGenerations.value(id, 0) + 1;
    m_retestGenerations.insert(id, generation);
    // Counted until this re-test ends, however it ends.
    countRetest(id, 1);
    // The guard runs on every way out, including an exception, and so also after the save at the
    // end. It checks self because the coroutine can outlive the controller.
    const auto uncount = qScopeGuard([self, id] {
        if (self) {
            self->countRetest(id, -1);
        }
    });
    const PlaylistSourceService tester = m_tester;
    const PlaylistTestResult result = co_await tester.test(snapshot->type(), snapshot->source(),
                                                           snapshot->username(), snapshot->password());
    if (!self || m_retestGenerations.value(id) != generation) {
        co_return; // a newer re-test of this playlist owns the result
    }
    QList<Playlist> next = m_state;
    for (Playlist& existing : next) {
        // Only the test's values are written onto the current record, so a rename made during the
        // test is kept. An edited source no longer matches the snapshot and keeps its own values.
        if (existing.id() == id && sameSource(existing, *snapshot)) {
            existing = existing.copyWith({.channelCount = result.channelCount,
                                          .lastUpdated = DateTime::now(),
                                          .verified = result.success,
                                          .statusMessage = result.message,
                                          .contentCounts = result.contentCounts,
                                          .expiresAt = result.expiresAt,
                                          .clearExpiresAt = !result.expiresAt.has_value()});
        }
    }
    setState(std::move(next));
    co_await persist();
}

Playlist PlaylistsController::withEditedFields(const Playlist& base, const QVariantMap& fields) {
    Playlist::Fields f = base.fields();
    const auto text = [&fields](const char* key, QString& field) {
        const auto it = fields.constFind(QLatin1String(key));
        // A missing key keeps the base value, while a key with an empty text overwrites it; that
        // is how a user name or password can be cleared.
        if (it != fields.constEnd()) {
            field = it->toString();
        }
    };
    text("id", f.id);
    text("name", f.name);
    text("source", f.source);
    text("epgUrl", f.epgUrl);
    text("username", f.username);
    text("password", f.password);
    if (const auto it = fields.constFind(QStringLiteral("type")); it != fields.constEnd()) {
        const QString name = it->toString();
        f.type = playlistTypeFromName(name);
        // Converting the type back to its name exposes an unknown name: the result then differs
        // from the text that was given.
        if (playlistTypeName(f.type) != name) {
            throw AppError::format(QStringLiteral("Unknown playlist type: %1").arg(name));
        }
    }
    // Trimming is just for the check, so a name of blanks is refused but accepted values are
    // stored with their spaces.
    if (f.id.isEmpty() || f.name.trimmed().isEmpty() || f.source.trimmed().isEmpty()) {
        throw AppError::format(QStringLiteral("A playlist needs an id, a name and a source"));
    }
    return Playlist(std::move(f));
}

QCoro::Task<void> PlaylistsController::addEdited(QVariantMap fields) {
    // The base is a blank playlist, so id, name and source must all come from the fields;
    // otherwise this throws before the list is touched.
    Playlist edited = withEditedFields(Playlist(Playlist::Fields()), fields);
    co_await add(std::move(edited));
}

QCoro::Task<void> PlaylistsController::updateEdited(QVariantMap fields) {
    QPointer<PlaylistsController> self(this);
    // The search below needs the stored list; before loading has ended, m_state is empty and no id
    // would be found.
    co_await untilLoaded();
    if (!self) {
        co_return;
    }
    const QString id = fields.value(QStringLiteral("id")).toString();
    const auto it =
        std::find_if(m_state.cbegin(), m_state.cend(), [&id](const Playlist& p) { return p.id() == id; });
    if (it == m_state.cend()) {
        throw AppError::format(QStringLiteral("No playlist has the id %1").arg(id));
    }
    co_await update(withEditedFields(*it, fields));
}

int PlaylistsController::report(QCoro::Task<void> task) {
    // Returns the number under which operationFinished later reports the result, so QML can tell
    // several running operations apart.
    return m_operations.start(this, std::move(task), [this](int operation, const QString& error) {
        emit operationFinished(operation, error);
    });
}

int PlaylistsController::requestAdd(const QVariantMap& fields) {
    return report(addEdited(fields));
}

int PlaylistsController::requestUpdate(const QVariantMap& fields) {
    return report(updateEdited(fields));
}

int PlaylistsController::requestRemove(const QString& id) {
    return report(remove(id));
}

int PlaylistsController::requestSetActive(const QString& id) {
    return report(setActive(id));
}

int PlaylistsController::requestRetest(const QString& id) {
    return report(retest(id));
}

} // namespace solvanta
