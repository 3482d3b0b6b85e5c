#pragma once
// Picture decoding for window backgrounds. The kind of picture is told by its first
// bytes, never by a file name: JPEG (libjpeg), PNG (libpng), GIF (giflib, first frame)
// and BMP (Qt's reader). Anything else, and every damaged picture, gives a null image.

#include <QImage>
#include <cstdint>
#include <span>

enum class PictureKind { Unknown, Jpeg, Png, Gif, Bmp };

PictureKind sniffPicture(std::span<const std::uint8_t> bytes);
QImage decodePicture(std::span<const std::uint8_t> bytes);
