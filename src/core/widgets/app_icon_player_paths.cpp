/*
 * Builds player outlines on the 24-unit grid, with small helpers for shapes that several icons
 * share. One branch per name appends to the caller's path; the solid icons also set the fill flag,
 * while the stroked ones rely on the caller having passed it in as false. An unknown name changes
 * neither argument, so iconPath can go on to the playlist group with the same path.
 */
#include "core/widgets/app_icon_paths.h"

#include <tuple>

namespace solvanta::app_icon_paths {

namespace {

void triangle(QPainterPath& p, QPointF a, QPointF b, QPointF c) {
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
}

void speaker(QPainterPath& p) {
    p.moveTo(3.5, 9.5);
    p.lineTo(7, 9.5);
    p.lineTo(11.5, 5.5);
    p.lineTo(11.5, 18.5);
    p.lineTo(7, 14.5);
    p.lineTo(3.5, 14.5);
    p.closeSubpath();
}

// A circular arrow around (12, 13) with its head at the top, turning left or right.
void circularArrow(QPainterPath& p, bool clockwise) {
    // Both arcs start at the top, (12, 5.5), and sweep 300 degrees. Clockwise leaves the gap from
    // 90 to 150 degrees, left of the top, and the arrowhead's barbs lie in it; the other direction
    // mirrors this about x = 12.
    if (clockwise) {
        arc(p, 12, 13, 7.5, 90, -300);
        p.moveTo(10, 3.5);
        p.lineTo(12.5, 5.5);
        p.lineTo(10, 7.5);
    } else {
        arc(p, 12, 13, 7.5, 90, 300);
        p.moveTo(14, 3.5);
        p.lineTo(11.5, 5.5);
        p.lineTo(14, 7.5);
    }
}

} // namespace

bool addPlayerIcon(const QString& name, QPainterPath& p, bool& filled) {
    if (name == QLatin1String("pause")) {
        p.addRect(QRectF(6.5, 5, 4, 14));
        p.addRect(QRectF(13.5, 5, 4, 14));
        filled = true;
    } else if (name == QLatin1String("replay10") || name == QLatin1String("forward10")) {
        circularArrow(p, name == QLatin1String("forward10"));
        // "10" inside the circle.
        line(p, 8.5, 11, 9.5, 10.2);
        line(p, 9.5, 10.2, 9.5, 16);
        // The zero spans y 10.2 to 16, the same height as the one beside it.
        p.addEllipse(QRectF(11.8, 10.2, 3.6, 5.8));
    } else if (name == QLatin1String("skipPrevious")) {
        // The tip ends at x 8.5 and the bar at 7.5, so a gap of 1 keeps the two filled shapes
        // apart. "skipNext" is the exact mirror image about x = 12.
        triangle(p, {18.5, 5.5}, {8.5, 12}, {18.5, 18.5});
        p.addRect(QRectF(5.5, 5.5, 2, 13));
        filled = true;
    } else if (name == QLatin1String("skipNext")) {
        triangle(p, {5.5, 5.5}, {15.5, 12}, {5.5, 18.5});
        p.addRect(QRectF(16.5, 5.5, 2, 13));
        filled = true;
    } else if (name == QLatin1String("volume")) {
        speaker(p);
        // Both waves are centred on (12, 12) and open around the right: this one reaches x 16, the
        // wider one 19.5.
        arc(p, 12, 12, 4, -50, 100);
        arc(p, 12, 12, 7.5, -55, 110);
    } else if (name == QLatin1String("volumeOff")) {
        speaker(p);
        line(p, 15, 9, 21, 15);
        line(p, 21, 9, 15, 15);
    } else if (name == QLatin1String("audioTrack")) {
        p.moveTo(9.5, 17.5);
        p.lineTo(9.5, 4.5);
        p.lineTo(18.5, 3.5);
        p.lineTo(18.5, 15.5);
        // Each note head is placed so that its right edge meets the foot of its stem: 7 + 2.5 =
        // 9.5 here, 16 + 2.5 = 18.5 for the other.
        p.addEllipse(QPointF(7, 17.5), 2.5, 2.2);
        p.addEllipse(QPointF(16, 15.5), 2.5, 2.2);
        line(p, 9.5, 8, 18.5, 7);
    } else if (name == QLatin1String("subtitles")) {
        p.addRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        line(p, 6, 11.5, 10, 11.5);
        line(p, 12, 11.5, 18, 11.5);
        line(p, 6, 15, 14, 15);
        line(p, 16, 15, 18, 15);
    } else if (name == QLatin1String("fullscreen")) {
        // Each entry is a corner and the directions of its two arms. Only the first names
        // std::tuple, which fixes the element type for the braces after it.
        for (const auto& [x, y, dx, dy] : {std::tuple{4.0, 4.0, 1.0, 1.0},
                                           {20.0, 4.0, -1.0, 1.0},
                                           {4.0, 20.0, 1.0, -1.0},
                                           {20.0, 20.0, -1.0, -1.0}}) {
            // For (20, 4, -1, 1) this draws (20, 9), (20, 4), (15, 4): the top right corner with
            // its arms pointing inwards.
            p.moveTo(x, y + 5 * dy);
            p.lineTo(x, y);
            p.lineTo(x + 5 * dx, y);
        }
    } else if (name == QLatin1String("fullscreenExit")) {
        // The corners now lie near the centre and the arms point outwards: the first entry draws
        // (9, 4), (9, 9), (4, 9).
        for (const auto& [x, y, dx, dy] : {std::tuple{9.0, 9.0, -1.0, -1.0},
                                           {15.0, 9.0, 1.0, -1.0},
                                           {9.0, 15.0, -1.0, 1.0},
                                           {15.0, 15.0, 1.0, 1.0}}) {
            p.moveTo(x, y + 5 * dy);
            p.lineTo(x, y);
            p.lineTo(x + 5 * dx, y);
        }
    } else if (name == QLatin1String("playerInfo")) {
        // The stream details button: its stem is a little longer than that of "info".
        p.addEllipse(QPointF(12, 12), 9, 9);
        line(p, 12, 11, 12, 17);
        p.addEllipse(QPointF(12, 7.8), 0.4, 0.4);
    } else if (name == QLatin1String("calendar")) {
        p.addRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        line(p, 3.5, 10, 20.5, 10);
        line(p, 8, 3, 8, 7);
        line(p, 16, 3, 16, 7);
    } else if (name == QLatin1String("error")) {
        p.addEllipse(QPointF(12, 12), 9, 9);
        line(p, 12, 7, 12, 13.5);
        p.addEllipse(QPointF(12, 16.8), 0.4, 0.4);
    } else if (name == QLatin1String("openInNew")) {
        // The box stays open at its top right, between (11, 4.5) and (19.5, 13), to leave room for
        // the arrow whose tip is at (19.5, 4.5).
        p.moveTo(11, 4.5);
        p.lineTo(4.5, 4.5);
        p.lineTo(4.5, 19.5);
        p.lineTo(19.5, 19.5);
        p.lineTo(19.5, 13);
        line(p, 11, 13, 19.5, 4.5);
        p.moveTo(14, 4.5);
        p.lineTo(19.5, 4.5);
        p.lineTo(19.5, 10);
    } else if (name == QLatin1String("check")) {
        p.moveTo(5, 12.5);
        p.lineTo(10, 17.5);
        p.lineTo(19.5, 7);
    } else {
        return false;
    }
    return true;
}

} // namespace solvanta::app_icon_paths
