#include "platform/picture/picture.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <memory>
#include <optional>
#include <png.h>
#include <vector>

namespace {

bool sizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to the decoder's frame, where every object that needs cleaning up already lives.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool cutShort = false;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (level -1) are not told; the one that matters is data ending early, after
// which libjpeg paints the rest of the picture grey: a cut-off file is no picture.
void jpegMessage(j_common_ptr info, int level) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (level < 0 && error->manager.msg_code == JWRN_JPEG_EOF)
        error->cutShort = true;
}

struct JpegDecompressor {
    jpeg_decompress_struct info{};
    ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
};

// The image shrunk to `fit` where it is wider or taller (a window stretches it anyway).
QImage fitted(const QImage& image, QSize fit) {
    const QSize target = fit.isEmpty() ? image.size() : image.size().boundedTo(fit);
    if (target == image.size())
        return image;
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// libjpeg decodes at M/8 of the size for M = 1..8: the smallest scale that still gives
// at least the pixels the window shows, so an 8000 x 8000 photo is never whole in memory.
void chooseJpegScale(jpeg_decompress_struct& info, QSize fit) {
    if (fit.isEmpty())
        return;
    const auto enough = [](std::uint64_t own, int wanted, unsigned eighths) {
        const std::uint64_t needed = std::min<std::uint64_t>(own, static_cast<unsigned>(wanted));
        return (own * eighths + 7) / 8 >= needed;
    };
    for (unsigned eighths = 1; eighths < 8; ++eighths) {
        if (enough(info.image_width, fit.width(), eighths) &&
            enough(info.image_height, fit.height(), eighths)) {
            info.scale_num = eighths;
            info.scale_denom = 8;
            return;
        }
    }
}

DecodedPicture decodeJpeg(std::span<const std::uint8_t> bytes, QSize fit) {
    JpegDecompressor jpeg;
    JpegError error{};
    QImage image;
    jpeg.info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegMessage;
    if (setjmp(error.jump))
        return {QImage(), PictureFault::Damaged};
    jpeg_create_decompress(&jpeg.info);
    jpeg_mem_src(&jpeg.info, const_cast<unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    if (!sizeAllowed(jpeg.info.image_width, jpeg.info.image_height))
        return {QImage(), PictureFault::TooLarge};
    jpeg.info.out_color_space = JCS_RGB;
    chooseJpegScale(jpeg.info, fit);
    jpeg_start_decompress(&jpeg.info);
    image = QImage(static_cast<int>(jpeg.info.output_width),
                   static_cast<int>(jpeg.info.output_height), QImage::Format_RGB888);
    if (image.isNull())
        return {QImage(), PictureFault::TooLarge};
    while (jpeg.info.output_scanline < jpeg.info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(jpeg.info.output_scanline));
        jpeg_read_scanlines(&jpeg.info, &row, 1);
    }
    // Data that ends after the last row (only the end marker missing) lost no pixel.
    if (error.cutShort)
        return {QImage(), PictureFault::Damaged};
    jpeg_finish_decompress(&jpeg.info);
    return {fitted(image, fit)};
}

// Shrinks a picture that arrives row by row (RGBA, top to bottom) into `image`: each of
// its pixels is the average of the source pixels it covers, weighted by their alpha, so
// the picture is never whole in memory.
class RowShrinker {
  public:
    RowShrinker(QImage& image, int sourceWidth, int sourceHeight)
        : image_(image), sourceHeight_(sourceHeight),
          sums_(static_cast<std::size_t>(image.width()) * 4),
          counts_(static_cast<std::size_t>(image.width())) {
        for (int x = 0; x < sourceWidth; ++x) {
            const auto column = static_cast<int>(std::int64_t{x} * image.width() / sourceWidth);
            columns_.push_back(column);
            ++counts_[static_cast<std::size_t>(column)];
        }
    }

    void addRow(const std::uint8_t* rgba) {
        const auto row =
            static_cast<int>(std::int64_t{sourceRow_} * image_.height() / sourceHeight_);
        if (row != targetRow_)
            flush();
        targetRow_ = row;
        for (std::size_t x = 0; x < columns_.size(); ++x, rgba += 4) {
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(columns_[x]) * 4];
            sum[0] += std::uint64_t{rgba[0]} * rgba[3];
            sum[1] += std::uint64_t{rgba[1]} * rgba[3];
            sum[2] += std::uint64_t{rgba[2]} * rgba[3];
            sum[3] += rgba[3];
        }
        ++rowsSummed_;
        if (++sourceRow_ == sourceHeight_)
            flush();
    }

  private:
    // Writes the target row summed so far (premultiplied) and starts the next.
    void flush() {
        std::uint8_t* out = image_.scanLine(targetRow_);
        for (std::size_t x = 0; x < counts_.size(); ++x) {
            const std::uint64_t pixels = counts_[x] * static_cast<std::uint64_t>(rowsSummed_);
            std::uint64_t* sum = &sums_[x * 4];
            for (int channel = 0; channel < 4; ++channel) {
                const std::uint64_t scale = channel < 3 ? pixels * 255 : pixels;
                *out++ = static_cast<std::uint8_t>((sum[channel] + scale / 2) / scale);
                sum[channel] = 0;
            }
        }
        rowsSummed_ = 0;
    }

    QImage& image_;
    int sourceHeight_;
    int sourceRow_ = 0, targetRow_ = 0, rowsSummed_ = 0;
    std::vector<std::uint64_t> sums_;   // red, green, blue times alpha, and alpha
    std::vector<int> columns_;          // the target column of each source column
    std::vector<std::uint64_t> counts_; // source columns of each target column
};

