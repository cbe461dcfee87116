/*
 * Turns colours and a seed text into placeholder pictures that QML loads through image URLs.
 * MediaArtworkSource packs both into the URL, the engine passes its id to
 * MediaArtworkImageProvider, and that unpacks it for MediaArtworkPainter::render. Source and
 * provider share nothing but this text, so source() and requestImage() must agree on its format.
 * The soft circles are computed as a blur profile and painted as radial gradients, so no blur
 * filter runs over the pixels.
 */
#include "features/home/widgets/media_artwork_painter.h"

#include "core/thread_priority.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace solvanta {

namespace {

// Measured in pixels and not scaled with the picture, so a small picture gets relatively softer
// circles than a large one.
constexpr double blurSigma = 22.0;

// A small generator with a fixed algorithm (splitmix64), so that pictures do not depend on the
// standard library's distributions.
class SeededRandom {
public:
    explicit SeededRandom(quint64 seed)
        : m_state(seed) {}
    // Uniform in [0, 1).
    double next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Keeps the top 53 bits, as many as a double holds exactly, and multiplies by 2^-53, so
        // the result cannot round up to 1.
        return double(z >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    quint64 m_state;
};

// e^-x * I0(x): the modified Bessel function of order 0, scaled so that it cannot overflow.
double scaledBesselI0(double x) {
    // I0 grows like e^x and would leave the range of double a little past x = 700. From 30 on, a
    // large-x series is used in which e^x is already cancelled. With sigma 22, r = 150 and rho =
    // 100 give x = 15000 / 484, about 31, so both branches are in use.
    if (x < 30) {
        return std::cyl_bessel_i(0.0, x) * std::exp(-x);
    }
    const double inv = 1.0 / x;
    return (1.0 + inv / 8.0 + 9.0 * inv * inv / 128.0 + 225.0 * inv * inv * inv / 3072.0) /
           std::sqrt(2.0 * std::numbers::pi * x);
}

// Share of full brightness at distance r from the centre of a disc of radius R blurred with a
// Gaussian of sigma s: the disc's indicator convolved with the Gaussian, in polar form.
double blurredDisc(double r, double R, double s) {
    // Beyond six sigmas the Gaussian has fallen to e^-18 and adds nothing visible, so the 48 steps
    // are spent on the part of the radius that counts.
    const double from = std::max(0.0, r - 6 * s);
    const double to = std::min(R, r + 6 * s);
    if (to <= from) {
        return 0.0;
    }
    const int steps = 48; // Simpson's rule, even number of intervals
    const double h = (to - from) / steps;
    auto f = [&](double rho) {
        const double d = r - rho;
        return rho / (s * s) * std::exp(-d * d / (2 * s * s)) * scaledBesselI0(r * rho / (s * s));
    };
    double sum = f(from) + f(to);
    for (int i = 1; i < steps; ++i) {
        sum += f(from + i * h) * (i % 2 ? 4 : 2);
    }
    // The numeric integral can land slightly outside 0 to 1, which would not be a valid alpha
    // share.
    return std::clamp(sum * h / 3, 0.0, 1.0);
}

void drawBlurredCircle(QPainter& p, QPointF centre, double radius, double opacity) {
    // The gradient reaches three sigmas, 66 pixels, past the disc's edge to hold the fading rim. A
    // radius of 100 gives 166, sampled at 33 stops about 5.2 pixels apart.
    const double outer = radius + 3 * blurSigma;
    QRadialGradient g(centre, outer);
    const int stops = 32;
    for (int k = 0; k <= stops; ++k) {
        const double r = outer * k / stops;
        QColor c(Qt::white);
        c.setAlphaF(static_cast<float>(opacity * blurredDisc(r, radius, blurSigma)));
        g.setColorAt(double(k) / stops, c);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, outer, outer);
}

} // namespace

quint32 MediaArtworkPainter::seedHash(const QString& seed) {
    quint32 h = 2166136261u;
    for (const char c : seed.toUtf8()) {
        // The cast matters for non-ASCII text: where char is signed, a byte above 0x7F would be
        // sign-extended and flip the upper 24 bits, giving another hash than on other platforms.
        h ^= static_cast<quint8>(c);
        h *= 16777619u;
    }
    return h;
}

QImage MediaArtworkPainter::render(const QSize& size, const QList<QColor>& colors, quint32 seed) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size gives an image without pixels, on which a QPainter cannot start.
    if (size.isEmpty()) {
        return image;
    }
    const double w = size.width();
    const double h = size.height();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, w, h);
    // There must be at least two stops, because the loop below divides by their count minus one; a
    // single colour is therefore doubled. Three colours land at 0, 0.5 and 1.
    const QList<QColor> stops = colors.size() >= 2 ? colors
                                : colors.size() == 1
                                    ? QList<QColor>{colors[0], colors[0]}
                                    : QList<QColor>{QColor(0x16, 0x8B, 0xFF), QColor(0x06, 0x11, 0x1D)};
    for (qsizetype i = 0; i < stops.size(); ++i) {
        background.setColorAt(double(i) / double(stops.size() - 1), stops[i]);
    }
    p.fillRect(QRectF(0, 0, w, h), background);

    SeededRandom random(seed);
    const double m = std::min(w, h);
    for (int i = 0; i < 7; ++i) {
        // Drawn into named values because C++ leaves the evaluation order of function arguments
        // open, and another order would move the circles. For 300 x 450 the radius runs from 54 to
        // 156 pixels; the opacity rises from 0.025 to 0.073.
        const double r1 = random.next();
        const double r2 = random.next();
        const double r3 = random.next();
        drawBlurredCircle(p, QPointF(r1 * w, r2 * h), m * (0.18 + 0.34 * r3), 0.025 + 0.008 * i);
    }

    QPainterPath wave;
    wave.moveTo(0, 0.72 * h);
    wave.quadTo(0.45 * w, 0.48 * h, w, 0.62 * h);
    wave.lineTo(w, h);
    wave.lineTo(0, h);
    wave.closeSubpath();
    p.fillPath(wave, QColor(0, 0, 0, 71)); // black at 28 %
    return image;
}

