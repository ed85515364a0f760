#include "bench/BenchSupport.h"
#include "plugins/effects/delay/DelayEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float rightFrequency = 0.093f;

DelaySettings wobbling()
{
    DelaySettings s;
    s.wobble = 0.5f;
    return s;
}

DelaySettings driven()
{
    DelaySettings s;
    s.drive = 0.5f;
    return s;
}

// The processor's block: an unchanged snapshot (it returns at once), then the audio, timed against
// the one-section reference.
void runEngine (benchmark::State& state, const DelaySettings& settings)
{
    DelayEngine engine;
    engine.setParameters (settings);
    engine.prepare (benchSampleRate, 2);
    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        engine.setParameters (settings);
        engine.process (channels, 2, n);
    };

    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);

    // Lines full of repeats, as in a running session.
    feeder.run (static_cast<std::size_t> (3.0 * benchSampleRate) / blockSize, processBlock);

    timeAlongsideReference<1> (state, feeder, processBlock);
}

void BM_DelayEngineDefaults (benchmark::State& state)
{
    runEngine (state, DelaySettings {});
}

void BM_DelayEngineWobble (benchmark::State& state)
{
    runEngine (state, wobbling());
}

void BM_DelayEngineDrive (benchmark::State& state)
{
    runEngine (state, driven());
}
} // namespace

BENCHMARK (BM_DelayEngineDefaults)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_DelayEngineWobble)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_DelayEngineDrive)->Arg (64)->Arg (512)->UseManualTime();
