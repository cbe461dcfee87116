#include "core/widgets/artwork_cache.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QUrl>

namespace solvanta {

namespace {

// Requests to one scheme, host and port share the network client's connections to it.
QString serverOf(const QString& address) {
    const QUrl url(address);
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') +
           QString::number(url.port(-1));
}

} // namespace

ArtworkCache::ArtworkCache(QObject* parent)
    : QObject(parent)
    , m_network(std::make_unique<QNetworkAccessManager>()) {
    // Redirects are followed by the loader itself, hop by hop.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ArtworkCache::~ArtworkCache() {
    // Ends every running download before the network client goes; they end without storing.
    m_stopper.stop();
}

ArtworkCache& ArtworkCache::instance() {
    // Lives until the process ends: downloads still running at exit are simply dropped.
    static ArtworkCache* cache = new ArtworkCache();
    return *cache;
}

ArtworkEntry* ArtworkCache::acquire(const QString& address) {
    const QString server = serverOf(address);
    auto it = m_entries.find(address);
    if (it != m_entries.end()) {
        ++it->displays;
        if (it->entry->state() == ArtworkEntry::State::Loaded) {
            bytes(address); // shown again: the most recently used now
        } else if (!it->started) {
            // Wanted again while waiting: it is on screen now, so it goes first.
            QList<QString>& waiting = m_servers[server].waiting;
            waiting.removeOne(address);
            waiting.append(address);
        }
        return it->entry;
    }
    auto* created = new ArtworkEntry(this);
    m_entries.insert(address, Wanted{created, 1, false});
    m_servers[server].waiting.append(address);
    startWaiting(server);
    return created;
}

void ArtworkCache::release(const QString& address) {
    auto it = m_entries.find(address);
    if (it == m_entries.end() || it->displays == 0) {
        return;
    }
    if (--it->displays > 0 || it->started) {
        return;
    }
    // Nobody waits for it and it has not started: drop it, a later display asks afresh.
    m_servers[serverOf(address)].waiting.removeOne(address);
    it->entry->deleteLater();
    m_entries.erase(it);
}

void ArtworkCache::startWaiting(const QString& server) {
    Server& queue = m_servers[server];
    while (queue.running < parallelPerServer && !queue.waiting.isEmpty()) {
        const QString address = queue.waiting.takeLast();
        m_entries[address].started = true;
        ++queue.running;
        ++m_downloadsStarted;
        download(address, server);
    }
}

QCoro::Task<void> ArtworkCache::download(QString address, QString server) {
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await artwork::load(*m_network, address, m_limits, &m_stopper);
    } catch (...) {
        bytes.reset(); // any failure shows the placeholder
    }
    if (m_stopper.stopped()) {
        co_return; // the cache is going
    }
    store(address, std::move(bytes));
    --m_servers[server].running;
    startWaiting(server);
}

void ArtworkCache::store(const QString& address, std::optional<QByteArray> bytes) {
    ArtworkEntry* entry = m_entries.value(address).entry;
    if (!entry) {
        return;
    }
    // A body cut at the size limit is no whole image: it is not kept, the placeholder stays.
    if (bytes && !bytes->isEmpty() && bytes->size() <= m_limits.maxBodyBytes) {
        {
            QMutexLocker lock(&m_bytesMutex);
            m_uses.push_back(address);
            m_heldBytes += bytes->size();
            m_bytes.insert(address, Held{*bytes, std::prev(m_uses.end())});
        }
        entry->m_state = ArtworkEntry::State::Loaded;
        emit entry->finished();
        evictOverBound();
    } else {
        entry->m_state = ArtworkEntry::State::Failed;
        emit entry->finished();
    }
}

void ArtworkCache::evictOverBound() {
    QStringList evicted;
    {
        QMutexLocker lock(&m_bytesMutex);
        // The most recently used image stays, however large it is.
        while (m_heldBytes > m_maxBytes && m_uses.size() > 1) {
            const QString oldest = m_uses.front();
            m_uses.pop_front();
            const auto held = m_bytes.find(oldest);
            m_heldBytes -= held->bytes.size();
            m_bytes.erase(held);
            evicted << oldest;
        }
    }
    for (const QString& address : evicted) {
        const auto it = m_entries.find(address);
        if (it != m_entries.end()) {
            it->entry->deleteLater();
            m_entries.erase(it);
        }
    }
}

void ArtworkCache::setMaxBytes(qint64 bytes) {
    m_maxBytes = bytes;
    evictOverBound();
}

qint64 ArtworkCache::heldBytes() const {
    QMutexLocker lock(&m_bytesMutex);
    return m_heldBytes;
}

std::optional<QByteArray> ArtworkCache::bytes(const QString& address) const {
    QMutexLocker lock(&m_bytesMutex);
    const auto it = m_bytes.constFind(address);
    if (it == m_bytes.constEnd()) {
        return std::nullopt;
    }
    m_uses.splice(m_uses.end(), m_uses, it->use);
    return it->bytes;
}

} // namespace solvanta
