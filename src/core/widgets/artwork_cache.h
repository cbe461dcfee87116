#pragma once

#include "core/widgets/artwork_loader.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <QNetworkAccessManager>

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

// The process-wide memory cache of image downloads, keyed by the normalised address. An address
// is downloaded at most once per run: displays that ask while it is pending share the download,
// and every later display gets the same result, a failure included. Nothing is written to disk.
// Downloads run on the UI thread through one network client; their bytes are read by the image
// decoder on its own threads through `bytes`.
class ArtworkCache : public QObject {
    Q_OBJECT
public:
    static ArtworkCache& instance();

    // The entry of a normalised address, starting its download when it is asked for the first time.
    // UI thread only.
    ArtworkEntry* entry(const QString& address);
    // The bytes of a finished download; nothing while pending or after a failure. Any thread.
    std::optional<QByteArray> bytes(const QString& address) const;

    // Number of downloads started in this run.
    int downloadsStarted() const { return m_started; }
    // Tests shorten the time limits.
    void setLimits(const artwork::Limits& limits) { m_limits = limits; }
    artwork::Limits limits() const { return m_limits; }

private:
    ArtworkCache();
    void store(const QString& address, ArtworkEntry* entry, std::optional<QByteArray> bytes);

    std::unique_ptr<QNetworkAccessManager> m_network;
    artwork::Limits m_limits;
    QHash<QString, ArtworkEntry*> m_entries;
    int m_started = 0;

    mutable QMutex m_bytesMutex;
    QHash<QString, QByteArray> m_bytes;
};

} // namespace solvanta
