#include "core/widgets/artwork_cache.h"

#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QPointer>

namespace solvanta {

namespace {

QCoro::Task<void> download(QNetworkAccessManager* network, QString address, artwork::Limits limits,
                           QPointer<ArtworkEntry> entry,
                           std::function<void(std::optional<QByteArray>)> done) {
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await artwork::load(*network, address, limits);
    } catch (...) {
        bytes.reset(); // any failure shows the placeholder
    }
    if (entry) {
        done(std::move(bytes));
    }
}

} // namespace

ArtworkCache::ArtworkCache()
    : m_network(std::make_unique<QNetworkAccessManager>()) {
    // Redirects are followed by the loader itself, hop by hop.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ArtworkCache& ArtworkCache::instance() {
    static ArtworkCache* cache = new ArtworkCache();
    return *cache;
}

ArtworkEntry* ArtworkCache::entry(const QString& address) {
    if (ArtworkEntry* existing = m_entries.value(address)) {
        return existing;
    }
    auto* created = new ArtworkEntry(this);
    m_entries.insert(address, created);
    ++m_started;
    download(m_network.get(), address, m_limits, created,
             [this, address, created](std::optional<QByteArray> bytes) {
                 store(address, created, std::move(bytes));
             });
    return created;
}

void ArtworkCache::store(const QString& address, ArtworkEntry* entry, std::optional<QByteArray> bytes) {
    if (bytes && !bytes->isEmpty()) {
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
