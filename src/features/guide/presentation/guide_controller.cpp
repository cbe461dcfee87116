/*
 * Holds the current guide index and decides when to replace it. With sources given, the stored
 * guide is loaded first; catalogChanged() waits for that, then compares fingerprint and age and
 * calls refreshNow() when either no longer fits. New indexes go through adopt(), which raises the
 * revision and signals. The coroutines may outlast the controller, so after an await they check a
 * QPointer to it before touching members. `m_busy` admits one refresh at a time.
 */
#include "features/guide/presentation/guide_controller.h"

#include "app/app_strings_scope.h"
#include "core/app_error.h"
#include "core/text/credential_masking.h"
#include "features/catalog/presentation/catalog_controller.h"
#include "features/playlists/data/playlist_store.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace solvanta {

namespace {

// Counts with thousands grouping: "3.000" in German; the other languages keep Western digits.
QString groupedCount(AppLanguage language, int count) {
    const QLocale locale(language == AppLanguage::de ? QLocale::German : QLocale::English);
    return locale.toString(count);
}

QList<Playlist> activeOf(const QList<Playlist>& playlists) {
    QList<Playlist> active;
    for (const Playlist& playlist : playlists) {
        if (playlist.enabled()) {
            active.append(playlist);
        }
    }
    return active;
}

} // namespace

GuideController::Sources GuideController::defaultSources(CatalogController* catalog) {
    Sources sources;
    sources.loadPlaylists = [] {
        return PlaylistStore::load();
    };
    // The function may be called after the catalog is gone; it then yields no entries.
    QPointer<CatalogController> held(catalog);
    sources.liveEntries = [held] {
        return held ? held->liveEntries() : QList<IptvEntry>();
    };
    return sources;
}

// Without sources there is nothing to load, so the stored guide counts as read and
// whenStoredRead() completes at once. A language change is passed on as guideChanged because
// `diagnostics` is translated text; the revision stays the same.
GuideController::GuideController(QObject* parent)
    : QObject(parent)
    , m_guide(guide::GuideIndex::fromProgrammes({}))
    , m_storedRead(true) {
    connect(&AppStringsScope::instance(), &AppStringsScope::languageChanged, this,
            &GuideController::guideChanged);
}

GuideController::GuideController(Sources sources, QObject* parent)
    : GuideController(parent) {
    m_sources = std::move(sources);
    // Undoes the value set by the delegated constructor before loading starts; otherwise a
    // freshness check could run ahead of the stored guide.
    m_storedRead = false;
    readStored();
}

QString GuideController::diagnostics() const {
    const AppStrings strings = AppStringsScope::instance().strings();
    return strings.text(u"guideDiagnostics",
                        {{u"matched"_qs, groupedCount(strings.language(), m_guide->matchedCount())},
                         {u"channels"_qs, groupedCount(strings.language(), m_guide->channelCount())}});
}

void GuideController::adopt(std::shared_ptr<const guide::GuideIndex> index) {
    // An empty index stands in for null, since diagnostics() and the pages use the guide without a
    // check.
    if (!index) {
        index = guide::GuideIndex::fromProgrammes({});
    }
    m_guide = std::move(index);
    ++m_revision;
    emit guideChanged();
}

void GuideController::setBusy(bool busy) {
    if (m_busy != busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

QCoro::Task<void> GuideController::readStored() {
    QPointer<GuideController> self(this);
    // A copy in the coroutine's frame, so that loading can go on even if the controller is
    // destroyed meanwhile.
    const guide::GuideStore store = m_sources->store;
    std::optional<guide::StoredGuide> stored;
    try {
        stored = co_await store.load();
    } catch (...) {
        // A damaged or unreadable guide is read afresh from its sources.
    }
    if (!self) {
        co_return;
    }
    // A refresh that finished meanwhile is newer than what was stored.
    if (stored && m_readAt.isNull()) {
        m_fingerprint = stored->fingerprint;
        m_readAt = stored->savedAt;
        adopt(stored->index);
    }
    // Reached after a failed load too, or whenStoredRead() would wait forever. The flag is set
    // before the signal so that later callers do not wait for a signal already sent.
    m_storedRead = true;
    emit storedRead();
}

QCoro::Task<void> GuideController::whenStoredRead() {
    if (!m_storedRead) {
        co_await qCoro(this, &GuideController::storedRead);
    }
}

// The order counts: the same channels in another sequence give another fingerprint and so lead to
// a new reading.
QString GuideController::fingerprint(const QList<Playlist>& active, const QList<IptvEntry>& liveEntries) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString& text) {
        hash.addData(text.toUtf8());
        // The zero byte marks where a field ends: without it "ab" followed by "c" would hash like
        // "a" followed by "bc".
        hash.addData(QByteArrayView("\0", 1));
    };
    for (const Playlist& playlist : active) {
        add(playlist.id());
        add(playlist.source());
        add(playlist.epgUrl());
        add(playlist.username());
    }
    add(QStringLiteral("--"));
    for (const IptvEntry& entry : liveEntries) {
        add(entry.id());
        add(entry.name());
        add(entry.tvgId());
    }
    return QString::fromLatin1(hash.result().toHex());
}

