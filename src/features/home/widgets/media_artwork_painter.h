#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QQuickImageProvider>
#include <QSize>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The painted placeholder of an item without artwork: a diagonal gradient of the colours, seven
// soft light circles placed by a generator seeded from the seed text, and a dark wave. The same
// colours and seed give the same picture on every run and every platform.
class MediaArtworkPainter {
public:
    // A stable hash of the seed text (FNV-1a over its UTF-8 bytes).
    static quint32 seedHash(const QString& seed);
    static QImage render(const QSize& size, const QList<QColor>& colors, quint32 seed);
};

// Renders placeholders for QML images on the image loader's threads, so that many tiles at once
// do not stall the UI thread. Ids are "<colours as #aarrggbb joined by '-'>/<seed hash>".
class MediaArtworkImageProvider : public QQuickImageProvider {
public:
    static constexpr const char* providerId = "media-artwork";
    MediaArtworkImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

// The image source of one placeholder; repaints only when the colours or the seed change.
class MediaArtworkSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QString seed READ seed WRITE setSeed NOTIFY sourceChanged FINAL)
    Q_PROPERTY(QUrl source READ source NOTIFY sourceChanged FINAL)

public:
    explicit MediaArtworkSource(QObject* parent = nullptr);

    QVariantList colors() const;
    void setColors(const QVariantList& colors);
    QString seed() const { return m_seed; }
    void setSeed(const QString& seed);
    QUrl source() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sourceChanged();

private:
    QList<QColor> m_colors;
    QString m_seed;
};

} // namespace solvanta
