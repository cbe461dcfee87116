/*
 * Draws a named icon as a vector path laid out on a 24 by 24 grid. Changing the name or color
 * requests a repaint, and paint() then asks iconPath() for the path, centres the grid in the item
 * and strokes or fills it. Names without a branch here are passed on to AppIcon, which also
 * receives the filled flag.
 */
#include "features/playlists/widgets/playlist_icon.h"

#include "core/widgets/app_icon.h"

#include <QPainter>

namespace solvanta {

namespace {

void line(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

void circle(QPainterPath& p, qreal cx, qreal cy, qreal r) {
    p.addEllipse(QPointF(cx, cy), r, r);
}

// Each quadratic curve reaches only halfway to its control point: the upper lid peaks at y = (12 +
// 2 * 2.5 + 12) / 4 = 7.25 and the lower one at 16.75, which leaves room for the pupil from 9 to
// 15.
void eye(QPainterPath& p) {
    p.moveTo(2.5, 12);
    p.quadTo(12, 2.5, 21.5, 12);
    p.quadTo(12, 21.5, 2.5, 12);
    circle(p, 12, 12, 3);
}

} // namespace

PlaylistIcon::PlaylistIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void PlaylistIcon::setName(const QString& name) {
    if (name != m_name) {
        m_name = name;
        emit nameChanged();
        update();
    }
}

void PlaylistIcon::setColor(const QColor& color) {
    if (color != m_color) {
        m_color = color;
        emit colorChanged();
        update();
    }
}

QPainterPath PlaylistIcon::iconPath(const QString& name, bool* filled) {
    QPainterPath p;
    // Cleared first, so the icons built here are stroked whatever value the caller passed in.
    if (filled) {
        *filled = false;
    }
    if (name == QLatin1String("plus")) {
        line(p, 12, 5, 12, 19);
        line(p, 5, 12, 19, 12);
    } else if (name == QLatin1String("playlistAdd")) {
        line(p, 3, 6, 15, 6);
        line(p, 3, 11, 15, 11);
        line(p, 3, 16, 10, 16);
        line(p, 17, 12, 17, 21);
        line(p, 12.5, 16.5, 21.5, 16.5);
    } else if (name == QLatin1String("edit")) {
        p.moveTo(4, 20);
        p.lineTo(4.8, 16);
        p.lineTo(15.5, 5.3);
        p.lineTo(18.7, 8.5);
        p.lineTo(8, 19.2);
        p.closeSubpath();
        line(p, 13.5, 7.3, 16.7, 10.5);
    } else if (name == QLatin1String("refresh")) {
        // Qt measures arc angles counter-clockwise from three o'clock. The arc runs from 30 to 320
        // degrees and leaves a gap of 70 on the right, with the arrow head's corner close to the
        // arc's start.
        const QRectF box(4.5, 4.5, 15, 15);
        p.arcMoveTo(box, 30);
        p.arcTo(box, 30, 290);
        p.moveTo(19.8, 4.5);
        p.lineTo(19.0, 8.7);
        p.lineTo(14.8, 8.0);
    } else if (name == QLatin1String("delete")) {
        line(p, 4, 6.5, 20, 6.5);
        p.moveTo(9, 6.5);
        p.lineTo(9.5, 3.5);
        p.lineTo(14.5, 3.5);
        p.lineTo(15, 6.5);
        p.moveTo(6, 6.5);
        p.lineTo(7, 20.5);
        p.lineTo(17, 20.5);
        p.lineTo(18, 6.5);
        line(p, 10, 10, 10, 17);
        line(p, 14, 10, 14, 17);
    } else if (name == QLatin1String("info")) {
        circle(p, 12, 12, 9);
        line(p, 12, 11, 12, 16.5);
        // A segment of 0.1 units looks like a dot, because the round caps of paint()'s pen extend
        // it on both ends.
        line(p, 12, 7.5, 12, 7.6);
    } else if (name == QLatin1String("link")) {
        // The corner radius is half the height of 7, which gives fully round ends; the two shapes
        // overlap by one unit, from x 11.5 to 12.5.
        p.addRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
        p.addRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
    } else if (name == QLatin1String("folder")) {
        p.moveTo(3, 19);
        p.lineTo(3, 5.5);
        p.lineTo(9, 5.5);
        p.lineTo(11, 8);
        p.lineTo(19, 8);
        p.lineTo(19, 11);
        // The front flap is a subpath of its own. The back before it stays open and ends at (19,
        // 11), on the flap's top edge.
        p.moveTo(3, 19);
        p.lineTo(6, 11);
        p.lineTo(21.5, 11);
        p.lineTo(18.5, 19);
        p.closeSubpath();
    } else if (name == QLatin1String("key")) {
        circle(p, 7.5, 12, 4);
        line(p, 11.5, 12, 21, 12);
        line(p, 18, 12, 18, 15.5);
        line(p, 15, 12, 15, 14.5);
    } else if (name == QLatin1String("eye")) {
        eye(p);
    } else if (name == QLatin1String("eyeOff")) {
        eye(p);
        line(p, 4, 4, 20, 20);
    } else if (name == QLatin1String("checkCircle")) {
        circle(p, 12, 12, 9);
        p.moveTo(7.5, 12.5);
        p.lineTo(10.5, 15.5);
        p.lineTo(16.5, 9);
    } else if (name == QLatin1String("errorCircle")) {
        circle(p, 12, 12, 9);
        line(p, 12, 7, 12, 13);
        line(p, 12, 16.5, 12, 16.6);
    } else if (name == QLatin1String("save")) {
        p.moveTo(4, 4);
        p.lineTo(16.5, 4);
        p.lineTo(20, 7.5);
        p.lineTo(20, 20);
        p.lineTo(4, 20);
        p.closeSubpath();
        p.addRect(QRectF(8, 4, 7, 5));
        p.addRect(QRectF(7, 13, 10, 7));
    } else {
        return AppIcon::iconPath(name, filled);
    }
    return p;
}

void PlaylistIcon::paint(QPainter* painter) {
    bool filled = false;
    const QPainterPath path = iconPath(m_name, &filled);
    const qreal side = qMin(width(), height());
    if (path.isEmpty() || side <= 0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    // The shift is in item units, so it must come before the scaling. In a 60 by 48 item the side
    // is 48, the shift (6, 0) and the scale 2, and grid point (12, 12) lands on the item's centre
    // (30, 24).
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    if (filled) {
        painter->fillPath(path, m_color);
    } else {
        // The pen width is in grid units and grows with the icon: 1.8 at a side of 24, 3.6 at 48.
        painter->strokePath(path, QPen(m_color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
}

} // namespace solvanta
