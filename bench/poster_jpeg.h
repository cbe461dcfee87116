#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// A poster as a provider serves it: a JPEG of the given size (a gradient, so that decoding it costs
// what a real picture costs).
namespace solvanta::bench {

inline QByteArray posterJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0x16, 0x8B, 0xFF));
    gradient.setColorAt(1, QColor(0x03, 0xDA, 0xC6));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace solvanta::bench
