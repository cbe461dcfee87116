#pragma once

#include <QPainterPath>
#include <QString>

// The outlines that AppIcon draws, on its 24-unit grid, kept by the pages that use them. Each group
// adds the outline of a name it knows to `p`, says whether it is filled rather than stroked, and
// answers false for any other name.
namespace solvanta::app_icon_paths {

// The frame, the libraries, the detail pages and the settings page.
bool addFrameIcon(const QString& name, QPainterPath& p, bool& filled);
// The player page.
bool addPlayerIcon(const QString& name, QPainterPath& p, bool& filled);
// The playlist pages.
bool addPlaylistIcon(const QString& name, QPainterPath& p, bool& filled);

inline void circle(QPainterPath& p, qreal cx, qreal cy, qreal r) {
    p.addEllipse(QPointF(cx, cy), r, r);
}

inline void line(QPainterPath& p, qreal x1, qreal y1, qreal x2, qreal y2) {
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

// An arc of the circle around (cx, cy) from `start` degrees sweeping `sweep` degrees
// (counter-clockwise, 0 = right), as an open stroke.
inline void arc(QPainterPath& p, qreal cx, qreal cy, qreal r, qreal start, qreal sweep) {
    const QRectF box(cx - r, cy - r, 2 * r, 2 * r);
    p.arcMoveTo(box, start);
    p.arcTo(box, start, sweep);
}

} // namespace solvanta::app_icon_paths
