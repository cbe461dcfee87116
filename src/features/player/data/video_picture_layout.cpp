/*
 * Turns a picture mode's text into the scaling flags and margins a player gets, where only the two
 * fixed-ratio modes depend on the area's size.
 */
#include "features/player/data/video_picture_layout.h"

namespace solvanta {

namespace {

constexpr double wideRatio = 16.0 / 9.0;
constexpr double classicRatio = 4.0 / 3.0;

// Margins that leave the largest centred box of this width-to-height ratio inside the area.
VideoPictureLayout boxed(double ratio, QSizeF area) {
    VideoPictureLayout layout;
    // Without a height there is no ratio to divide by, so an empty area keeps zero margins.
    if (area.width() <= 0 || area.height() <= 0) {
        return layout;
    }
    const double areaRatio = area.width() / area.height();
    if (areaRatio > ratio) {
        // Margins are shares of the whole area: 4:3 in 1920x1080 gives (1 - 1.333 / 1.778) / 2 =
        // 0.125 a side, 240 pixels each, leaving 1440x1080.
        const double side = (1.0 - ratio / areaRatio) / 2.0;
        layout.marginLeft = side;
        layout.marginRight = side;
    } else if (areaRatio < ratio) {
        const double side = (1.0 - areaRatio / ratio) / 2.0;
        layout.marginTop = side;
        layout.marginBottom = side;
    }
    return layout;
}

} // namespace

VideoPictureLayout videoPictureLayout(const QString& pictureMode, QSizeF area) {
    VideoPictureLayout layout;
    if (pictureMode == QLatin1String("fill")) {
        layout.keepAspect = false;
    } else if (pictureMode == QLatin1String("crop")) {
        layout.panScan = 1.0;
    } else if (pictureMode == QLatin1String("fit")) {
        layout.neverEnlarge = true;
    } else if (pictureMode == QLatin1String("wide")) {
        layout = boxed(wideRatio, area);
    } else if (pictureMode == QLatin1String("classic")) {
        layout = boxed(classicRatio, area);
    }
    return layout;
}

} // namespace solvanta
