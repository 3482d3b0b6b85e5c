#include "platform/codepage/codepage.h"

#include "platform/codepage/iconv_handle.h"

#include <cerrno>

namespace codepage {
namespace {

// A lenient converter: what does not convert is replaced. One per thread and direction.
class Converter {
  public:
    Converter(const char* to, const char* from,
              IconvHandle::Kept kept = IconvHandle::Kept::ForThread)
        : handle_(to, from, kept) {}

    bool valid() const { return handle_.valid(); }

    // Converts `input`. An unconvertible or cut-short input unit is replaced by
    // `replacement` (already in the target encoding) and skipped by `skip` bytes.
    std::string convert(std::string_view input, std::string_view replacement, std::size_t skip) {
        if (!handle_.valid())
            return {};
        iconv_t cd = handle_.get();
        // Back to the initial state, whatever the last conversion ended in.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(input.size() * 2 + 4);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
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

  private:
    IconvHandle handle_;
};

// An encoding's name as iconv takes it, and nothing more: iconv reads a "/" in a name as
// the start of its options and looks names up among its module files.
bool isEncodingName(std::string_view name) {
    constexpr std::size_t kLongestName = 40;
    if (name.empty() || name.size() > kLongestName)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.' || c == ':' || c == '+'))
            return false;
    return true;
}

} // namespace

std::string localToUtf8(std::string_view local) {
    if (IconvHandle::closedOnThisThread())
        return {};
    thread_local Converter converter("UTF-8", "GB18030");
    return converter.convert(local, "\xEF\xBF\xBD", 1);
}

std::string utf8ToLocal(std::string_view utf8) {
    if (IconvHandle::closedOnThisThread())
        return {};
    thread_local Converter converter("GB18030", "UTF-8");
    return converter.convert(utf8, "?", 1);
}

std::string utf16ToLocal(std::u16string_view utf16) {
    // The program runs on little-endian machines only, as its file formats assume.
    std::string_view raw(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2);
    return utf16ToLocal(raw, ByteOrder::LittleEndian);
}

std::string utf16ToLocal(std::string_view bytes, ByteOrder order) {
    if (IconvHandle::closedOnThisThread())
        return {};
    if (order == ByteOrder::LittleEndian) {
        thread_local Converter converter("GB18030", "UTF-16LE");
        return converter.convert(bytes, "?", 2);
    }
    thread_local Converter converter("GB18030", "UTF-16BE");
    return converter.convert(bytes, "?", 2);
}

std::u16string localToUtf16(std::string_view local) {
    if (IconvHandle::closedOnThisThread())
        return {};
    thread_local Converter converter("UTF-16LE", "GB18030");
    std::string raw = converter.convert(local, "\xFD\xFF", 1);
    std::u16string out(raw.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                       static_cast<unsigned char>(raw[2 * i + 1]) << 8);
    return out;
}

std::optional<std::string> namedToLocal(std::string_view bytes, std::string_view encoding) {
    if (IconvHandle::closedOnThisThread() || !isEncodingName(encoding))
        return std::nullopt;
    Converter converter("GB18030", std::string(encoding).c_str(), IconvHandle::Kept::ForOneCall);
    if (!converter.valid())
        return std::nullopt;
    return converter.convert(bytes, "?", 1);
}

} // namespace codepage
