#pragma once
// Picture decoding for window backgrounds. The kind of picture is told by its first
// bytes, never by a file name: JPEG (libjpeg), PNG (libpng), GIF (giflib, first frame)
// and BMP (Qt's reader). Anything else, and every damaged picture, gives a null image.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <span>

// The most pixels a picture may claim: 256 MiB at four bytes a pixel, the limit Qt's
// own readers keep. A header that claims more is damaged or hostile, and decoding it
// would exhaust the memory of the whole program.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 26;

enum class PictureKind { Unknown, Jpeg, Png, Gif, Bmp };

// Why bytes gave no image: no kind read here (empty bytes too), a picture of a known
// kind that is damaged or cut short, or one whose header claims more pixels than a
// window background may have (refused before its pixels are allocated).
enum class PictureFault { None, NotAPicture, Damaged, TooLarge };

struct DecodedPicture {
    QImage image; // null unless fault is None
    PictureFault fault = PictureFault::None;
};

// The file name patterns of the kinds decoded here ("*.bmp", "*.jpg", ...), for a file
// dialog; the content decides the kind, the patterns only what a dialog lists.
std::span<const char* const> pictureFilePatterns();

PictureKind sniffPicture(std::span<const std::uint8_t> bytes);

// Decodes the picture for a window that stretches it over its whole area of `fit`
// pixels. A picture wider or taller than `fit` comes back shrunk to fit in that
// direction (smoothly, the aspect not kept: the window stretches it anyway), so a huge
// photo costs the window's pixels, not its own; a JPEG is decoded at a reduced scale
// already. An empty `fit` keeps the picture's own size.
DecodedPicture readPicture(std::span<const std::uint8_t> bytes, QSize fit = QSize());
// The image of readPicture alone.
QImage decodePicture(std::span<const std::uint8_t> bytes, QSize fit = QSize());
