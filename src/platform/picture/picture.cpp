#include "platform/picture/picture.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <memory>
#include <png.h>

namespace {

// The most pixels a background picture may have: 256 MiB at four bytes a pixel, the
// limit Qt's own reader keeps for the BMP. A header that claims more is damaged or
// hostile, and decoding it would exhaust the memory of the whole program.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

bool sizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to the decoder's frame, where every object that needs cleaning up already lives.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegSilent(j_common_ptr) {}

struct JpegDecompressor {
    jpeg_decompress_struct info{};
    ~JpegDecompressor() { jpeg_destroy_decompress(&info); }
};

QImage decodeJpeg(std::span<const std::uint8_t> bytes) {
    JpegDecompressor jpeg;
    JpegError error{};
    QImage image;
    jpeg.info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.output_message = jpegSilent;
    if (setjmp(error.jump))
        return QImage();
    jpeg_create_decompress(&jpeg.info);
    jpeg_mem_src(&jpeg.info, const_cast<unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&jpeg.info, TRUE);
    if (!sizeAllowed(jpeg.info.image_width, jpeg.info.image_height))
        return QImage();
    jpeg.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&jpeg.info);
    image = QImage(static_cast<int>(jpeg.info.output_width),
                   static_cast<int>(jpeg.info.output_height), QImage::Format_RGB888);
    if (image.isNull())
        return QImage();
    while (jpeg.info.output_scanline < jpeg.info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(jpeg.info.output_scanline));
        jpeg_read_scanlines(&jpeg.info, &row, 1);
    }
    jpeg_finish_decompress(&jpeg.info);
    return image;
}

// libpng's simplified interface keeps its own error handling and reports by result.
QImage decodePng(std::span<const std::uint8_t> bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return QImage();
    std::unique_ptr<png_image, decltype(&png_image_free)> guard(&png, png_image_free);
    if (!sizeAllowed(png.width, png.height))
        return QImage();
    png.format = PNG_FORMAT_RGBA;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height),
                 QImage::Format_RGBA8888);
    if (image.isNull() ||
        !png_image_finish_read(&png, nullptr, image.bits(),
                               static_cast<png_int_32>(image.bytesPerLine()), nullptr))
        return QImage();
    return image;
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

// The first frame, drawn at its place on the logical screen; transparent pixels stay
// transparent so the window's own background shows through them.
QImage decodeGif(std::span<const std::uint8_t> bytes) {
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, decltype(&closeGif)> gif(DGifOpen(&source, readGif, &error),
                                                          closeGif);
    // The screen is known before any frame is read; a frame is checked once it is.
    if (!gif || std::int64_t{gif->SWidth} * gif->SHeight > kMaxPixels ||
        DGifSlurp(gif.get()) != GIF_OK || gif->ImageCount < 1)
        return QImage();
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& place = frame.ImageDesc;
    const ColorMapObject* colours = place.ColorMap ? place.ColorMap : gif->SColorMap;
    if (!colours || !frame.RasterBits)
        return QImage();
    GraphicsControlBlock control{};
    int transparent = -1;
    if (DGifSavedExtensionToGCB(gif.get(), 0, &control) == GIF_OK)
        transparent = control.TransparentColor;

    int width = gif->SWidth > 0 ? gif->SWidth : place.Width;
    int height = gif->SHeight > 0 ? gif->SHeight : place.Height;
    if (!sizeAllowed(width, height))
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    for (int y = 0; y < place.Height; ++y) {
        int canvasY = place.Top + y;
        if (canvasY < 0 || canvasY >= height)
            continue;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(canvasY));
        const GifByteType* indexes = frame.RasterBits + static_cast<std::size_t>(y) * place.Width;
        for (int x = 0; x < place.Width; ++x) {
            int canvasX = place.Left + x;
            int index = indexes[x];
            if (canvasX < 0 || canvasX >= width || index == transparent ||
                index >= colours->ColorCount)
                continue;
            const GifColorType& c = colours->Colors[index];
            line[canvasX] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    return image;
}

QImage decodeBmp(std::span<const std::uint8_t> bytes) {
    QImage image;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        !image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), "BMP"))
        return QImage();
    return image;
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

QImage decodePicture(std::span<const std::uint8_t> bytes) {
    switch (sniffPicture(bytes)) {
    case PictureKind::Jpeg:
        return decodeJpeg(bytes);
    case PictureKind::Png:
        return decodePng(bytes);
    case PictureKind::Gif:
        return decodeGif(bytes);
    case PictureKind::Bmp:
        return decodeBmp(bytes);
    case PictureKind::Unknown:
        break;
    }
    return QImage();
}
