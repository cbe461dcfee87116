#pragma once

#include "core/widgets/artwork_loader.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>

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

// The process-wide memory cache of image downloads, keyed by the normalised address. An address
// is downloaded at most once per run: displays that ask while it is pending share the download,
// and every later display gets the same result, a failure included. Nothing is written to disk.
//
// Downloads run on the UI thread through one network client. At most `parallelPerServer` of them
// run against one server at a time and the others wait their turn, so that the time limits of a
// download only run while it is really under way (the network client would otherwise hold the
// surplus requests back while their limits run out). The bytes are read by the image decoder on
// its own threads through `bytes`.
class ArtworkCache : public QObject {
    Q_OBJECT
public:
    static constexpr int parallelPerServer = 6;

    static ArtworkCache& instance();

    // The entry of a normalised address, starting its download when it is asked for the first time.
    // UI thread only.
    ArtworkEntry* entry(const QString& address);
    // The bytes of a finished download; nothing while pending or after a failure. Any thread.
    std::optional<QByteArray> bytes(const QString& address) const;

    // Number of addresses whose download was started in this run.
    int downloadsStarted() const { return m_entries.size(); }
    // Tests shorten the time limits.
    void setLimits(const artwork::Limits& limits) { m_limits = limits; }
    artwork::Limits limits() const { return m_limits; }

private:
    struct Server {
        int running = 0;
        QQueue<QString> waiting;
    };

    ArtworkCache();
    ~ArtworkCache() override;
    void startWaiting(const QString& server);
    QCoro::Task<void> download(QString address, QString server);
    void store(const QString& address, std::optional<QByteArray> bytes);

    std::unique_ptr<QNetworkAccessManager> m_network;
    artwork::Limits m_limits;
    QHash<QString, ArtworkEntry*> m_entries;
    QHash<QString, Server> m_servers;

    mutable QMutex m_bytesMutex;
    QHash<QString, QByteArray> m_bytes;
};

} // namespace solvanta
