#pragma once

#include <QQuickImageProvider>

namespace solvanta {

// Decodes downloaded artwork for QML images on the image loader's threads, never on the UI
// thread. Image sources are "image://artwork/" + `idFor(address)`; a requested size decodes the
// image just large enough to cover that box.
class ArtworkImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "artwork";

    ArtworkImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    static QString idFor(const QString& address);
    static QString addressFor(const QString& id);
    // Decodes image bytes scaled down to cover `box` (no scaling when the box is empty); a null
    // image when the bytes are no image.
    static QImage decode(const QByteArray& bytes, const QSize& box);
};

} // namespace solvanta
