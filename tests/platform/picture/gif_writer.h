#pragma once
// GIF files for tests, written with giflib: a 4-colour global map (black, red, green,
// blue) and the given frames.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <vector>

namespace gif_writer_detail {
inline int writeToBytes(GifFileType* gif, const GifByteType* data, int count) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + count);
    return count;
}

} // namespace gif_writer_detail

struct GifFrame {
    int left, top, width, height;
    std::vector<GifByteType> indexes; // row by row
    int transparent = NO_TRANSPARENT_COLOR;
    bool interlaced = false; // rows stored in the four passes
};

// The order in which a frame's rows are stored.
inline std::vector<int> gifRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    const int passes = interlaced ? 4 : 1;
    const int first[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < passes; ++pass)
        for (int y = first[pass]; y < height; y += interlaced ? step[pass] : 1)
            rows.push_back(y);
    return rows;
}

inline std::vector<std::uint8_t> gifFile(int width, int height,
                                         const std::vector<GifFrame>& frames) {
    std::vector<std::uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gif_writer_detail::writeToBytes, &error);
    EXPECT_NE(gif, nullptr);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, map), GIF_OK);
    for (const GifFrame& frame : frames) {
        GraphicsControlBlock control{};
        control.TransparentColor = frame.transparent;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
        EXPECT_EQ(EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height,
                                   frame.interlaced, nullptr),
                  GIF_OK);
        for (int y : gifRowOrder(frame.height, frame.interlaced)) {
            auto* row = const_cast<GifByteType*>(frame.indexes.data() + y * frame.width);
            EXPECT_EQ(EGifPutLine(gif, row, frame.width), GIF_OK);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}
