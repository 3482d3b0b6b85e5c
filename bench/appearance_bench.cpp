// Costs of the appearance subsystem at start-up: mapping the embedded skin engine with our
// loader (on the process's real module memory) and finding its export, and decoding a
// full-HD default-skin picture of each kind.

#include "appearance/embedded_skin.h"
#include "appearance/skin_engine.h"
#include "platform/picture/picture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace appearance;

void loadAndUnloadEngine(benchmark::State& state) {
    MemoryLibrary engine;
    registerSkinEngineRoutines(engine.platform().gate);
    for (auto _ : state) {
        if (!engine.loadImage(embeddedSkinEngine()) || !engine.unloadImage())
            state.SkipWithError("the engine did not map");
    }
}
BENCHMARK(loadAndUnloadEngine);

void findEngineExport(benchmark::State& state) {
    MemoryLibrary engine;
    registerSkinEngineRoutines(engine.platform().gate);
    if (!engine.loadImage(embeddedSkinEngine()))
        state.SkipWithError("the engine did not map");
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.findExport("SkinH_AttachRes"));
    engine.unloadImage();
}
BENCHMARK(findEngineExport);

// 1920 x 1080 with smooth gradients, as a photo-like wallpaper compresses.
std::vector<std::uint8_t> wallpaper(const char* format) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 255 / 1920, y * 255 / 1080, (x + y) % 256));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

void decodeWallpaper(benchmark::State& state, const char* format) {
    std::vector<std::uint8_t> bytes = wallpaper(format);
    for (auto _ : state)
        if (decodePicture(bytes).isNull())
            state.SkipWithError("not decoded");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(decodeWallpaper, jpeg, "JPG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWallpaper, png, "PNG")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeWallpaper, bmp, "BMP")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen"); // the image plugins want an application
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
