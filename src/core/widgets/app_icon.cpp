/*
 * Draws a named icon in one colour, scaled from a 24-unit grid to the largest centred square that
 * fits the item. Each setter ignores an equal value, otherwise stores it, emits its signal and
 * requests a repaint. Painting rebuilds the outline from the current name, so no path is kept
 * between paints.
 */
#include "core/widgets/app_icon.h"

#include "core/widgets/app_icon_paths.h"

#include <QPainter>

namespace solvanta {

AppIcon::AppIcon(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setImplicitSize(24, 24);
}

void AppIcon::setName(const QString& name) {
    if (name == m_name) {
        return;
    }
    m_name = name;
    emit nameChanged();
    update();
}

void AppIcon::setColor(const QColor& color) {
    if (color == m_color) {
        return;
    }
    m_color = color;
    emit colorChanged();
    update();
}

void AppIcon::setMirrored(bool mirrored) {
    if (mirrored == m_mirrored) {
        return;
    }
    m_mirrored = mirrored;
    emit mirroredChanged();
    update();
}

QPainterPath AppIcon::iconPath(const QString& name, bool* filled) {
    QPainterPath p;
    bool fill = false;
    // The first group that knows the name ends the search; if none does, the path stays empty and
    // paint draws nothing.
    if (!app_icon_paths::addFrameIcon(name, p, fill) && !app_icon_paths::addPlayerIcon(name, p, fill)) {
        app_icon_paths::addPlaylistIcon(name, p, fill);
    }
    if (filled) {
        *filled = fill;
    }
    return p;
}

void AppIcon::paint(QPainter* painter) {
    bool filled = false;
    const QPainterPath path = iconPath(m_name, &filled);
    if (path.isEmpty()) {
        return;
    }
    const qreal side = qMin(width(), height());
    if (side <= 0) {
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing);
    // A 48 by 36 item has side 36: the icon moves right by 6 and is scaled by 1.5, pen width
    // included.
    painter->translate((width() - side) / 2, (height() - side) / 2);
    painter->scale(side / 24.0, side / 24.0);
    if (m_mirrored) {
        // Together the two steps turn x into 24 - x, so a point at 5 lands at 19 in the same
        // square.
        painter->translate(24, 0);
        painter->scale(-1, 1);
    }
    if (filled) {
        painter->fillPath(path, m_color);
    } else {
        QPen pen(m_color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->strokePath(path, pen);
    }
}

} // namespace solvanta
