#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The player's icons in the line style of AppIcon, whose names it also draws: "pause", "replay10",
// "forward10", "skipPrevious", "skipNext", "volume", "volumeOff", "audioTrack", "subtitles",
// "fullscreen", "fullscreenExit", "info", "calendar", "error", "refresh", "openInNew", "check".
// `mirrored` flips the icon horizontally.
class PlayerIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged FINAL)

public:
    explicit PlayerIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

    void paint(QPainter* painter) override;

    static QPainterPath playerIconPath(const QString& name, bool* filled);

signals:
    void nameChanged();
    void colorChanged();
    void mirroredChanged();

private:
    QString m_name;
    QColor m_color{Qt::white};
    bool m_mirrored = false;
};

} // namespace solvanta
