// A small single-colour image in an encoded format ("PNG", "JPEG"), for fakes that serve pictures.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace orvanel::test {

inline QByteArray encodedImage(const char* format, QColor color, int side = 8) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace orvanel::test
