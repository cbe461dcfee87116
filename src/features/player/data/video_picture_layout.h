#pragma once

#include <QSizeF>
#include <QString>

namespace solvanta {

// How libmpv places the picture in the video area for one picture mode: whether proportions are
// kept, how much is cut off to cover the area, whether a small picture stays at its own size, and
// the share of the area (0 to 1) kept free on each side, which draws a centred box on black.
struct VideoPictureLayout {
    bool keepAspect = true;
    double panScan = 0.0;      // 1: scale to cover the whole area, cutting off the overflow
    bool neverEnlarge = false; // scale down to fit, never up
    double marginLeft = 0.0;
    double marginTop = 0.0;
    double marginRight = 0.0;
    double marginBottom = 0.0;
    bool operator==(const VideoPictureLayout&) const = default;
};

// The layout for a picture mode named by its preference text ("automatic", "original", "wide",
// "classic", "fill", "fit", "crop"; anything else counts as "automatic") in an area of this size.
VideoPictureLayout videoPictureLayout(const QString& pictureMode, QSizeF area);

} // namespace solvanta