void GuideController::catalogChanged() {
    if (m_sources) {
        checkFreshness();
    }
}

QCoro::Task<void> GuideController::checkFreshness() {
    QPointer<GuideController> self(this);
    try {
        co_await whenStoredRead();
        if (!self) {
            co_return;
        }
        const QList<Playlist> active = activeOf(co_await m_sources->loadPlaylists());
        // `self` is tested first because `m_busy` belongs to the object. With no active playlist
        // the current guide simply stays.
        if (!self || active.isEmpty() || m_busy) {
            co_return;
        }
        const QString current = fingerprint(active, m_sources->liveEntries());
        const QDateTime now = m_sources->now();
        // A guide exactly 12 hours old (43200 seconds) is already old. A reading time in the
        // future, as after the clock was set back, also counts as old; its negative age would
        // otherwise pass as fresh.
        const bool old = m_readAt.isNull() || m_readAt.secsTo(now) >= std::chrono::seconds(maxAge).count() ||
                         m_readAt > now;
        if (current != m_fingerprint || old) {
            co_await refreshNow();
        }
    } catch (...) {
        // The playlists could not be read: the guide stays as it is until the next change.
    }
}

void GuideController::refresh() {
    // The returned task may be dropped: a QCoro task starts at once and runs on without its
    // handle.
    refreshNow();
}

QCoro::Task<void> GuideController::refreshNow() {
    if (!m_sources) {
        co_return;
    }
    if (m_busy) {
        // Requests made during a refresh merge into one more round of the loop, however many there
        // are.
        m_refreshAgain = true;
        co_return;
    }
    QPointer<GuideController> self(this);
    setBusy(true);
    do {
        // Cleared at the start of a round, so that a request arriving during its awaits is still
        // seen at the end.
        m_refreshAgain = false;
        // A copy keeps the functions, the store and the limits alive across the awaits, even if
        // the controller is destroyed.
        const Sources sources = *m_sources;
        QString failure;
        try {
            const QList<Playlist> active = activeOf(co_await sources.loadPlaylists());
            if (!self) {
                co_return;
            }
            // Channels and time are taken once, before the download. Index, fingerprint and
            // reading time thus describe the same state, and a catalog that changes meanwhile
            // shows up as a different fingerprint at the next check.
            const QList<IptvEntry> live = sources.liveEntries();
            const QDateTime now = sources.now();
            QStringList addresses;
            for (const Playlist& playlist : active) {
                const std::optional<QStringList> unknownHeader;
                addresses += co_await guide::guideAddresses(playlist, unknownHeader, sources.limits);
            }
            std::shared_ptr<const guide::GuideIndex> index;
            // Having no guide address is a success: the empty index is adopted with a fingerprint
            // and time, so it is not read again until something changes or it grows old.
            if (addresses.isEmpty()) {
                index = guide::GuideIndex::fromProgrammes({}, int(live.size()));
            } else {
                index = co_await guide::readGuides(addresses, live, now, sources.limits);
            }
            if (!self) {
                co_return;
            }
            const QString readFor = fingerprint(active, live);
            m_fingerprint = readFor;
            m_readAt = now;
            // Cleared before adopt(), whose signal also announces `error`. Saving comes last, so a
            // failed save still leaves the new guide on show and only reports the error.
            m_error.clear();
            adopt(index);
            // Named, not a braced temporary in the awaited call: g++ 12 destroys such a temporary
            // twice, and the guide's shared index lost a reference each time.
            guide::StoredGuide stored{index, now, readFor};
            co_await sources.store.save(std::move(stored));
        } catch (...) {
            // Only the masked text leaves the handler; the member is set below, once the
            // controller is known to exist.
            failure = text::maskedCredentials(errorMessage(std::current_exception()));
        }
        if (!self) {
            co_return;
        }
        // If reading failed before adopt(), the guide, its fingerprint and its time are unchanged,
        // so the next check judges them as before. The revision does not grow here.
        if (!failure.isEmpty()) {
            m_error = failure;
            emit guideChanged();
        }
    } while (m_refreshAgain);
    setBusy(false);
}

} // namespace solvanta
