#pragma once
// Pictures for tests: a QImage written in one of Qt's formats, and colours compared
// with the tolerance a lossy format needs.

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

// The image as a file of `format` ("BMP", "JPG", "PNG").
inline std::vector<std::uint8_t> encodedImage(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// True when every channel of `a` is within `tolerance` of `b`'s.
inline bool coloursNear(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
