#include "bench/BenchSupport.h"
#include "plugins/effects/width/WidthEngine.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float rightFrequency = 0.043f;

// Widened, with the low end kept mono; the doubler runs whether its gain is 0 or not.
WidthSettings widened (float doubler)
{
    WidthSettings s;
    s.width = 1.5f;
    s.doubler = doubler;
    s.monoBelowHz = 120.0f;
    return s;
}

// A tenth of a second of running in fills the doubler's lines.
void BM_WidthEngineDoublerOff (benchmark::State& state)
{
    timeSnapshotEngine<WidthEngine> (state, widened (0.0f), rightFrequency, 0.1);
}

void BM_WidthEngineDoublerOn (benchmark::State& state)
{
    timeSnapshotEngine<WidthEngine> (state, widened (0.5f), rightFrequency, 0.1);
}
} // namespace

BENCHMARK (BM_WidthEngineDoublerOff)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_WidthEngineDoublerOn)->Arg (64)->Arg (512)->UseManualTime();
