#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// A line icon of the application, drawn with anti-aliased strokes on a 24-unit grid and scaled to
// the item. Names: the frame, libraries and settings: "home", "film", "television", "broadcast",
// "starOutline", "star", "playlist", "gear", "search", "menu", "arrowForward", "arrowBack", "play",
// "clear", "info", "lock", "delete", "save", "restore", "encryption", "grid", "history", "refresh",
// "collection"; the player: "pause", "replay10", "forward10", "skipPrevious", "skipNext", "volume",
// "volumeOff", "audioTrack", "subtitles", "fullscreen", "fullscreenExit", "playerInfo",
// "calendar", "error", "openInNew", "check"; the playlist pages: "plus", "playlistAdd", "edit",
// "playlistRefresh", "playlistInfo", "link", "folder", "key", "eye", "eyeOff", "checkCircle",
// "errorCircle", "playlistSave". An unknown name draws nothing. `mirrored` flips the icon
// horizontally (directional icons in right-to-left layouts).
class AppIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged FINAL)

public:
    explicit AppIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);

    void paint(QPainter* painter) override;

    // The outline of an icon on the 24-unit grid; strokes unless `filled` says otherwise.
    static QPainterPath iconPath(const QString& name, bool* filled = nullptr);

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
