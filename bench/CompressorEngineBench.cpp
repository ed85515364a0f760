#include "bench/BenchSupport.h"
#include "bench/ReferenceKernels.h"
#include "plugins/dynamics/compressor/CompressorBlock.h"
#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/dynamics/compressor/HistoryRing.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float vocalRightFrequency = 0.061f;

// The second benchmark argument is the stereo link in percent: fully linked channels mostly share
// their level and gain, unlinked ones never do.
CompressorSettings busySettings (const benchmark::State& state)
{
    return { -24.0f, 4.0f, 10.0f, 100.0f, 6.0f, 3.0f, 1.0f, 80.0f, static_cast<float> (state.range (1)) * 0.01f };
}

// Vocal-like material whose level swings across the threshold, so the detector, the knee and both
// smoothing directions stay busy. The one-section reference is measured right after each run, so the
// ratio sees the machine in the same state.
template <typename ProcessBlock>
void runCompressorBenchmark (benchmark::State& state, ProcessBlock&& processBlock)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, vocalRightFrequency), blockSize);

    const auto start = BenchClock::now();
    for (auto _ : state)
    {
        feeder.feed (processBlock);
        benchmark::ClobberMemory();
    }
    const auto elapsed = BenchClock::now() - start;

    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blockSize);
    const double reference = bestReferenceNanosecondsPerFrame<1> (programMaterial (blockSize, vocalRightFrequency), blockSize, 1'000'000);
    setFrameCounters (state, frames, elapsed, reference, benchSampleRate);
}

void BM_CompressorEngine (benchmark::State& state)
{
    CompressorEngine engine;
    engine.setParameters (busySettings (state));
    engine.prepare (benchSampleRate);

    runCompressorBenchmark (state, [&] (float* const* channels, std::size_t numSamples)
    {
        engine.setParameters (busySettings (state));
        engine.process (channels, 2, static_cast<int> (numSamples), nullptr, nullptr);
    });
}

// The processor's path while the signal-history view is open.
void BM_CompressorEngineWithHistory (benchmark::State& state)
{
    CompressorEngine engine;
    engine.setParameters (busySettings (state));
    engine.prepare (benchSampleRate);
    auto ring = std::make_unique<HistoryRing>();
    ring->resetGeneration.fetch_add (1);
    ring->viewerCount.fetch_add (1);

    runCompressorBenchmark (state, [&] (float* const* channels, std::size_t numSamples)
    {
        engine.setParameters (busySettings (state));
        processCompressorBlock (engine, *ring, channels, 2, static_cast<int> (numSamples), nullptr);
    });
}

void BM_ReferenceBiquadCascade1 (benchmark::State& state)
{
    ReferenceBiquadCascade<1> reference;
    runCompressorBenchmark (state, referenceProcessor (reference));
}
} // namespace

BENCHMARK (BM_CompressorEngine)->ArgsProduct ({ { 64, 512 }, { 100, 0 } });
BENCHMARK (BM_CompressorEngineWithHistory)->ArgsProduct ({ { 64, 512 }, { 100, 0 } });
BENCHMARK (BM_ReferenceBiquadCascade1)->Arg (64)->Arg (512);
