// libFuzzer target: untrusted bytes as the playlist's list file. Besides the sanitizers'
// findings, a read list must come back unchanged through formatListFile and
// parseListFile (what the program saves it reads again), a refused file must leave
// the playlist alone, no line longer than a list line may be read, and the bytes as a
// file name must give a text that spells back to itself.

#include "fuzz_check.h"
#include "platform/codepage/file_names.h"
#include "player/list_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The same bytes as a file name: the program's text of it, spelt for the file
    // system, reads as the same text again (which bytes on disk it names is the disk's
    // to say: GBK bytes and their UTF-8 spelling read alike).
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string text = codepage::fileNameFromUtf8(name);
    require(codepage::fileNameFromUtf8(codepage::fileNameToUtf8(text)) == text,
            "a file name's text spells back to the same text");

    Array<Text> paths;
    Array<Text> links;
    paths.add("kept.mp3");
    links.add(" ");
    player::ListFileResult result = player::parseListFile(Bytes(data, data + size), paths, links);
    require(paths.count() == links.count(), "one link per song");
    if (result != player::ListFileResult::Read) {
        require(paths.count() == 1 && paths[1] == "kept.mp3", "a refused file keeps the list");
        return 0;
    }
    for (const Text& path : paths)
        require(!path.empty(), "no song without a path");
    const std::string_view read = name.substr(0, name.find('\0')); // a text ends at a zero
    for (std::size_t start = 0, lf; start <= read.size(); start = lf + 1) {
        lf = read.find('\n', start);
        if (lf == std::string_view::npos)
            lf = read.size();
        require(lf - start <= player::kMaxListLine + 1, "no line longer than a list line is read");
    }

    Array<Text> againPaths;
    Array<Text> againLinks;
    Bytes saved = player::formatListFile(paths, links);
    require(player::parseListFile(saved, againPaths, againLinks) == player::ListFileResult::Read,
            "a saved list reads");
    require(againPaths == paths && againLinks == links, "a saved list reads unchanged");
    return 0;
}
