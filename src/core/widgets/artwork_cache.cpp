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

ArtworkCache::ArtworkCache()
    : m_network(std::make_unique<QNetworkAccessManager>()) {
    // Redirects are followed by the loader itself, hop by hop.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ArtworkCache::~ArtworkCache() = default;

ArtworkCache& ArtworkCache::instance() {
    // Lives until the process ends: downloads still running at exit are simply dropped.
    static ArtworkCache* cache = new ArtworkCache();
    return *cache;
}

ArtworkEntry* ArtworkCache::entry(const QString& address) {
    if (ArtworkEntry* existing = m_entries.value(address)) {
        return existing;
    }
    auto* created = new ArtworkEntry(this);
    m_entries.insert(address, created);
    const QString server = serverOf(address);
    m_servers[server].waiting.enqueue(address);
    startWaiting(server);
    return created;
}

void ArtworkCache::startWaiting(const QString& server) {
    Server& queue = m_servers[server];
    while (queue.running < parallelPerServer && !queue.waiting.isEmpty()) {
        ++queue.running;
        download(queue.waiting.dequeue(), server);
    }
}

QCoro::Task<void> ArtworkCache::download(QString address, QString server) {
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await artwork::load(*m_network, address, m_limits);
    } catch (...) {
        bytes.reset(); // any failure shows the placeholder
    }
    store(address, std::move(bytes));
    --m_servers[server].running;
    startWaiting(server);
}

void ArtworkCache::store(const QString& address, std::optional<QByteArray> bytes) {
    ArtworkEntry* entry = m_entries.value(address);
    // A body cut at the size limit is no whole image: it is not kept, the placeholder stays.
    if (bytes && !bytes->isEmpty() && bytes->size() <= m_limits.maxBodyBytes) {
        QMutexLocker lock(&m_bytesMutex);
        m_bytes.insert(address, *bytes);
        entry->m_state = ArtworkEntry::State::Loaded;
    } else {
        entry->m_state = ArtworkEntry::State::Failed;
    }
    emit entry->finished();
}

std::optional<QByteArray> ArtworkCache::bytes(const QString& address) const {
    QMutexLocker lock(&m_bytesMutex);
    const auto it = m_bytes.constFind(address);
    if (it == m_bytes.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace solvanta
