// libFuzzer target: untrusted bytes as the content of a lyric file: the encoding is
// decided, the text decoded and, through loadLyricFile, parsed. No zero byte may come
// out of the decoding, and the file must load as a well-formed timeline.

#include "lyrics/lyric_file.h"
#include "timeline_check.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// One file for the whole run, in a folder of its own that is removed at exit.
struct LyricFile {
    std::string folder;
    std::string path;
    LyricFile() {
        char name[] = "/tmp/lyric_file_fuzz.XXXXXX";
        require(mkdtemp(name) != nullptr, "a temporary folder");
        folder = name;
        path = folder + "/song.lrc";
    }
    ~LyricFile() {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LyricFile file;
    Bytes bytes(data, data + size);

    const lyrics::LyricEncoding encoding = lyrics::lyricEncoding(bytes);
    Text local = lyrics::lyricFileText(bytes);
    require(local.find('\0') == Text::npos, "no zero byte out of the decoding");
    require(encoding != lyrics::LyricEncoding::NotText || local.empty(),
            "nothing out of a binary file");
    if (encoding == lyrics::LyricEncoding::Gb18030) {
        // Up to the zero bytes that pad its end, and unless a tag names its encoding.
        std::size_t size = bytes.size();
        while (size > 0 && bytes[size - 1] == 0)
            --size;
        const Text text(reinterpret_cast<const char*>(bytes.data()), size);
        Text lower = text;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        require(local == text || lower.find("[encoding:") != Text::npos,
                "GB18030 files read byte for byte");
    }

    {
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        require(static_cast<bool>(out), "the lyric file written");
    }
    std::optional<lyrics::LyricTimeline> timeline;
    bool found = lyrics::loadLyricFile(file.path, timeline);
    require(timeline.has_value(), "an existing file gives a timeline");
    requireWellFormed(*timeline);
    require(found == !timeline->empty(), "found exactly when there is something to show");
    return 0;
}
