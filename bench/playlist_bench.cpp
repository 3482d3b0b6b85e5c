// The playlist box filled with a loaded list of a million songs, on Qt's offscreen
// platform: the time from the rows being handed over until the box has painted them.
// Goal: the windows show within 2 s of a start with such a list.

#include "shell/controls.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

void BM_FillPlaylistBox(benchmark::State& state) {
    Array<Text> rows;
    for (int i = 1; i <= state.range(0); ++i)
        rows.add(ToText(i) + " - 晴天 (Live 版本).mp3");
    ListBox box(nullptr);
    box.resize(284, 192);
    box.show();
    for (auto _ : state) {
        box.setRows(rows);
        box.repaint();
        QApplication::processEvents();
    }
}

BENCHMARK(BM_FillPlaylistBox)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
