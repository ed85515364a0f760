#include "bench/BenchSupport.h"
#include "plugins/effects/reverb/ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr float rightFrequency = 0.083f;

// One type at its defaults; a second of running in fills the network.
void BM_ReverbEngine (benchmark::State& state)
{
    ReverbSettings settings;
    settings.type = static_cast<std::int32_t> (state.range (1));
    timeSnapshotEngine<ReverbEngine> (state, settings, rightFrequency, 1.0);
}
} // namespace

// Second argument: 0 Room, 1 Plate, 2 Hall, 3 Spring.
BENCHMARK (BM_ReverbEngine)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3 } })->UseManualTime();
