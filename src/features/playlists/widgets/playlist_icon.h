#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace solvanta {

// The line icons of the playlist pages, drawn like AppIcon (24-unit grid, scaled to the item):
// "plus", "playlistAdd", "edit", "refresh", "delete", "info", "link", "folder", "key", "eye",
// "eyeOff", "checkCircle", "errorCircle", "save". Any other name is drawn as AppIcon draws it.
class PlaylistIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)

public:
    explicit PlaylistIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

    static QPainterPath iconPath(const QString& name, bool* filled = nullptr);

signals:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color{Qt::white};
};

} // namespace solvanta