struct PngSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

void readPngData(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->bytes.size() - source->position)
        png_error(png, "cut short");
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
}

// libpng's error handler must not return: it jumps back to the reader's frame, where
// every object that needs cleaning up already lives. Warnings are not told.
[[noreturn]] void pngFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngSilent(png_structp, png_const_charp) {}

struct PngReader {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngSilent);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// A PNG shrunk to `target` while its rows are read; nullopt for an interlaced one, whose
// rows come in passes over the whole picture.
std::optional<DecodedPicture> decodePngShrunk(std::span<const std::uint8_t> bytes, QSize target) {
    PngReader reader;
    PngSource source{bytes};
    std::vector<std::uint8_t> row;
    QImage image;
    std::optional<RowShrinker> shrinker;
    if (!reader.info)
        return DecodedPicture{QImage(), PictureFault::Damaged};
    if (setjmp(png_jmpbuf(reader.png)))
        return DecodedPicture{QImage(), PictureFault::Damaged};
    png_set_read_fn(reader.png, &source, readPngData);
    png_read_info(reader.png, reader.info);
    if (png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE)
        return std::nullopt;
    // Every kind of PNG as 8-bit RGBA: palettes and grey expanded, a missing alpha opaque.
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    png_set_gray_to_rgb(reader.png);
    png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(reader.png, reader.info);
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    if (png_get_rowbytes(reader.png, reader.info) != std::size_t{width} * 4)
        return DecodedPicture{QImage(), PictureFault::Damaged};
    row.resize(std::size_t{width} * 4);
    image = QImage(target, QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return DecodedPicture{QImage(), PictureFault::TooLarge};
    shrinker.emplace(image, static_cast<int>(width), static_cast<int>(height));
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(reader.png, row.data(), nullptr);
        shrinker->addRow(row.data());
    }
    return DecodedPicture{image};
}

// libpng's simplified interface keeps its own error handling and reports by result; it
// reads the whole picture. A picture larger than `fit` is shrunk while it is read, unless
// it is interlaced.
DecodedPicture decodePng(std::span<const std::uint8_t> bytes, QSize fit) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return {QImage(), PictureFault::Damaged};
    std::unique_ptr<png_image, decltype(&png_image_free)> guard(&png, png_image_free);
    if (!sizeAllowed(png.width, png.height))
        return {QImage(), PictureFault::TooLarge};
    const QSize size(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!fit.isEmpty() && size.boundedTo(fit) != size)
        if (std::optional<DecodedPicture> shrunk = decodePngShrunk(bytes, size.boundedTo(fit)))
            return *shrunk;
    png.format = PNG_FORMAT_RGBA;
    QImage image(size, QImage::Format_RGBA8888);
    if (image.isNull())
        return {QImage(), PictureFault::TooLarge};
    if (!png_image_finish_read(&png, nullptr, image.bits(),
                               static_cast<png_int_32>(image.bytesPerLine()), nullptr))
        return {QImage(), PictureFault::Damaged};
    return {fitted(image, fit)};
}

struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int wanted) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    std::size_t count = std::min(static_cast<std::size_t>(std::max(wanted, 0)),
                                 source->bytes.size() - source->position);
    std::memcpy(out, source->bytes.data() + source->position, count);
    source->position += count;
    return static_cast<int>(count);
}

void closeGif(GifFileType* gif) {
    int error = 0;
    DGifCloseFile(gif, &error);
}

// One row of the frame, at its place on the canvas; transparent pixels stay as they are.
void paintGifRow(QImage& image, const GifImageDesc& place, const ColorMapObject& colours,
                 int transparent, int row, const std::vector<GifPixelType>& indexes) {
    const int canvasY = place.Top + row;
    if (canvasY < 0 || canvasY >= image.height())
        return;
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(canvasY));
    for (int x = 0; x < place.Width; ++x) {
        const int canvasX = place.Left + x;
        const int index = indexes[static_cast<std::size_t>(x)];
        if (canvasX < 0 || canvasX >= image.width() || index == transparent ||
            index >= colours.ColorCount)
            continue;
        const GifColorType& c = colours.Colors[index];
        line[canvasX] = qRgb(c.Red, c.Green, c.Blue);
    }
}

