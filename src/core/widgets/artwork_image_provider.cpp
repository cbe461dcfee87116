/*
 * Serves QML image requests from bytes the artwork cache already holds. The id is decoded back to
 * the address, the cache is asked for its bytes, which also counts as a use, and the decoder
 * scales them while reading. Nothing is downloaded here: bytes that are pending, failed or evicted
 * give a null image.
 */
#include "core/widgets/artwork_image_provider.h"

#include "core/thread_priority.h"
#include "core/widgets/artwork_cache.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace solvanta {

ArtworkImageProvider::ArtworkImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQuickImageProvider::ForceAsynchronousImageLoading) {
}

QString ArtworkImageProvider::idFor(const QString& address) {
    // Base64url keeps the address intact through the image URL, whatever characters it holds.
    return QString::fromLatin1(
        address.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString ArtworkImageProvider::addressFor(const QString& id) {
    return QString::fromUtf8(QByteArray::fromBase64(id.toLatin1(), QByteArray::Base64UrlEncoding));
}

QImage ArtworkImageProvider::decode(const QByteArray& bytes, const QSize& box) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid() && (box.width() > 0 || box.height() > 0)) {
        const qreal sx = box.width() > 0 ? qreal(box.width()) / natural.width() : 0;
        const qreal sy = box.height() > 0 ? qreal(box.height()) / natural.height() : 0;
        // The larger factor makes the image cover the box: 1000x500 for 200x200 gives 0.2 and 0.4,
        // so 400x200. An open side counts as 0 and drops out.
        const qreal scale = std::max(sx, sy);
        // Small images are never enlarged.
        if (scale > 0 && scale < 1) {
            reader.setScaledSize(QSize(std::max(1, qRound(natural.width() * scale)),
                                       std::max(1, qRound(natural.height() * scale))));
        }
    }
    return reader.read();
}

QImage ArtworkImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The engine's image thread; decoding must not take a core from the UI thread while a list scrolls.
    static thread_local const bool lowered = (lowerCurrentThreadPriority(), true);
    Q_UNUSED(lowered);
    const auto bytes = ArtworkCache::instance().bytes(addressFor(id));
    QImage image = bytes ? decode(*bytes, requestedSize) : QImage();
    if (size) {
        *size = image.size();
    }
    return image;
}

} // namespace solvanta
