// Writes the picture fuzz target's starting corpus into the folder named by the only
// argument: small pictures of every kind the decoders read, Qt writing the BMP, JPEG
// and PNG files (true colour and paletted) and giflib the GIF, with a transparent colour
// and a frame placed inside the screen.

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gif_lib.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

QImage sample(QImage::Format format) {
    QImage image(8, 6, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 32, y * 40, (x + y) % 2 ? 255 : 0));
    return image.convertToFormat(format);
}

Bytes written(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        return {};
    return Bytes(data.begin(), data.end());
}

int appendGif(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

// A 6 x 4 screen with one 4 x 2 frame at (1, 1) whose colour 0 is transparent.
Bytes gif() {
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, appendGif, &error);
    if (!file)
        return {};
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(file, true);
    GraphicsControlBlock control{};
    control.TransparentColor = 0;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    GifByteType rows[2][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    bool good = EGifPutScreenDesc(file, 6, 4, 8, 0, map) == GIF_OK &&
                EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                EGifPutImageDesc(file, 1, 1, 4, 2, false, nullptr) == GIF_OK &&
                EGifPutLine(file, rows[0], 4) == GIF_OK && EGifPutLine(file, rows[1], 4) == GIF_OK;
    good = EGifCloseFile(file, &error) == GIF_OK && good;
    GifFreeMapObject(map);
    return good ? out : Bytes{};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_picture_seeds FOLDER\n");
        return 2;
    }
    std::filesystem::path folder(argv[1]);
    std::filesystem::create_directories(folder);
    const std::pair<const char*, Bytes> seeds[] = {
        {"rgb.bmp", written(sample(QImage::Format_RGB32), "BMP")},
        {"indexed.bmp", written(sample(QImage::Format_Indexed8), "BMP")},
        {"rgb.jpg", written(sample(QImage::Format_RGB32), "JPG")},
        {"grey.jpg", written(sample(QImage::Format_Grayscale8), "JPG")},
        {"rgba.png", written(sample(QImage::Format_ARGB32), "PNG")},
        {"indexed.png", written(sample(QImage::Format_Indexed8), "PNG")},
        {"frame.gif", gif()}};
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (bytes.empty() || !out) {
            std::fprintf(stderr, "make_picture_seeds: cannot write %s\n", name);
            return 1;
        }
    }
    return 0;
}
