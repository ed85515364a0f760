/*
 * Times one engine with the relative and highShelf flags in all four combinations, at 64 and 512
 * frames a block. Each benchmark picks its two flags, runEngine turns them into settings, and
 * timeSnapshotEngine runs the engine in untimed before measuring it against the one-section
 * reference.
 */
#include "bench/BenchSupport.h"
#include "plugins/dynamics/deesser/DeEsserEngine.h"

#include <benchmark/benchmark.h>

namespace
{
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

void runEngine (benchmark::State& state, bool relative, bool highShelf)
{
    // The second of run-in is counted in whole blocks: 48000 / 64 gives 750, while 48000 / 512
    // rounds down to 93 blocks, or 47616 frames.
    timeSnapshotEngine<DeEsserEngine> (state, busySettings (relative, highShelf), rightFrequency, 1.0);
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
