#pragma once
// Pictures for tests: a QImage written in one of Qt's formats, a PNG whose header lies
// about its size, and colours compared with the tolerance a lossy format needs.

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

// The image as a file of `format` ("BMP", "JPG", "PNG").
inline std::vector<std::uint8_t> encodedImage(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// The PNG of `image` with a header that claims width x height pixels (its checksum
// right) over the image's few bytes of data.
inline std::vector<std::uint8_t> pngClaiming(const QImage& image, std::uint32_t width,
                                             std::uint32_t height) {
    std::vector<std::uint8_t> png = encodedImage(image, "PNG");
    const auto store = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = static_cast<std::uint8_t>(value >> (8 * (3 - i)));
    };
    store(16, width); // the IHDR chunk: width, height, ..., then its checksum
    store(20, height);
    store(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
    return png;
}

// True when every channel of `a` is within `tolerance` of `b`'s.
inline bool coloursNear(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
