#include "bench/BenchSupport.h"
#include "plugins/dynamics/limiter/LimiterEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float musicRightFrequency = 0.043f;

// Material driven 12 dB into a -1 dB ceiling, so the window, the attack and the release all work;
// the second argument switches the true-peak estimate on. The settings go in before every block,
// as the processor sends them.
void BM_LimiterEngine (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    const bool truePeak = state.range (1) != 0;
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, musicRightFrequency), blockSize);

    LimiterEngine engine;
    engine.prepare (benchSampleRate);

    timeAlongsideReference<1> (state, feeder, [&] (float* const* channels, std::size_t numSamples)
    {
        engine.setInputGain (12.0f);
        engine.setCeiling (-1.0f);
        engine.setRelease (50.0f);
        engine.setTruePeakMode (truePeak);
        engine.process (channels, 2, static_cast<int> (numSamples));
    });
}
} // namespace

BENCHMARK (BM_LimiterEngine)->ArgNames ({ "block", "truePeak" })->ArgsProduct ({ { 64, 512 }, { 0, 1 } })->UseManualTime();
