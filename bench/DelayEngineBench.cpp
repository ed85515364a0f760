/*
 * Times the delay engine at its defaults, then with only wobble or only drive set to 0.5, so each
 * figure can be read against the default run. All three go through timeSnapshotEngine, which runs
 * the engine in before timing starts.
 */
#include "bench/BenchSupport.h"
#include "plugins/effects/delay/DelayEngine.h"

#include <benchmark/benchmark.h>

namespace
{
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

// Three seconds of running in fill the lines with repeats.
void runEngine (benchmark::State& state, const DelaySettings& settings)
{
    // Three seconds are 144000 frames: 2250 blocks of 64, or 281 whole blocks of 512.
    timeSnapshotEngine<DelayEngine> (state, settings, rightFrequency, 3.0);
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
