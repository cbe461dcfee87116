/*
 * Builds icon outlines on the 24-unit grid by appending lines, curves and closed shapes to the
 * caller's path. A name comparison selects one branch; the star and the gear compute their corners
 * from angles, the rest draw from fixed coordinates. Only the filled shapes set the flag, so the
 * caller has to pass it in as false. An unknown name leaves both arguments untouched, which lets
 * iconPath offer the same path to the next group.
 */
#include "core/widgets/app_icon_paths.h"

#include <QtMath>

namespace solvanta::app_icon_paths {

namespace {

QPainterPath star() {
    QPainterPath p;
    // Ten corners, 36 degrees apart, alternate between the tips at radius 9.5 and the notches at
    // 4.2.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? 9.5 : 4.2;
        // With y growing downwards, -90 degrees is the top: corner 0 is (12, 3.3), and corner 1 at
        // -54 degrees is about (14.5, 9.4).
        const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
        // The centre sits at 12.8 because the lower tips reach only about 7.7 below it while the
        // top one reaches 9.5 above; the star so spans about 3.3 to 20.5, nearly centred on the
        // grid.
        const QPointF pt(12 + r * qCos(a), 12.8 + r * qSin(a));
        if (i == 0) {
            p.moveTo(pt);
        } else {
            p.lineTo(pt);
        }
    }
    p.closeSubpath();
    return p;
}

} // namespace

