// Cost of turning lyric files into timelines: a typical song, a long one with repeated
// choruses (several tags per line, so the exchange sort has work to do), and the UTF-8
// converter on the same text.

#include "lyrics/lrc.h"
#include "lyrics/lyric_file.h"
#include "platform/codepage/codepage.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// "[mm:ss.xx]" of t milliseconds.
Text timeTag(int t) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", t / 60000, t / 1000 % 60, t / 10 % 100);
    return tag;
}

// `lines` lines; every `chorusEvery`-th line also carries a later repeat tag.
Text lyricText(int lines, int chorusEvery) {
    Text text = "[ti:标题]\r\n[ar:歌手]\r\n";
    for (int i = 0; i < lines; ++i) {
        int ms = i * 3500;
        text += timeTag(ms);
        if (chorusEvery > 0 && i % chorusEvery == 0)
            text += timeTag(ms + lines * 3500);
        text += "这是第" + ToText(i) + "行歌词 with some words\r\n";
    }
    return text;
}

void parse(benchmark::State& state, int lines, int chorusEvery) {
    const Text text = lyricText(lines, chorusEvery);
    LyricTimeline timeline;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseLrc(text, timeline));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ParseTypicalSong(benchmark::State& state) {
    parse(state, 60, 0);
}
void BM_ParseRepeatedChoruses(benchmark::State& state) {
    parse(state, static_cast<int>(state.range(0)), 3);
}

void BM_Utf8ToLocal(benchmark::State& state) {
    // The typical song saved as UTF-8 with a byte-order mark: every Chinese character
    // is one three-byte sequence for the converter.
    const std::string utf8 = "\xEF\xBB\xBF" + codepage::localToUtf8(lyricText(60, 0));
    const Bytes bytes(utf8.begin(), utf8.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(utf8ToLocal(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_ParseTypicalSong);
BENCHMARK(BM_ParseRepeatedChoruses)->Arg(100)->Arg(1000)->Arg(5000);
BENCHMARK(BM_Utf8ToLocal);
BENCHMARK_MAIN();
