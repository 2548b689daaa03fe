// Render + JPEG encode of one wallpaper per style at a phone size (1080 x 1920) and a desktop size
// (3840 x 2160), on all cores: wall-clock time, with the process's CPU time beside it.
#include "renderer.h"
#include "wallpaper_choices.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace orvanel;

void renderAndEncode(benchmark::State& state) {
    render::WallpaperParams params;
    params.style = int(state.range(0));
    params.width = int(state.range(1));
    params.height = int(state.range(2));
    std::uint64_t job = 0;
    for (auto _ : state) {
        // A different color, element and seed each time, as real jobs have.
        params.color = int((job * 5 + std::uint64_t(params.style)) % choices::kColors.size());
        params.element = int((job * 7 + std::uint64_t(params.style) * 3) % choices::kElements.size());
        params.seed = 1000 + job++;
        benchmark::DoNotOptimize(render::renderJpeg(params));
    }
    state.SetLabel(std::string(choices::kStyles[std::size_t(params.style)]) + " " +
                   std::to_string(params.width) + "x" + std::to_string(params.height));
}

void sizes(benchmark::internal::Benchmark* bench) {
    for (const auto& [width, height] : {std::pair{1080, 1920}, {3840, 2160}})
        for (int style = 0; style < int(choices::kStyles.size()); ++style)
            bench->Args({style, width, height});
}

} // namespace

BENCHMARK(renderAndEncode)
    ->Apply(sizes)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->MinTime(1.0);

BENCHMARK_MAIN();
