// The picture decoders on small pictures made here: Qt writes the BMP, JPEG and PNG,
// giflib the GIF. Damaged and foreign bytes must give a null image, never a crash.

#include "platform/picture/gif_writer.h"
#include "platform/picture/picture.h"
#include "platform/picture/test_images.h"

#include <QColor>
#include <algorithm>
#include <array>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <memory>
#include <png.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// 32 x 32 pixels in 16-pixel blocks (whole JPEG blocks, so colours stay clean): red top
// left, blue top right, green bottom half. Colour index as in the GIF map below.
int sampleIndex(int x, int y) {
    return y >= 16 ? 2 : x < 16 ? 1 : 3;
}

QImage sample() {
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, colours[sampleIndex(x, y)]);
    return image;
}

Bytes sampleGif() {
    std::vector<GifByteType> indexes;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            indexes.push_back(static_cast<GifByteType>(sampleIndex(x, y)));
    return gifFile(32, 32, {{0, 0, 32, 32, indexes}});
}

struct Case {
    const char* name;
    Bytes bytes;
    PictureKind kind;
    int tolerance; // JPEG is lossy
};

std::vector<Case> goodPictures() {
    return {{"BMP", encodedImage(sample(), "BMP"), PictureKind::Bmp, 0},
            {"JPEG", encodedImage(sample(), "JPG"), PictureKind::Jpeg, 40},
            {"PNG", encodedImage(sample(), "PNG"), PictureKind::Png, 0},
            {"GIF", sampleGif(), PictureKind::Gif, 0}};
}

TEST(PictureTest, DecodesEachKindToTheWrittenPixels) {
    for (const Case& c : goodPictures()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sniffPicture(c.bytes), c.kind);
        QImage image = decodePicture(c.bytes);
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.size(), QSize(32, 32));
        EXPECT_TRUE(coloursNear(image.pixel(8, 8), qRgb(255, 0, 0), c.tolerance));
        EXPECT_TRUE(coloursNear(image.pixel(24, 8), qRgb(0, 0, 255), c.tolerance));
        EXPECT_TRUE(coloursNear(image.pixel(8, 24), qRgb(0, 255, 0), c.tolerance));
    }
}

TEST(PictureTest, KindIsToldByContentNotByName) {
    // A PNG is a PNG whatever it is called; the decoder never sees a name at all.
    Bytes png = encodedImage(sample(), "PNG");
    EXPECT_EQ(sniffPicture(png), PictureKind::Png);
    EXPECT_FALSE(decodePicture(png).isNull());
    EXPECT_EQ(sniffPicture(Bytes{'B'}), PictureKind::Unknown);
}

TEST(PictureTest, GifShowsOnlyTheFirstFrameAtItsPlaceWithTransparency) {
    // Frame 1: 2 x 2 at (1, 1), colour 0 transparent; frame 2 would paint all blue.
    GifFrame first{1, 1, 2, 2, {1, 0, 2, 1}, 0};
    GifFrame second{0, 0, 4, 4, std::vector<GifByteType>(16, 3)};
    QImage image = decodePicture(gifFile(4, 4, {first, second}));
    ASSERT_EQ(image.size(), QSize(4, 4));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(image.pixel(2, 1)), 0) << "transparent index";
    EXPECT_EQ(image.pixel(1, 2), qRgb(0, 255, 0));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "outside the first frame";
}