// The frame whose descriptor comes next, drawn on the logical screen.
DecodedPicture readGifFrame(GifFileType& gif, int transparent, QSize fit) {
    if (DGifGetImageDesc(&gif) != GIF_OK)
        return {QImage(), PictureFault::Damaged};
    const GifImageDesc& place = gif.Image;
    const ColorMapObject* colours = place.ColorMap ? place.ColorMap : gif.SColorMap;
    if (!colours || place.Width <= 0 || place.Height <= 0)
        return {QImage(), PictureFault::Damaged};
    const int width = gif.SWidth > 0 ? gif.SWidth : place.Width;
    const int height = gif.SHeight > 0 ? gif.SHeight : place.Height;
    if (!sizeAllowed(width, height) || !sizeAllowed(place.Width, place.Height))
        return {QImage(), PictureFault::TooLarge};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {QImage(), PictureFault::TooLarge};
    image.fill(Qt::transparent);
    // An interlaced frame holds its rows in four passes: every 8th from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    const int passes = place.Interlace ? 4 : 1;
    const int firstRow[] = {0, 4, 2, 1}, rowStep[] = {8, 8, 4, 2};
    std::vector<GifPixelType> indexes(static_cast<std::size_t>(place.Width));
    for (int pass = 0; pass < passes; ++pass) {
        const int step = place.Interlace ? rowStep[pass] : 1;
        for (int row = firstRow[pass]; row < place.Height; row += step) {
            if (DGifGetLine(&gif, indexes.data(), place.Width) != GIF_OK)
                return {QImage(), PictureFault::Damaged};
            paintGifRow(image, place, *colours, transparent, row, indexes);
        }
    }
    return {fitted(image, fit)};
}

// The first frame, drawn at its place on the logical screen; transparent pixels stay
// transparent so the window's own background shows through them. The records after it
// (the other frames of an animation) are never read.
DecodedPicture decodeGif(std::span<const std::uint8_t> bytes, QSize fit) {
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, decltype(&closeGif)> gif(DGifOpen(&source, readGif, &error),
                                                          closeGif);
    if (!gif)
        return {QImage(), PictureFault::Damaged};
    // The screen is known before any frame is read; the frame is checked once it is.
    if (std::int64_t{gif->SWidth} * gif->SHeight > kMaxPicturePixels)
        return {QImage(), PictureFault::TooLarge};
    int transparent = -1; // from the graphics control block before the frame
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif.get(), &record) == GIF_OK) {
        if (record == IMAGE_DESC_RECORD_TYPE)
            return readGifFrame(*gif, transparent, fit);
        if (record != EXTENSION_RECORD_TYPE)
            break; // the end, before any frame
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
            break;
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparent = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                return {QImage(), PictureFault::Damaged};
    }
    return {QImage(), PictureFault::Damaged};
}

// Whether the size a BMP's header claims may be decoded: the info header's width and
// height (32 bits, a negative height for a picture stored top-down; 16 bits in the old
// 12-byte header). A header cut short is left to Qt's reader to refuse.
bool bmpSizeAllowed(std::span<const std::uint8_t> bytes) {
    const auto little = [&](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
        return value;
    };
    if (bytes.size() < 26)
        return true;
    if (little(14, 4) == 12)
        return sizeAllowed(little(18, 2), little(20, 2));
    const std::int64_t height = static_cast<std::int32_t>(little(22, 4));
    return sizeAllowed(static_cast<std::int32_t>(little(18, 4)), height < 0 ? -height : height);
}

DecodedPicture decodeBmp(std::span<const std::uint8_t> bytes, QSize fit) {
    if (!bmpSizeAllowed(bytes))
        return {QImage(), PictureFault::TooLarge};
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "BMP");
    QImage image;
    if (!reader.read(&image))
        return {QImage(), PictureFault::Damaged};
    return {fitted(image, fit)};
}

} // namespace

PictureKind sniffPicture(std::span<const std::uint8_t> bytes) {
    if (startsWith(bytes, {0xFF, 0xD8, 0xFF}))
        return PictureKind::Jpeg;
    if (startsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return PictureKind::Png;
    if (startsWith(bytes, {'G', 'I', 'F', '8', '7', 'a'}) ||
        startsWith(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
        return PictureKind::Gif;
    if (startsWith(bytes, {'B', 'M'}))
        return PictureKind::Bmp;
    return PictureKind::Unknown;
}

std::span<const char* const> pictureFilePatterns() {
    static constexpr const char* patterns[] = {"*.bmp",  "*.jpg", "*.jpeg",
                                               "*.jfif", "*.png", "*.gif"};
    return patterns;
}

DecodedPicture readPicture(std::span<const std::uint8_t> bytes, QSize fit) {
    switch (sniffPicture(bytes)) {
    case PictureKind::Jpeg:
        return decodeJpeg(bytes, fit);
    case PictureKind::Png:
        return decodePng(bytes, fit);
    case PictureKind::Gif:
        return decodeGif(bytes, fit);
    case PictureKind::Bmp:
        return decodeBmp(bytes, fit);
    case PictureKind::Unknown:
        break;
    }
    return {QImage(), PictureFault::NotAPicture};
}

QImage decodePicture(std::span<const std::uint8_t> bytes, QSize fit) {
    return readPicture(bytes, fit).image;
}
