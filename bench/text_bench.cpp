// Cost of the general GBK text operations, the code page conversions and reading the
// playlist's list file, on texts shaped like the ones the program handles: lyric files,
// song paths of mixed Chinese and ASCII, list files of many songs.

#include "platform/codepage/codepage.h"
#include "player/list_file.h"
#include "text/files.h"
#include "text/text.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// A song path as the playlist keeps them: a folder of Chinese names and an MP3 file.
Text songPath(int i) {
    return "/home/用户/音乐/华语流行/周杰伦 - 叶惠美/" + ToText(i) + " - 晴天 (Live 版本).mp3";
}

// A lyric file's text: `lines` CR LF lines of tags, Chinese words and spaces.
Text lyricText(int lines) {
    Text text;
    for (int i = 0; i < lines; ++i)
        text += "[0" + ToText(i / 60 % 10) + ":" + ToText(10 + i % 50) + ".25][02:1" +
                ToText(i % 10) + ".50]　故事的小黄花 从出生那年就飘着  \r\n";
    return text;
}

void setBytes(benchmark::State& state, std::size_t perIteration) {
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(perIteration));
}

void BM_FindText(benchmark::State& state) {
    // The list file's separator sought in a long line of two-byte characters.
    const Text line = songPath(1234) + "*歌词:" + " ";
    for (auto _ : state)
        benchmark::DoNotOptimize(FindText(line, "*歌词:"));
    setBytes(state, line.size());
}

void BM_FindTextIgnoreCase(benchmark::State& state) {
    const Text line = songPath(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindText(line, ".MP3", 1, true));
    setBytes(state, line.size());
}

void BM_ReplaceText(benchmark::State& state) {
    const Text text = lyricText(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceText(text, "][", "]"));
    setBytes(state, text.size());
}

void BM_SplitText(benchmark::State& state) {
    const Text text = lyricText(100);
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitText(text, "\r\n"));
    setBytes(state, text.size());
}

void BM_TrimSpaces(benchmark::State& state) {
    const Text line = "　　 故事的小黄花 从出生那年就飘着 童年的荡秋千  　 ";
    for (auto _ : state)
        benchmark::DoNotOptimize(TrimSpaces(line));
    setBytes(state, line.size());
}

void BM_ToUpper(benchmark::State& state) {
    const Text path = songPath(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(ToUpper(path));
    setBytes(state, path.size());
}

void BM_MatchesWildcards(benchmark::State& state) {
    const Text name = "晴天 (Live 版本) 周杰伦 叶惠美.Mp3";
    for (auto _ : state)
        benchmark::DoNotOptimize(MatchesWildcards(name, "*.mp3"));
    setBytes(state, name.size());
}

void BM_ToNumber(benchmark::State& state) {
    // The seconds of a time tag, and one written in full-width digits.
    const Text plain = "12.50";
    const Text fullWidth = "１２．５０";
    for (auto _ : state) {
        benchmark::DoNotOptimize(ToNumber(plain));
        benchmark::DoNotOptimize(ToNumber(fullWidth));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The conversions each file system call and each widget text goes through.
void BM_LocalToUtf8(benchmark::State& state) {
    const Text path = songPath(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::localToUtf8(path));
    setBytes(state, path.size());
}

void BM_Utf8ToLocalPath(benchmark::State& state) {
    const std::string utf8 = codepage::localToUtf8(songPath(1234));
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::utf8ToLocal(utf8));
    setBytes(state, utf8.size());
}

void BM_LocalToUtf16(benchmark::State& state) {
    const Text path = songPath(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::localToUtf16(path));
    setBytes(state, path.size());
}

void BM_Utf16ToLocal(benchmark::State& state) {
    const std::u16string wide = codepage::localToUtf16(songPath(1234));
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::utf16ToLocal(wide));
    setBytes(state, wide.size() * 2);
}

// One Chinese character at a time, as the lyric file's UTF-8 converter asks for it.
void BM_Utf16ToLocalOneCharacter(benchmark::State& state) {
    const std::u16string wide = u"晴";
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::utf16ToLocal(wide));
    state.SetItemsProcessed(state.iterations());
}

// What loading the playlist does before it fills the list box: read the list file and
// parse its songs.
void BM_LoadList(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    Array<Text> paths;
    Array<Text> links;
    for (int i = 1; i <= songs; ++i) {
        paths.add(songPath(i));
        links.add(i % 3 == 0 ? songPath(i).substr(0, songPath(i).size() - 3) + "lrc" : " ");
    }
    char folder[] = "/tmp/tovrik-list-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const Text file = Text(folder) + "/list";
    const Bytes content = player::formatListFile(paths, links);
    if (!WriteWholeFile(file, content)) {
        state.SkipWithError("list file not written");
        return;
    }
    for (auto _ : state) {
        Array<Text> readPaths;
        Array<Text> readLinks;
        Bytes bytes;
        ReadFile(file, bytes, player::kMaxListLine);
        benchmark::DoNotOptimize(player::parseListFile(bytes, readPaths, readLinks));
        if (readPaths.count() != songs) {
            state.SkipWithError("list file read back short");
            break;
        }
    }
    setBytes(state, content.size());
    std::remove(file.c_str());
    rmdir(folder);
}

} // namespace

BENCHMARK(BM_FindText);
BENCHMARK(BM_FindTextIgnoreCase);
BENCHMARK(BM_ReplaceText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrimSpaces);
BENCHMARK(BM_ToUpper);
BENCHMARK(BM_MatchesWildcards);
BENCHMARK(BM_ToNumber);
BENCHMARK(BM_LocalToUtf8);
BENCHMARK(BM_Utf8ToLocalPath);
BENCHMARK(BM_LocalToUtf16);
BENCHMARK(BM_Utf16ToLocal);
BENCHMARK(BM_Utf16ToLocalOneCharacter);
// What a save costs the interface thread: the list's bytes are made there, the writing
// and flushing happen on the writer's thread. Goal: under 100 ms for a million songs.
void BM_FormatList(benchmark::State& state) {
    Array<Text> paths;
    Array<Text> links;
    for (int i = 1; i <= state.range(0); ++i) {
        paths.add(songPath(i));
        links.add(" ");
    }
    std::size_t size = 0;
    for (auto _ : state) {
        Bytes bytes = player::formatListFile(paths, links);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    setBytes(state, size);
}

BENCHMARK(BM_LoadList)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatList)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
