// Cost of turning lyric files into timelines: a song-sized file and a 10 000-line one
// shaped like real LRC files (metadata tags, bilingual lines under one time tag, choruses
// under several tags), a karaoke file with word times, the sort alone on its hardest
// inputs, and decoding a UTF-8 file.

#include "lyrics/lrc.h"
#include "lyrics/lyric_file.h"
#include "platform/codepage/codepage.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// "[mm:ss.xx]" of t milliseconds.
Text timeTag(int t) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", t / 60000, t / 1000 % 60, t / 10 % 100);
    return tag;
}

// An LRC file of `lines` lines as lyric sites serve them: metadata first, then lyric
// lines about three seconds apart. Every fourth lyric line is followed by its English
// translation under the same time tag, every seventh is a chorus line whose repeat tags
// stand before it (later times first in the file, so the sort has to move them), and now
// and then a tag-only line marks an instrumental break.
Text lyricText(int lines) {
    static const char* const phrases[] = {
        "故事的小黄花 从出生那年就飘着", "童年的荡秋千 随记忆一直晃到现在",
        "刮风这天 我试过握着你手",       "但偏偏 雨渐渐 大到我看你不见",
        "还要多久 我才能在你身边",       "等到放晴的那天 也许我会比较好一点",
        "从前从前 有个人爱你很久",       "但偏偏 风渐渐 把距离吹得好远",
        "好不容易 又能再多爱一天",       "但故事的最后你好像还是说了拜拜",
    };
    Text text = "[ti:晴天]\r\n[ar:周杰伦]\r\n[al:叶惠美]\r\n[by:歌词吧]\r\n[offset:0]\r\n";
    const int songLength = lines * 3200;
    for (int written = 5, i = 0; written < lines; ++i, ++written) {
        const int ms = 1500 + i * 3200 + i % 5 * 37;
        if (i % 23 == 22) {
            text += timeTag(ms) + "\r\n";
            continue;
        }
        if (i % 7 == 0)
            text += timeTag(ms + songLength / 2) + timeTag(ms + songLength / 3);
        text += timeTag(ms);
        text += phrases[i % 10];
        text += "\r\n";
        if (i % 4 == 1 && written + 1 < lines) {
            text += timeTag(ms) + "  Once upon a time, someone loved you so long  \r\n";
            ++written;
        }
    }
    return text;
}

void BM_ParseLrc(benchmark::State& state) {
    const Text text = lyricText(static_cast<int>(state.range(0)));
    lyrics::LyricTimeline timeline;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lyrics::parseLrc(text, timeline));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["entries"] = timeline.times.count();
}

// The sort alone on 10 000 records: every time equal (the longest runs of equal times),
// and times falling (every record moves on every pass).
void BM_BuildTimeline(benchmark::State& state, bool allEqual) {
    const int n = static_cast<int>(state.range(0));
    Array<Text> texts;
    Array<lyrics::TimelineRecord> records;
    for (int i = 1; i <= n; ++i) {
        texts.add("第" + ToText(i) + "行");
        records.add({allEqual ? 5000 : (n - i) * 10, i});
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lyrics::buildTimeline(records, texts));
    state.SetItemsProcessed(state.iterations() * n);
}

// Every lyric line with a time for each of its words, as karaoke files have them.
Text karaokeText(int lines) {
    Text text;
    for (int i = 0; i < lines; ++i) {
        const int ms = 1500 + i * 3200;
        text += timeTag(ms);
        for (int word = 0; word < 8; ++word) {
            Text tag = timeTag(ms + word * 350);
            text += "<" + tag.substr(1, tag.size() - 2) + ">" + (word % 2 ? "词" : "word ");
        }
        text += "\r\n";
    }
    return text;
}

void BM_ParseKaraoke(benchmark::State& state) {
    const Text text = karaokeText(static_cast<int>(state.range(0)));
    lyrics::LyricTimeline timeline;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lyrics::parseLrc(text, timeline));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_DecodeUtf8File(benchmark::State& state) {
    // The song-sized file saved as UTF-8 without a byte-order mark, the most common kind:
    // checked for UTF-8 and decoded.
    const std::string utf8 = codepage::localToUtf8(lyricText(100));
    const Bytes bytes(utf8.begin(), utf8.end());
    for (auto _ : state)
        benchmark::DoNotOptimize(lyrics::lyricFileText(bytes));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_ParseLrc)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildTimeline, all_equal, true)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildTimeline, falling, false)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseKaraoke)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeUtf8File)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
