#include "platform/codepage/codepage.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace codepage {
namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// Converts between two encodings. An unconvertible or cut-short input unit is replaced
// by `replacement` (already in the target encoding) and skipped by `skip` bytes.
std::string convert(const char* to, const char* from, std::string_view input,
                    std::string_view replacement, std::size_t skip) {
    IconvHandle cd(iconv_open(to, from));
    if (cd.get() == reinterpret_cast<void*>(-1)) {
        cd.release();
        return {};
    }
    auto* handle = static_cast<iconv_t>(cd.get());
    std::string out;
    out.reserve(input.size() * 2 + 4);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace one unit and go on with the rest.
        out.append(replacement);
        std::size_t step = skip < inLeft ? skip : inLeft;
        in += step;
        inLeft -= step;
    }
    return out;
}

} // namespace

std::string localToUtf8(std::string_view local) {
    return convert("UTF-8", "GB18030", local, "\xEF\xBF\xBD", 1);
}

std::string utf8ToLocal(std::string_view utf8) {
    return convert("GB18030", "UTF-8", utf8, "?", 1);
}

std::string utf16ToLocal(std::u16string_view utf16) {
    std::string_view raw(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2);
    return convert("GB18030", "UTF-16LE", raw, "?", 2);
}

std::u16string localToUtf16(std::string_view local) {
    std::string raw = convert("UTF-16LE", "GB18030", local, "\xFD\xFF", 1);
    std::u16string out(raw.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                       static_cast<unsigned char>(raw[2 * i + 1]) << 8);
    return out;
}

} // namespace codepage