MediaArtworkImageProvider::MediaArtworkImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQuickImageProvider::ForceAsynchronousImageLoading) {
}

QImage MediaArtworkImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    // The engine's image thread; decoding must not take a core from the UI thread while a list scrolls.
    static thread_local const bool lowered = (lowerCurrentThreadPriority(), true);
    // The initializer runs once per thread, at its first request; the variable exists just for
    // that effect.
    Q_UNUSED(lowered);
    const QStringList parts = id.split(QLatin1Char('/'));
    QList<QColor> colors;
    quint32 seed = 0;
    // An id without exactly two parts keeps seed 0 and no colours, so render() falls back to its
    // default pair.
    if (parts.size() == 2) {
        for (const QString& c : parts[0].split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
            colors << QColor(QLatin1Char('#') + c);
        }
        seed = parts[1].toUInt();
    }
    // Each side falls back on its own: a request for width 200 alone gives 200 x 450.
    const QSize box(requestedSize.width() > 0 ? requestedSize.width() : 300,
                    requestedSize.height() > 0 ? requestedSize.height() : 450);
    QImage image = MediaArtworkPainter::render(box, colors, seed);
    if (size) {
        *size = image.size();
    }
    return image;
}

MediaArtworkSource::MediaArtworkSource(QObject* parent)
    : QObject(parent) {
}

QVariantList MediaArtworkSource::colors() const {
    QVariantList out;
    for (const QColor& c : m_colors) {
        out << c;
    }
    return out;
}

void MediaArtworkSource::setColors(const QVariantList& colors) {
    QList<QColor> parsed;
    for (const QVariant& v : colors) {
        parsed << v.value<QColor>();
    }
    if (parsed == m_colors) {
        return;
    }
    m_colors = parsed;
    emit sourceChanged();
}

void MediaArtworkSource::setSeed(const QString& seed) {
    if (seed == m_seed) {
        return;
    }
    m_seed = seed;
    emit sourceChanged();
}

void MediaArtworkSource::componentComplete() {
    const QString id = QString::fromLatin1(MediaArtworkImageProvider::providerId);
    // The first completed placeholder registers the provider, and later ones find it there. The
    // engine takes ownership, so it is not deleted here.
    if (QQmlEngine* engine = qmlEngine(this); engine && !engine->imageProvider(id)) {
        engine->addImageProvider(id, new MediaArtworkImageProvider());
    }
}

QUrl MediaArtworkSource::source() const {
    QStringList colors;
    for (const QColor& c : m_colors) {
        // The '#' is cut off because it would begin the URL's fragment; requestImage() puts it
        // back. Two colours and a hash give an id such as "ff168bff-ff06111d/123".
        colors << c.name(QColor::HexArgb).mid(1);
    }
    return QUrl(
        QStringLiteral("image://%1/%2/%3")
            .arg(QString::fromLatin1(MediaArtworkImageProvider::providerId), colors.join(QLatin1Char('-')))
            .arg(MediaArtworkPainter::seedHash(m_seed)));
}

} // namespace solvanta
