// libFuzzer target: untrusted bytes as the playlist's list file. Besides the sanitizers'
// findings, a read list must come back unchanged through formatListFile and
// parseListFile (what the program saves it reads again), and a refused file must leave
// the playlist alone.

#include "fuzz_check.h"
#include "player/list_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Array<Text> paths;
    Array<Text> links;
    paths.add("kept.mp3");
    links.add(" ");
    ListFileResult result = parseListFile(Bytes(data, data + size), paths, links);
    require(paths.count() == links.count(), "one link per song");
    if (result != ListFileResult::Read) {
        require(paths.count() == 1 && paths[1] == "kept.mp3", "a refused file keeps the list");
        return 0;
    }
    for (const Text& path : paths)
        require(!path.empty(), "no song without a path");

    Array<Text> againPaths;
    Array<Text> againLinks;
    Bytes saved = formatListFile(paths, links);
    require(parseListFile(saved, againPaths, againLinks) == ListFileResult::Read,
            "a saved list reads");
    require(againPaths == paths && againLinks == links, "a saved list reads unchanged");
    return 0;
}
