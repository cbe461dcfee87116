#include "core/widgets/app_icon_paths.h"

namespace solvanta::app_icon_paths {

namespace {

void eye(QPainterPath& p) {
    p.moveTo(2.5, 12);
    p.quadTo(12, 2.5, 21.5, 12);
    p.quadTo(12, 21.5, 2.5, 12);
    circle(p, 12, 12, 3);
}

} // namespace

bool addPlaylistIcon(const QString& name, QPainterPath& p, bool& filled) {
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
    } else if (name == QLatin1String("playlistRefresh")) {
        // The re-test button of a playlist card: its circle opens lower on the right than that of
        // "refresh", under a slanted arrowhead.
        const QRectF box(4.5, 4.5, 15, 15);
        p.arcMoveTo(box, 30);
        p.arcTo(box, 30, 290);
        p.moveTo(19.8, 4.5);
        p.lineTo(19.0, 8.7);
        p.lineTo(14.8, 8.0);
    } else if (name == QLatin1String("playlistInfo")) {
        // The notice of the playlist form: its dot is a short stroke, a little smaller than the ring
        // of "info".
        circle(p, 12, 12, 9);
        line(p, 12, 11, 12, 16.5);
        line(p, 12, 7.5, 12, 7.6);
    } else if (name == QLatin1String("link")) {
        p.addRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
        p.addRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
    } else if (name == QLatin1String("folder")) {
        p.moveTo(3, 19);
        p.lineTo(3, 5.5);
        p.lineTo(9, 5.5);
        p.lineTo(11, 8);
        p.lineTo(19, 8);
        p.lineTo(19, 11);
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
    } else if (name == QLatin1String("playlistSave")) {
        // The save button of the playlist form: its corner is cut a little wider than that of "save".
        p.moveTo(4, 4);
        p.lineTo(16.5, 4);
        p.lineTo(20, 7.5);
        p.lineTo(20, 20);
        p.lineTo(4, 20);
        p.closeSubpath();
        p.addRect(QRectF(8, 4, 7, 5));
        p.addRect(QRectF(7, 13, 10, 7));
    } else {
        return false;
    }
    // All of them are stroked.
    filled = false;
    return true;
}

} // namespace solvanta::app_icon_paths
