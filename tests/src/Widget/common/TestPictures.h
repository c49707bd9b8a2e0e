// Picture files for tests that place pictures: a plain grey JPEG of a given size.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace testpictures {

inline QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace testpictures