TEST(PictureTest, ForeignBytesGiveANullImage) {
    struct Bad {
        const char* name;
        Bytes bytes;
    };
    std::string text = "这不是图片\r\nnot a picture either";
    std::vector<Bad> cases = {
        {"empty", {}},
        {"text file", Bytes(text.begin(), text.end())},
        {"BMP signature only", {'B', 'M'}},
        {"JPEG start only", {0xFF, 0xD8, 0xFF}},
        {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"GIF header only", {'G', 'I', 'F', '8', '9', 'a'}},
        {"GIF with huge screen", {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodePicture(c.bytes).isNull());
    }
}

// Each header claims 60000 x 60000 pixels (over 13 GiB decoded) over a few bytes of
// data: the decoders must refuse before allocating, not exhaust the program's memory.
TEST(PictureTest, HeadersClaimingHugeSizesGiveANullImage) {
    const std::uint32_t huge = 60000;
    // Writes `width` bytes of value, most significant first unless little-endian.
    auto store = [](Bytes& bytes, std::size_t at, std::uint32_t value, int width, bool little) {
        for (int i = 0; i < width; ++i)
            bytes[at + (little ? i : width - 1 - i)] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    Bytes bmp = encodedImage(sample(), "BMP");
    store(bmp, 18, huge, 4, true); // width, height
    store(bmp, 22, huge, 4, true);
    Bytes jpeg = encodedImage(sample(), "JPG");
    const std::array<std::uint8_t, 2> baselineFrame = {0xFF, 0xC0};
    auto frame = std::search(jpeg.begin(), jpeg.end(), baselineFrame.begin(), baselineFrame.end());
    ASSERT_NE(frame, jpeg.end());
    std::size_t sof = static_cast<std::size_t>(frame - jpeg.begin());
    store(jpeg, sof + 5, huge, 2, false); // height, width
    store(jpeg, sof + 7, huge, 2, false);
    Bytes png = pngClaiming(sample(), huge, huge);
    Bytes gif = gifFile(static_cast<int>(huge), static_cast<int>(huge), {{0, 0, 1, 1, {1}}});
    for (const auto& [name, bytes] : {std::pair{"BMP", bmp}, std::pair{"JPEG", jpeg},
                                      std::pair{"PNG", png}, std::pair{"GIF", gif}}) {
        SCOPED_TRACE(name);
        const DecodedPicture decoded = readPicture(bytes, QSize(663, 431));
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(decoded.fault, PictureFault::TooLarge);
    }
}

// What a user may pick as a skin that is none: each tells why.
TEST(PictureTest, EachBrokenPictureTellsItsFault) {
    std::mt19937 random(31);
    Bytes noise(4096);
    std::generate(noise.begin(), noise.end(), [&] { return static_cast<std::uint8_t>(random()); });
    noise[0] = 0x17; // whatever the seed gives, no picture signature
    const Bytes png = encodedImage(sample(), "PNG");
    const Bytes jpeg = encodedImage(sample(), "JPG");
    struct Bad {
        const char* name;
        Bytes bytes;
        PictureFault fault;
    };
    const Bad cases[] = {
        {"random bytes", noise, PictureFault::NotAPicture},
        {"empty", {}, PictureFault::NotAPicture},
        {"PNG cut in its image data", Bytes(png.begin(), png.end() - 30), PictureFault::Damaged},
        {"PNG of 20000 x 20000 pixels", pngClaiming(sample(), 20000, 20000),
         PictureFault::TooLarge},
        // libjpeg would paint the rest grey; a cut-off file is no picture.
        {"JPEG cut in its scan", Bytes(jpeg.begin(), jpeg.end() - 40), PictureFault::Damaged},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture decoded = readPicture(c.bytes, QSize(663, 431));
        EXPECT_TRUE(decoded.image.isNull());
        EXPECT_EQ(decoded.fault, c.fault);
    }
    EXPECT_EQ(readPicture(png).fault, PictureFault::None);
}

// A picture larger than the window comes back at the window's size where it is larger,
// each kind with its colours in place; a smaller one keeps its own size.
TEST(PictureTest, APictureLargerThanTheWindowIsShrunkToIt) {
    // 16 x 16 blocks of the sample, scaled up: 512 x 512, quarters as in the sample.
    const QImage large = sample().scaled(512, 512);
    std::vector<GifByteType> indexes;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            indexes.push_back(static_cast<GifByteType>(sampleIndex(x / 16, y / 16)));
    struct Case {
        const char* name;
        Bytes bytes;
        int tolerance;
    };
    const Case kinds[] = {{"BMP", encodedImage(large, "BMP"), 0},
                          {"JPEG", encodedImage(large, "JPG"), 40},
                          {"PNG", encodedImage(large, "PNG"), 0},
                          {"GIF", gifFile(512, 512, {{0, 0, 512, 512, indexes}}), 0}};
    const std::pair<QSize, QSize> fits[] = {
        {QSize(100, 60), QSize(100, 60)},    // smaller both ways: the window's size
        {QSize(1000, 90), QSize(512, 90)},   // wider window: its own width
        {QSize(600, 700), QSize(512, 512)},  // larger window: as it is
        {QSize(), QSize(512, 512)},          // no window: as it is
        {QSize(260, 300), QSize(260, 300)}}; // JPEG read at 5/8, then shrunk
    for (const Case& c : kinds) {
        for (const auto& [fit, expected] : fits) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " for " << fit.width() << "x" << fit.height());
            const QImage image = decodePicture(c.bytes, fit);
            ASSERT_EQ(image.size(), expected);
            const int w = image.width(), h = image.height();
            EXPECT_TRUE(coloursNear(image.pixel(w / 4, h / 4), qRgb(255, 0, 0), c.tolerance + 8));
            EXPECT_TRUE(
                coloursNear(image.pixel(w * 3 / 4, h / 4), qRgb(0, 0, 255), c.tolerance + 8));
            EXPECT_TRUE(
                coloursNear(image.pixel(w / 2, h * 3 / 4), qRgb(0, 255, 0), c.tolerance + 8));
        }
    }
}

