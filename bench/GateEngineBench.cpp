#include "bench/BenchSupport.h"
#include "bench/ReferenceKernels.h"
#include "plugins/dynamics/gate/GateEngine.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float drumRightFrequency = 0.049f;

// The second benchmark argument is the stereo link in percent. The threshold sits inside the
// material's swell, so the gates open, hold and close all the time, with both smoothing
// directions and the detector high-pass busy.
GateSettings busySettings (const benchmark::State& state)
{
    return { -12.0f, 3.0f, 4.0f, 40.0f, 1.0f, 10.0f, 50.0f, 80.0f, static_cast<float> (state.range (1)) * 0.01f };
}

void BM_GateEngine (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, drumRightFrequency), blockSize);

    GateEngine engine;
    engine.setParameters (busySettings (state));
    engine.prepare (benchSampleRate);

    const auto start = BenchClock::now();
    for (auto _ : state)
    {
        feeder.feed ([&] (float* const* channels, std::size_t numSamples)
        {
            engine.setParameters (busySettings (state));
            engine.process (channels, 2, static_cast<int> (numSamples), nullptr);
        });
        benchmark::ClobberMemory();
    }
    const auto elapsed = BenchClock::now() - start;

    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blockSize);
    const double reference = bestReferenceNanosecondsPerFrame<1> (programMaterial (blockSize, drumRightFrequency), blockSize, 1'000'000);
    setFrameCounters (state, frames, elapsed, reference, benchSampleRate);
}
} // namespace

BENCHMARK (BM_GateEngine)->ArgsProduct ({ { 64, 512 }, { 100, 0 } });
