#include "bench/BenchSupport.h"
#include "plugins/eq/EQEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float rightFrequency = 0.131f;

// Every section on, as a mix setting would have them.
EQSettings sevenSections()
{
    EQSettings s;
    s.highPassOn = true;
    s.highPassHz = 80.0f;
    s.lowShelfGainDb = 3.0f;
    s.bells[0] = { 300.0f, -4.0f, 1.2f };
    s.bells[1] = { 1500.0f, 2.5f, 0.8f };
    s.bells[2] = { 5000.0f, 3.0f, 2.0f };
    s.highShelfGainDb = 2.0f;
    s.lowPassOn = true;
    s.lowPassHz = 18000.0f;
    s.outputDb = -1.0f;
    return s;
}

EQSettings threeDynamicBands()
{
    auto s = sevenSections();
    for (auto& band : s.dynamics)
        band = { true, -30.0f, 3.0f, 6.0f, 5.0f, 100.0f };
    return s;
}

// The processor's block: a snapshot (unchanged, so it returns at once), the solo request, the audio,
// on a tone whose level swings across the dynamic thresholds, timed against the seven-section reference.
void runEngine (benchmark::State& state, const EQSettings& settings, int solo)
{
    EQEngine engine;
    engine.setParameters (settings);
    engine.prepare (benchSampleRate, 2);
    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        engine.setParameters (settings);
        engine.requestSolo (solo, false);
        engine.process (channels, 2, n, nullptr);
    };

    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);

    // Past the glides that follow preparation, as in a running session.
    feeder.run (static_cast<std::size_t> (benchSampleRate) / blockSize, processBlock);

    timeAlongsideReference<7> (state, feeder, processBlock);
}

void BM_EQEngineStatic (benchmark::State& state)
{
    runEngine (state, sevenSections(), 0);
}

// Every section idle (the defaults): what the EQ costs before it is asked to do anything.
void BM_EQEngineFlat (benchmark::State& state)
{
    runEngine (state, EQSettings {}, 0);
}

void BM_EQEngineThreeDynamicBands (benchmark::State& state)
{
    runEngine (state, threeDynamicBands(), 0);
}

void BM_EQEngineSolo (benchmark::State& state)
{
    runEngine (state, sevenSections(), 3);
}

} // namespace

BENCHMARK (BM_EQEngineStatic)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_EQEngineFlat)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_EQEngineThreeDynamicBands)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_EQEngineSolo)->Arg (64)->Arg (512)->UseManualTime();
