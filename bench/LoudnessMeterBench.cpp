#include "bench/BenchSupport.h"
#include "plugins/meter/LoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace
{
// Two seconds of uncorrelated noise near -12 dBFS: every window and gating block stays busy and the
// filters never decay to denormals.
StereoSignal noiseMaterial (std::size_t size)
{
    StereoSignal signal (size);
    std::uint32_t state = 0x12345678u;
    const auto next = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * 0x1.0p-23f - 1.0f;
    };

    for (std::size_t i = 0; i < size; ++i)
    {
        signal.left[i] = 0.25f * next();
        signal.right[i] = 0.25f * next();
    }
    return signal;
}

// The two-section reference cascade (the K-weighting's section count), measured once per block size.
double referenceNanosecondsPerFrame (std::size_t blockSize)
{
    static std::map<std::size_t, double> measured;

    if (const auto found = measured.find (blockSize); found != measured.end())
        return found->second;

    return measured[blockSize] = bestReferenceNanosecondsPerFrame<2> (noiseMaterial (blockSize), blockSize, 4'000'000);
}

// The processor's path: every block measured, a readout taken about every 100 ms of audio.
void BM_LoudnessMeter (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    const auto source = noiseMaterial (static_cast<std::size_t> (2.0 * benchSampleRate));
    const auto readoutInterval = static_cast<std::size_t> (0.1 * benchSampleRate);
    LoudnessMeter meter;
    meter.prepare (benchSampleRate);

    std::size_t offset = 0, sinceReadout = 0;
    const auto start = BenchClock::now();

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

    const auto elapsed = BenchClock::now() - start;
    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blockSize);
    setFrameCounters (state, frames, elapsed, referenceNanosecondsPerFrame (blockSize), benchSampleRate);
}
} // namespace

BENCHMARK (BM_LoudnessMeter)->Arg (64)->Arg (512);
