// libFuzzer target: untrusted bytes through the picture decoders (JPEG, PNG, GIF, BMP,
// chosen by the first bytes). Besides the sanitizers' findings, a picture must come out
// either null or within the pixel limit the decoders keep.

#include "fuzz_check.h"
#include "platform/picture/picture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    QImage image = decodePicture(bytes);
    if (image.isNull())
        return 0;
    require(sniffPicture(bytes) != PictureKind::Unknown, "no picture from foreign bytes");
    require(image.width() > 0 && image.height() > 0, "a picture has pixels");
    require(std::int64_t{image.width()} * image.height() <= std::int64_t{1} << 26,
            "a picture within the pixel limit");
    return 0;
}
