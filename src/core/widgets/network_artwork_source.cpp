#include "core/widgets/network_artwork_source.h"

#include "core/widgets/artwork_cache.h"
#include "core/widgets/artwork_image_provider.h"

#include <QQmlEngine>

namespace solvanta {

ArtworkSource::ArtworkSource(QObject* parent)
    : QObject(parent) {
}

void ArtworkSource::setUrl(const QString& url) {
    if (url == m_url) {
        return;
    }
    m_url = url;
    emit urlChanged();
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

void ArtworkSource::resolve() {
    if (m_entry) {
        disconnect(m_entry, nullptr, this, nullptr);
    }
    m_entry = nullptr;
    m_address.clear();
    if (const auto address = artwork::normalizeUrl(m_url)) {
        m_address = *address;
        m_entry = ArtworkCache::instance().entry(m_address);
        if (m_entry->state() == ArtworkEntry::State::Pending) {
            connect(m_entry, &ArtworkEntry::finished, this, &ArtworkSource::stateChanged);
        }
    }
    emit stateChanged();
}

ArtworkSource::Status ArtworkSource::status() const {
    if (!m_entry) {
        return Unusable;
    }
    switch (m_entry->state()) {
    case ArtworkEntry::State::Pending:
        return Loading;
    case ArtworkEntry::State::Loaded:
        return Ready;
    case ArtworkEntry::State::Failed:
        return Failed;
    }
    return Failed;
}

QUrl ArtworkSource::source() const {
    if (status() != Ready) {
        return {};
    }
    return QUrl(QStringLiteral("image://") + QString::fromLatin1(ArtworkImageProvider::providerId) +
                QLatin1Char('/') + ArtworkImageProvider::idFor(m_address));
}

} // namespace solvanta
