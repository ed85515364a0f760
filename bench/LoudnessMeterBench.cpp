#include "bench/ReferenceKernels.h"
#include "plugins/meter/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
constexpr double meterBenchRate = 48000.0;

// Two seconds of uncorrelated noise near -12 dBFS: every window and gating block stays busy and the
// filters never decay to denormals.
struct NoiseMaterial
{
    explicit NoiseMaterial (std::size_t size) : left (size), right (size)
    {
        std::uint32_t state = 0x12345678u;
        const auto next = [&state]
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<float> (state >> 8) * 0x1.0p-23f - 1.0f;
        };

        for (std::size_t i = 0; i < size; ++i)
        {
            left[i] = 0.25f * next();
            right[i] = 0.25f * next();
        }
    }

    std::vector<float> left, right;
};

using Clock = std::chrono::steady_clock;

double nanosecondsPerFrame (Clock::duration elapsed, double frames)
{
    return std::chrono::duration<double, std::nano> (elapsed).count() / frames;
}

// The two-section reference cascade (the K-weighting's section count) at this block size, best of
// five, so the meter's figure can also be given relative to it.
double referenceNanosecondsPerFrame (std::size_t blockSize)
{
    static std::map<std::size_t, double> measured;

    if (const auto found = measured.find (blockSize); found != measured.end())
        return found->second;

    const NoiseMaterial source (blockSize);
    std::vector<float> left (blockSize), right (blockSize);
    ReferenceBiquadCascade<2> reference;
    const auto blocksPerRun = 4'000'000 / blockSize;
    double best = 1e300;

    for (int run = 0; run < 5; ++run)
    {
        const auto start = Clock::now();

        for (std::size_t b = 0; b < blocksPerRun; ++b)
        {
            // A fresh copy each block: the cascade filters in place.
            std::copy (source.left.begin(), source.left.end(), left.begin());
            std::copy (source.right.begin(), source.right.end(), right.begin());
            reference.process (left.data(), right.data(), static_cast<int> (blockSize));
            benchmark::ClobberMemory();
        }

        best = std::min (best, nanosecondsPerFrame (Clock::now() - start,
                                                    static_cast<double> (blocksPerRun * blockSize)));
    }

    return measured[blockSize] = best;
}

// The processor's path: every block measured, a readout taken about every 100 ms of audio.
void BM_LoudnessMeter (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    const NoiseMaterial source (static_cast<std::size_t> (2.0 * meterBenchRate));
    const auto readoutInterval = static_cast<std::size_t> (0.1 * meterBenchRate);
    LoudnessMeter meter;
    meter.prepare (meterBenchRate);

    std::size_t offset = 0, sinceReadout = 0;
    const auto start = Clock::now();

    for (auto _ : state)
    {
        if (offset + blockSize > source.left.size())
            offset = 0;

        meter.process (source.left.data() + offset, source.right.data() + offset, blockSize);
        offset += blockSize;
        sinceReadout += blockSize;

        if (sinceReadout >= readoutInterval)
        {
            sinceReadout = 0;
            benchmark::DoNotOptimize (meter.getReadout());
        }
    }

    const auto elapsed = Clock::now() - start;
    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blockSize);
    const double reference = referenceNanosecondsPerFrame (blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / meterBenchRate, benchmark::Counter::kIsRate);
    state.counters["reference_ns_per_frame"] = reference;
    state.counters["x_reference"] = nanosecondsPerFrame (elapsed, frames) / reference;
}
} // namespace

BENCHMARK (BM_LoudnessMeter)->Arg (64)->Arg (512);
