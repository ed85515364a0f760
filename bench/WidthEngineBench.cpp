#include "bench/BenchSupport.h"
#include "plugins/effects/width/WidthEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float musicRightFrequency = 0.043f;

// Widened, with the low end kept mono; the second argument sets the doubler on or off, which runs
// either way. The settings go in before every block, as the processor sends them.
void BM_WidthEngine (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, musicRightFrequency), blockSize);

    WidthSettings settings;
    settings.width = 1.5f;
    settings.doubler = state.range (1) != 0 ? 0.5f : 0.0f;
    settings.monoBelowHz = 120.0f;

    WidthEngine engine;
    engine.prepare (benchSampleRate, 2);

    timeAlongsideReference<1> (state, feeder, [&] (float* const* channels, std::size_t numSamples)
    {
        engine.setParameters (settings);
        engine.process (channels, 2, numSamples);
    });
}
} // namespace

BENCHMARK (BM_WidthEngine)->ArgNames ({ "block", "doubler" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } })->UseManualTime();
