#include "platform/codepage/file_names.h"

#include "platform/codepage/iconv_handle.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace codepage {
namespace {

// A strict converter: the whole input converts, or nothing does. One per thread and
// direction, reused (opening one costs far more than converting a name).
class StrictConverter {
  public:
    StrictConverter(const char* to, const char* from) : handle_(to, from) {}

    std::optional<std::string> convert(std::string_view input) {
        if (!handle_.valid())
            return std::nullopt;
        iconv_t cd = handle_.get();
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::string out(input.size() * 2 + 8, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = 0;
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            used = static_cast<std::size_t>(outPtr - out.data());
            if (rc != static_cast<std::size_t>(-1))
                continue;
            // EILSEQ or EINVAL: not this encoding. No character grows beyond four times
            // its bytes, so a buffer that large and still too small means a fault.
            if (errno != E2BIG || out.size() > input.size() * 8 + 64)
                return std::nullopt;
            out.resize(out.size() * 2);
        }
        out.resize(used);
        return out;
    }

  private:
    IconvHandle handle_;
};

bool plainAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// `component` converted from one encoding to the other, when it converts back to the
// very same bytes; otherwise nothing.
std::optional<std::string> exactly(std::string_view component, bool toUtf8) {
    if (IconvHandle::closedOnThisThread())
        return std::nullopt;
    thread_local StrictConverter fromLocal("UTF-8", "GB18030");
    thread_local StrictConverter toLocal("GB18030", "UTF-8");
    StrictConverter& there = toUtf8 ? fromLocal : toLocal;
    StrictConverter& back = toUtf8 ? toLocal : fromLocal;
    std::optional<std::string> converted = there.convert(component);
    if (!converted)
        return std::nullopt;
    std::optional<std::string> returned = back.convert(*converted);
    if (!returned || *returned != component)
        return std::nullopt;
    return converted;
}

// Calls `convert(bytesBefore, doneBefore, component)` for every "/"-separated component,
// with the path before it as given and as converted so far, joining the results.
template <class Convert> std::string eachComponent(std::string_view path, Convert convert) {
    if (plainAscii(path))
        return std::string(path);
    std::string out;
    out.reserve(path.size() + path.size() / 2);
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        out += convert(path.substr(0, start), out, path.substr(start, slash - start));
        if (slash == std::string_view::npos)
            return out;
        out += '/';
        start = slash + 1;
    }
}

bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// "※": a text component that starts with it twice, or with kOwnBytesMark, gets it once
// more.
constexpr std::string_view kMark = kOwnBytesMark.substr(0, 2);

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool needsOneMarkMore(std::string_view text) {
    return startsWith(text, kOwnBytesMark) ||
           (startsWith(text, kMark) && startsWith(text.substr(kMark.size()), kMark));
}

std::string escaped(std::string text) {
    return needsOneMarkMore(text) ? std::string(kMark) + text : text;
}

// A text component on its way back: its own bytes when marked so, else the text with
// the doubled mark undone.
struct Unescaped {
    bool ownBytes;
    std::string_view text;
};

Unescaped unescaped(std::string_view component) {
    if (startsWith(component, kOwnBytesMark))
        return {true, component.substr(kOwnBytesMark.size())};
    if (startsWith(component, kMark) && needsOneMarkMore(component.substr(kMark.size())))
        return {false, component.substr(kMark.size())};
    return {false, component};
}

} // namespace

std::string fileNameFromUtf8(std::string_view bytes, std::string_view folder) {
    const std::string base =
        folder.empty() || bytes.substr(0, 1) == "/" ? std::string() : std::string(folder) + "/";
    return eachComponent(
        bytes, [&base](std::string_view before, const std::string&, std::string_view component) {
            if (plainAscii(component))
                return std::string(component);
            if (std::optional<std::string> text = exactly(component, false))
                return escaped(std::move(*text));
            // Not UTF-8: the bytes stay. Marked where they read as the UTF-8 name of another
            // entry beside them, or would read back as marked.
            const std::optional<std::string> twin = exactly(component, true);
            if ((twin && exists(base + std::string(before) + *twin)) || needsOneMarkMore(component))
                return std::string(kOwnBytesMark) + std::string(component);
            return std::string(component);
        });
}

std::string fileNameToUtf8(std::string_view text) {
    return eachComponent(text,
                         [](std::string_view, const std::string&, std::string_view component) {
                             if (plainAscii(component))
                                 return std::string(component);
                             const Unescaped name = unescaped(component);
                             if (name.ownBytes)
                                 return std::string(name.text);
                             return exactly(name.text, true).value_or(std::string(name.text));
                         });
}

std::string diskPath(std::string_view text) {
    return eachComponent(
        text, [](std::string_view, const std::string& before, std::string_view component) {
            if (plainAscii(component))
                return std::string(component);
            const Unescaped name = unescaped(component);
            if (name.ownBytes)
                return std::string(name.text);
            std::optional<std::string> utf8 = exactly(name.text, true);
            if (utf8 && (*utf8 == name.text || exists(before + *utf8)))
                return *utf8;
            if (exists(before + std::string(name.text)) || !utf8)
                return std::string(name.text);
            return *utf8;
        });
}

} // namespace codepage