// `image` (ARGB32) as an interlaced RGBA PNG, written with libpng: Qt writes none.
Bytes interlacedPng(const QImage& image) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t count) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + count);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<png_bytep> rows;
    for (int y = 0; y < rgba.height(); ++y)
        rows.push_back(const_cast<png_bytep>(rgba.constScanLine(y)));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Every kind of PNG, shrunk while its rows are read, shows what the whole picture shows
// shrunk: colour, grey, a palette, 16 bits a channel, transparency (weighted by alpha,
// so the transparent band's black never darkens the red beside it); an interlaced one is
// read whole.
TEST(PictureTest, EveryKindOfPngIsShrunkWhileItIsRead) {
    // The sample at 512 x 512, its top 64 rows transparent black.
    QImage banded = sample().scaled(512, 512).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 512; ++x)
            banded.setPixel(x, y, qRgba(0, 0, 0, 0));
    const QImage plain = sample().scaled(512, 512);
    const std::pair<const char*, Bytes> cases[] = {
        {"colour", encodedImage(plain, "PNG")},
        {"grey", encodedImage(plain.convertToFormat(QImage::Format_Grayscale8), "PNG")},
        {"palette", encodedImage(plain.convertToFormat(QImage::Format_Indexed8), "PNG")},
        {"16 bits", encodedImage(plain.convertToFormat(QImage::Format_RGBX64), "PNG")},
        {"transparent band", encodedImage(banded, "PNG")},
        {"interlaced, transparent band", interlacedPng(banded)},
    };
    // The band, the red below it, blue, green.
    const QPoint points[] = {{25, 3}, {25, 22}, {75, 22}, {50, 45}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QImage whole = decodePicture(bytes);
        ASSERT_EQ(whole.size(), QSize(512, 512));
        const QImage expected =
            whole.scaled(100, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QImage shrunk = decodePicture(bytes, QSize(100, 60))
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shrunk.size(), QSize(100, 60));
        for (const QPoint& at : points) {
            SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
            const QRgb want = expected.pixel(at), got = shrunk.pixel(at);
            EXPECT_TRUE(coloursNear(got, want, 12) && std::abs(qAlpha(got) - qAlpha(want)) <= 12)
                << std::hex << got << " against " << want;
        }
        // Row 7 covers the band's edge: half transparent, and red, not darkened.
        const QRgb edge = shrunk.pixel(25, 7);
        if (qAlpha(expected.pixel(25, 7)) < 255) {
            EXPECT_TRUE(qAlpha(edge) > 64 && qAlpha(edge) < 192) << std::hex << edge;
            EXPECT_TRUE(coloursNear(qUnpremultiply(edge), qRgb(255, 0, 0), 4)) << std::hex << edge;
        }
    }
    // A PNG cut in its rows is refused on the shrinking path too.
    const Bytes colour = encodedImage(plain, "PNG");
    const DecodedPicture cut =
        readPicture(std::span(colour).first(colour.size() - 40), QSize(100, 60));
    EXPECT_EQ(cut.fault, PictureFault::Damaged);
}

TEST(PictureTest, AnInterlacedGifIsReadInItsFourPasses) {
    // Row y painted with colour 1 + y % 3: a pass read in the wrong order shifts rows.
    std::vector<GifByteType> indexes;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 3; ++x)
            indexes.push_back(static_cast<GifByteType>(1 + y % 3));
    GifFrame frame{0, 0, 3, 20, indexes};
    frame.interlaced = true;
    const QImage image = decodePicture(gifFile(3, 20, {frame}));
    ASSERT_EQ(image.size(), QSize(3, 20));
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(image.pixel(1, y), colours[y % 3]) << "row " << y;
}

TEST(PictureTest, CutPicturesGiveNullOrTheirRealSize) {
    // libjpeg fills a cut picture with grey; the others refuse it. Either is fine, but an
    // image that comes back has the picture's real size.
    for (const Case& c : goodPictures()) {
        SCOPED_TRACE(c.name);
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            QImage image = decodePicture(std::span(c.bytes).first(cut));
            if (!image.isNull()) {
                EXPECT_EQ(image.size(), QSize(32, 32)) << "cut at " << cut;
            }
        }
    }
}

TEST(PictureTest, FlippedBytesNeverCrashTheDecoders) {
    std::mt19937 random(1234);
    for (const Case& c : goodPictures()) {
        SCOPED_TRACE(c.name);
        int decoded = 0;
        for (int i = 0; i < 400; ++i) {
            Bytes copy = c.bytes;
            for (int flips = 0; flips < 3; ++flips)
                copy[random() % copy.size()] = static_cast<std::uint8_t>(random());
            QImage image = decodePicture(copy);
            decoded += image.isNull() ? 0 : 1;
            if (!image.isNull()) {
                EXPECT_GT(image.width() * image.height(), 0);
            }
        }
        RecordProperty(std::string(c.name) + "_decoded", decoded);
    }
}

} // namespace
