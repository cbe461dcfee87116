#pragma once

#include "core/widgets/artwork_loader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <list>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace solvanta {

// The download of one image address: pending until it has finished, then loaded (with bytes)
// or failed. It never changes after that.
class ArtworkEntry : public QObject {
    Q_OBJECT
public:
    enum class State { Pending, Loaded, Failed };
    explicit ArtworkEntry(QObject* parent = nullptr)
        : QObject(parent) {}
    State state() const { return m_state; }

signals:
    void finished();

private:
    friend class ArtworkCache;
    State m_state = State::Pending;
};

// The process-wide memory cache of image downloads, keyed by the normalised address. Displays that
// ask for an address while it is pending share its download, and every later display gets the same
// result while it is cached.
//
// Bounded: the bytes of loaded images together stay within `maxBytes`; the least recently shown
// image goes first, and a display of it after that downloads it again. A failed address keeps a
// small marker without bytes for the rest of the run, so it is never tried again.
//
// Visible first: at most `parallelPerServer` downloads run against one server at a time, so that
// the time limits of a download only run while it is really under way. The others wait, and the
// one asked for last starts first: when a grid scrolls fast, the tiles now on screen are not queued
// behind the hundreds it passed. A waiting download that no display wants any more (its tile left
// the screen) is dropped without a request. A download that has started runs to its end, or until
// the cache goes: its destruction ends the running downloads at once, without a result.
//
// Downloads run on the UI thread through one network client; the image decoder reads the bytes on
// its own threads through `bytes`.
class ArtworkCache : public QObject {
    Q_OBJECT
public:
    static constexpr int parallelPerServer = 6;
    static constexpr qint64 defaultMaxBytes = 192LL * 1024 * 1024;

    static ArtworkCache& instance();
    // A cache of its own (tests); the program uses `instance`.
    explicit ArtworkCache(QObject* parent = nullptr);
    ~ArtworkCache() override;

    // The entry of a normalised address for one display that wants it, starting or queueing its
    // download when it is not cached. Each call is paired with one `release` when the display no
    // longer waits for it. UI thread only.
    ArtworkEntry* acquire(const QString& address);
    void release(const QString& address);
    // The bytes of a finished download, counted as a use; nothing while pending, after a failure or
    // after eviction. Any thread.
    std::optional<QByteArray> bytes(const QString& address) const;

    // Number of downloads started in this run.
    int downloadsStarted() const { return m_downloadsStarted; }
    // Bytes of the loaded images held now.
    qint64 heldBytes() const;
    qint64 maxBytes() const { return m_maxBytes; }
    void setMaxBytes(qint64 bytes);
    // Tests shorten the time limits.
    void setLimits(const artwork::Limits& limits) { m_limits = limits; }
    artwork::Limits limits() const { return m_limits; }

private:
    struct Wanted {
        ArtworkEntry* entry = nullptr;
        int displays = 0;
        bool started = false;
    };
    struct Server {
        int running = 0;
        // Oldest first; the last one starts next.
        QList<QString> waiting;
    };
    struct Held {
        QByteArray bytes;
        std::list<QString>::iterator use;
    };

    void startWaiting(const QString& server);
    QCoro::Task<void> download(QString address, QString server);
    void store(const QString& address, std::optional<QByteArray> bytes);
    void evictOverBound();

    std::unique_ptr<QNetworkAccessManager> m_network;
    artwork::Stopper m_stopper;
    artwork::Limits m_limits;
    QHash<QString, Wanted> m_entries;
    QHash<QString, Server> m_servers;
    int m_downloadsStarted = 0;
    qint64 m_maxBytes = defaultMaxBytes;

    mutable QMutex m_bytesMutex; // guards the three below
    QHash<QString, Held> m_bytes;
    // Least recently used first.
    mutable std::list<QString> m_uses;
    qint64 m_heldBytes = 0;
};

} // namespace solvanta
