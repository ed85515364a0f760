#include "bench/BenchSupport.h"
#include "plugins/dynamics/deesser/DeEsserEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float rightFrequency = 0.131f;

// A threshold low enough that the swelling material keeps the cut, and so the redesigns, moving.
DeEsserSettings busySettings (bool relative, bool highShelf)
{
    DeEsserSettings s;
    s.frequencyHz = 3000.0f;
    s.q = 1.5f;
    s.thresholdDb = -30.0f;
    s.ratio = 4.0f;
    s.rangeDb = 12.0f;
    s.relative = relative;
    s.highShelf = highShelf;
    return s;
}

// The processor's block: an unchanged snapshot, then the audio, timed against the one-biquad reference.
void runEngine (benchmark::State& state, bool relative, bool highShelf)
{
    const auto settings = busySettings (relative, highShelf);
    DeEsserEngine engine;
    engine.setParameters (settings);
    engine.prepare (benchSampleRate, 2);
    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        engine.setParameters (settings);
        engine.process (channels, 2, n);
    };

    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);
    feeder.run (static_cast<std::size_t> (benchSampleRate) / blockSize, processBlock);

    timeAlongsideReference<1> (state, feeder, processBlock);
}

void BM_DeEsserBellAbsolute (benchmark::State& state)
{
    runEngine (state, false, false);
}

void BM_DeEsserBellRelative (benchmark::State& state)
{
    runEngine (state, true, false);
}

void BM_DeEsserHighShelfAbsolute (benchmark::State& state)
{
    runEngine (state, false, true);
}

void BM_DeEsserHighShelfRelative (benchmark::State& state)
{
    runEngine (state, true, true);
}
} // namespace

BENCHMARK (BM_DeEsserBellAbsolute)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_DeEsserBellRelative)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_DeEsserHighShelfAbsolute)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_DeEsserHighShelfRelative)->Arg (64)->Arg (512)->UseManualTime();
