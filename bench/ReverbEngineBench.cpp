#include "bench/BenchSupport.h"
#include "plugins/effects/reverb/ReverbEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float rightFrequency = 0.083f;

// The processor's block at the defaults of one type: a snapshot (unchanged, so it returns at once),
// then the audio, timed against the one-section reference.
void BM_ReverbEngine (benchmark::State& state)
{
    ReverbSettings settings;
    settings.type = static_cast<std::int32_t> (state.range (1));

    ReverbEngine engine;
    engine.setParameters (settings);
    engine.prepare (benchSampleRate, 2);
    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        engine.setParameters (settings);
        engine.process (channels, 2, n);
    };

    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);

    // Past the glides that follow preparation, with the network filled, as in a running session.
    feeder.run (static_cast<std::size_t> (benchSampleRate) / blockSize, processBlock);

    timeAlongsideReference<1> (state, feeder, processBlock);
}
} // namespace

// Second argument: 0 Room, 1 Plate, 2 Hall, 3 Spring.
BENCHMARK (BM_ReverbEngine)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3 } })->UseManualTime();
