// Render + JPEG encode of a 1080 x 1920 wallpaper, per style, on all cores (wall-clock time).
#include "renderer.h"
#include "wallpaper_choices.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace orvanel;

void renderAndEncode(benchmark::State& state) {
    render::WallpaperParams params;
    params.style = int(state.range(0));
    std::uint64_t job = 0;
    for (auto _ : state) {
        // A different color, element and seed each time, as real jobs have.
        params.color = int((job * 5 + std::uint64_t(params.style)) % choices::kColors.size());
        params.element = int((job * 7 + std::uint64_t(params.style) * 3) % choices::kElements.size());
        params.seed = 1000 + job++;
        benchmark::DoNotOptimize(render::renderJpeg(params));
    }
    state.SetLabel(std::string(choices::kStyles[std::size_t(params.style)]));
}

} // namespace

BENCHMARK(renderAndEncode)
    ->DenseRange(0, int(choices::kStyles.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK_MAIN();