bool addFrameIcon(const QString& name, QPainterPath& p, bool& filled) {
    if (name == QLatin1String("home")) {
        p.moveTo(3, 11.5);
        p.lineTo(12, 3.5);
        p.lineTo(21, 11.5);
        p.moveTo(5.5, 9.5);
        p.lineTo(5.5, 20.5);
        p.lineTo(10, 20.5);
        p.lineTo(10, 14.5);
        p.lineTo(14, 14.5);
        p.lineTo(14, 20.5);
        p.lineTo(18.5, 20.5);
        p.lineTo(18.5, 9.5);
    } else if (name == QLatin1String("film")) {
        p.addRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
        line(p, 7.5, 3.5, 7.5, 20.5);
        line(p, 16.5, 3.5, 16.5, 20.5);
        for (qreal y : {8.0, 12.0, 16.0}) {
            line(p, 3.5, y, 7.5, y);
            line(p, 16.5, y, 20.5, y);
        }
    } else if (name == QLatin1String("television")) {
        p.addRoundedRect(QRectF(2.5, 7, 19, 13), 2, 2);
        line(p, 8, 2.5, 12, 7);
        line(p, 16, 2.5, 12, 7);
    } else if (name == QLatin1String("broadcast")) {
        circle(p, 12, 12, 2);
        // Each pair of arcs covers 135 to 225 degrees on the left and -45 to 45 on the right,
        // which leaves the top and bottom open.
        arc(p, 12, 12, 5.5, 135, 90);
        arc(p, 12, 12, 5.5, -45, 90);
        arc(p, 12, 12, 9.5, 135, 90);
        arc(p, 12, 12, 9.5, -45, 90);
    } else if (name == QLatin1String("starOutline")) {
        // The assignment replaces whatever the path held, where the other branches append to it;
        // iconPath passes an empty path, so nothing is lost.
        p = star();
    } else if (name == QLatin1String("star")) {
        p = star();
        filled = true;
    } else if (name == QLatin1String("playlist")) {
        line(p, 3, 6, 15, 6);
        line(p, 3, 11, 15, 11);
        line(p, 3, 16, 10, 16);
        p.moveTo(18, 17);
        p.lineTo(18, 5.5);
        p.lineTo(21.5, 7);
        circle(p, 16, 17, 2);
    } else if (name == QLatin1String("gear")) {
        circle(p, 12, 12, 3);
        // A toothed ring: eight teeth around a ring of radius 6.5.
        const int teeth = 8;
        for (int i = 0; i < teeth * 4; ++i) {
            // The 32 corners lie 11.25 degrees apart, four to a tooth. The half-step offset puts
            // corners 0 and 1 at -5.625 and 5.625 degrees.
            const qreal a = qDegreesToRadians(i * 360.0 / (teeth * 4) - 11.25 / 2);
            // Corners 1 and 2 of each four are the outer edge of a tooth, the other two its foot:
            // the first tooth is 9.5 high from 5.625 to 16.875 degrees, then the outline drops to
            // 7 at 28.125.
            const qreal r = (i % 4 == 1 || i % 4 == 2) ? 9.5 : 7;
            const QPointF pt(12 + r * qCos(a), 12 + r * qSin(a));
            if (i == 0) {
                p.moveTo(pt);
            } else {
                p.lineTo(pt);
            }
        }
        p.closeSubpath();
    } else if (name == QLatin1String("search")) {
        circle(p, 10.5, 10.5, 6.5);
        // The circle's edge on the diagonal is near (15.1, 15.1), so the handle starts just
        // outside it.
        line(p, 15.3, 15.3, 20.5, 20.5);
    } else if (name == QLatin1String("menu")) {
        line(p, 4, 7, 20, 7);
        line(p, 4, 12, 20, 12);
        line(p, 4, 17, 20, 17);
    } else if (name == QLatin1String("arrowForward")) {
        line(p, 5, 12, 19, 12);
        p.moveTo(13, 6);
        p.lineTo(19, 12);
        p.lineTo(13, 18);
    } else if (name == QLatin1String("arrowBack")) {
        line(p, 19, 12, 5, 12);
        p.moveTo(11, 6);
        p.lineTo(5, 12);
        p.lineTo(11, 18);
    } else if (name == QLatin1String("play")) {
        p.moveTo(8, 5);
        p.lineTo(19, 12);
        p.lineTo(8, 19);
        p.closeSubpath();
        filled = true;
    } else if (name == QLatin1String("clear")) {
        line(p, 6, 6, 18, 18);
        line(p, 18, 6, 6, 18);
    } else if (name == QLatin1String("info")) {
        // The settings page: notice, data protection, clearing, backup.
        circle(p, 12, 12, 9);
        line(p, 12, 11, 12, 16.5);
        // The 1.8-wide pen is thicker than this tiny circle, so its stroke closes over the middle
        // and shows as a solid dot.
        circle(p, 12, 7.8, 0.4);
    } else if (name == QLatin1String("lock")) {
        p.addRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        p.moveTo(8, 10.5);
        p.lineTo(8, 7.5);
        // The negative sweep runs clockwise over the top, from (8, 7.5), where the left leg ended,
        // to (16, 7.5), where the right leg goes on.
        arc(p, 12, 7.5, 4, 180, -180);
        p.lineTo(16, 10.5);
        line(p, 12, 14.5, 12, 16.5);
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
    } else if (name == QLatin1String("save")) {
        p.moveTo(4, 4);
        p.lineTo(17, 4);
        p.lineTo(20, 7);
        p.lineTo(20, 20);
        p.lineTo(4, 20);
        p.closeSubpath();
        p.addRect(QRectF(8, 4, 7, 5));
        p.addRect(QRectF(7, 13, 10, 7));
    } else if (name == QLatin1String("restore")) {
        // Runs clockwise from 150 degrees and leaves a 60-degree gap at the left; its start, about
        // (5.1, 8), is the corner of the arrowhead below.
        arc(p, 12, 12, 8, 150, -300);
        p.moveTo(3, 8);
        p.lineTo(5.1, 8);
        p.lineTo(5.1, 5);
        line(p, 12, 8, 12, 12);
        line(p, 12, 12, 15, 14);
    } else if (name == QLatin1String("encryption")) {
        p.moveTo(12, 2.5);
        p.lineTo(20, 5.5);
        p.lineTo(20, 11);
        p.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
        p.cubicTo(7.5, 19.5, 4, 16, 4, 11);
        p.lineTo(4, 5.5);
        p.closeSubpath();
        p.addRoundedRect(QRectF(9, 11, 6, 5), 1, 1);
        p.moveTo(10.3, 11);
        p.lineTo(10.3, 9.5);
        arc(p, 12, 9.5, 1.7, 180, -180);
        p.lineTo(13.7, 11);
    } else if (name == QLatin1String("grid")) {
        // The libraries.
        for (qreal x : {4.0, 13.5}) {
            for (qreal y : {4.0, 13.5}) {
                p.addRoundedRect(QRectF(x, y, 6.5, 6.5), 1.2, 1.2);
            }
        }
    } else if (name == QLatin1String("history")) {
        // Runs clockwise from 200 to -110 degrees, so the 50-degree gap lies at the lower left.
        arc(p, 12, 12, 8.5, 200, -310);
        p.moveTo(2.5, 6.5);
        p.lineTo(4.2, 9.4);
        p.lineTo(7.3, 8.3);
        p.moveTo(12, 7.5);
        p.lineTo(12, 12);
        p.lineTo(15, 14);
    } else if (name == QLatin1String("refresh")) {
        // Runs counter-clockwise from 60 to 350 degrees; the arrowhead's corner sits in the
        // 70-degree gap on the right.
        arc(p, 12, 12, 7.5, 60, 290);
        p.moveTo(19.5, 4.5);
        p.lineTo(19.5, 9.2);
        p.lineTo(14.8, 9.2);
    } else if (name == QLatin1String("collection")) {
        p.addRoundedRect(QRectF(3.5, 7.5, 17, 13), 2, 2);
        line(p, 5.5, 5, 18.5, 5);
        line(p, 7.5, 2.5, 16.5, 2.5);
        p.moveTo(10.5, 11);
        p.lineTo(14.5, 14);
        p.lineTo(10.5, 17);
        p.closeSubpath();
    } else {
        return false;
    }
    return true;
}

} // namespace solvanta::app_icon_paths
