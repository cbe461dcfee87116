/*
 * Turns a raw artwork address into a load status and an image source by following an entry of the
 * process-wide cache. Nothing is requested before componentComplete; from then on each changed
 * address runs resolve, which gives up the previous address before it acquires the next. The
 * status and the source both follow from m_status, so stateChanged announces them together.
 */
#include "core/widgets/network_artwork_source.h"

#include "core/widgets/artwork_cache.h"
#include "core/widgets/artwork_image_provider.h"

#include <QQmlEngine>

namespace solvanta {

ArtworkSource::ArtworkSource(QObject* parent)
    : QObject(parent) {
}

ArtworkSource::~ArtworkSource() {
    releaseAddress();
}

void ArtworkSource::setUrl(const QString& url) {
    if (url == m_url) {
        return;
    }
    m_url = url;
    emit urlChanged();
    // Until completion the address is only stored, so values replaced during creation start no
    // download.
    if (m_complete) {
        resolve();
    }
}

void ArtworkSource::componentComplete() {
    m_complete = true;
    if (QQmlEngine* engine = qmlEngine(this);
        engine && !engine->imageProvider(QString::fromLatin1(ArtworkImageProvider::providerId))) {
        engine->addImageProvider(QString::fromLatin1(ArtworkImageProvider::providerId),
                                 new ArtworkImageProvider());
    }
    resolve();
}

void ArtworkSource::releaseAddress() {
    // The flag pairs each acquire with one release; a repeated call does nothing.
    if (m_holding) {
        m_holding = false;
        ArtworkCache::instance().release(m_address);
    }
}

void ArtworkSource::resolve() {
    if (m_pending) {
        // Otherwise the end of the previous address' download would set the status of the new one.
        disconnect(m_pending, nullptr, this, nullptr);
        m_pending = nullptr;
    }
    releaseAddress();
    m_address.clear();
    m_status = Unusable;
    if (const auto address = artwork::normalizeUrl(m_url)) {
        m_address = *address;
        m_holding = true;
        follow(ArtworkCache::instance().acquire(m_address));
    }
    emit stateChanged();
}

// The status is taken from the entry when it is known; the cache may drop the entry later (to keep
// within its bound) without taking the image from a display that shows it.
void ArtworkSource::follow(ArtworkEntry* entry) {
    switch (entry->state()) {
    case ArtworkEntry::State::Pending: {
        m_status = Loading;
        m_pending = entry;
        connect(entry, &ArtworkEntry::finished, this, [this, entry] {
            // One end is enough: the connection goes, and follow reads the entry's state again.
            // The signal is emitted here because resolve has long returned.
            disconnect(entry, nullptr, this, nullptr);
            m_pending = nullptr;
            follow(entry);
            emit stateChanged();
        });
        break;
    }
    case ArtworkEntry::State::Loaded:
        m_status = Ready;
        break;
    case ArtworkEntry::State::Failed:
        m_status = Failed;
        break;
    }
}

ArtworkSource::Status ArtworkSource::status() const {
    return m_status;
}

QUrl ArtworkSource::source() const {
    if (status() != Ready) {
        return {};
    }
    return QUrl(QStringLiteral("image://") + QString::fromLatin1(ArtworkImageProvider::providerId) +
                QLatin1Char('/') + ArtworkImageProvider::idFor(m_address));
}

} // namespace solvanta
