#include "bench/ReferenceKernels.h"
#include "plugins/dynamics/compressor/CompressorBlock.h"
#include "plugins/dynamics/compressor/CompressorEngine.h"
#include "plugins/dynamics/compressor/HistoryRing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace
{
constexpr double compressorBenchRate = 48000.0;
constexpr std::size_t sourceBlocks = 64;

// Vocal-like material: a tone whose level swings across the threshold, so the detector, the knee
// and both smoothing directions all stay busy.
struct ProgramMaterial
{
    explicit ProgramMaterial (std::size_t size) : left (size), right (size)
    {
        for (std::size_t i = 0; i < size; ++i)
        {
            const auto t = static_cast<float> (i);
            const float swell = 0.05f + 0.6f * std::fabs (std::sin (0.0021f * t));
            left[i] = swell * std::sin (0.057f * t);
            right[i] = 0.8f * swell * std::sin (0.061f * t + 0.4f);
        }
    }

    std::vector<float> left, right;
};

// The second benchmark argument is the stereo link in percent: fully linked channels mostly share
// their level and gain, unlinked ones never do.
CompressorSettings busySettings (const benchmark::State& state)
{
    return { -24.0f, 4.0f, 10.0f, 100.0f, 6.0f, 3.0f, 1.0f, 80.0f, static_cast<float> (state.range (1)) * 0.01f };
}

using Clock = std::chrono::steady_clock;

double nanosecondsPerFrame (Clock::duration elapsed, double frames)
{
    return std::chrono::duration<double, std::nano> (elapsed).count() / frames;
}

// The reference kernel's cost per frame at this block size, measured (best of five) right after
// each compressor run, so the ratio sees the machine in the same state.
double referenceNanosecondsPerFrame (std::size_t blockSize)
{
    ProgramMaterial block (blockSize);
    ReferenceBiquadCascade<1> reference;
    const int blocksPerRun = static_cast<int> (1'000'000 / blockSize);
    double best = 1e300;
    for (int run = 0; run < 5; ++run)
    {
        const auto start = Clock::now();
        for (int b = 0; b < blocksPerRun; ++b)
        {
            reference.process (block.left.data(), block.right.data(), static_cast<int> (blockSize));
            benchmark::ClobberMemory();
        }
        best = std::min (best, nanosecondsPerFrame (Clock::now() - start, static_cast<double> (blocksPerRun) * static_cast<double> (blockSize)));
    }
    return best;
}

void setCompressorCounters (benchmark::State& state, std::size_t blockSize, Clock::duration elapsed)
{
    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blockSize);
    const double reference = referenceNanosecondsPerFrame (blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / compressorBenchRate, benchmark::Counter::kIsRate);
    state.counters["reference_ns_per_frame"] = reference;
    state.counters["x_reference"] = nanosecondsPerFrame (elapsed, frames) / reference;
}

// Each iteration copies a fresh block of the material (a negligible cost next to the engine) so the
// compressor never works on its own output.
template <typename ProcessBlock>
void runCompressorBenchmark (benchmark::State& state, ProcessBlock&& processBlock)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    const ProgramMaterial source (blockSize * sourceBlocks);
    std::vector<float> left (blockSize), right (blockSize);
    std::size_t offset = 0;

    const auto start = Clock::now();
    for (auto _ : state)
    {
        const auto first = static_cast<std::ptrdiff_t> (offset);
        std::copy_n (source.left.begin() + first, blockSize, left.begin());
        std::copy_n (source.right.begin() + first, blockSize, right.begin());
        offset = (offset + blockSize) % source.left.size();

        float* channels[] = { left.data(), right.data() };
        processBlock (channels, static_cast<int> (blockSize));
        benchmark::ClobberMemory();
    }
    const auto elapsed = Clock::now() - start;

    setCompressorCounters (state, blockSize, elapsed);
}

void BM_CompressorEngine (benchmark::State& state)
{
    CompressorEngine engine;
    engine.setParameters (busySettings (state));
    engine.prepare (compressorBenchRate);

    runCompressorBenchmark (state, [&] (float* const* channels, int numSamples)
    {
        engine.setParameters (busySettings (state));
        engine.process (channels, 2, numSamples, nullptr, nullptr);
    });
}

// The processor's path while the signal-history view is open.
void BM_CompressorEngineWithHistory (benchmark::State& state)
{
    CompressorEngine engine;
    engine.setParameters (busySettings (state));
    engine.prepare (compressorBenchRate);
    auto ring = std::make_unique<HistoryRing>();
    ring->resetGeneration.fetch_add (1);
    ring->viewerCount.fetch_add (1);

    runCompressorBenchmark (state, [&] (float* const* channels, int numSamples)
    {
        engine.setParameters (busySettings (state));
        processCompressorBlock (engine, *ring, channels, 2, numSamples, nullptr);
    });
}

void BM_ReferenceBiquadCascade1 (benchmark::State& state)
{
    ReferenceBiquadCascade<1> reference;
    runCompressorBenchmark (state, [&] (float* const* channels, int numSamples)
    {
        reference.process (channels[0], channels[1], numSamples);
    });
}
} // namespace

BENCHMARK (BM_CompressorEngine)->ArgsProduct ({ { 64, 512 }, { 100, 0 } });
BENCHMARK (BM_CompressorEngineWithHistory)->ArgsProduct ({ { 64, 512 }, { 100, 0 } });
BENCHMARK (BM_ReferenceBiquadCascade1)->Arg (64)->Arg (512);
