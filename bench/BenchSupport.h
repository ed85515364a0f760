#pragma once

#include "bench/ReferenceKernels.h"
#include "tests/support/StereoSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

constexpr double benchSampleRate = 48000.0;

using BenchClock = std::chrono::steady_clock;

inline double nanoseconds (BenchClock::duration elapsed)
{
    return std::chrono::duration<double, std::nano> (elapsed).count();
}

// Hands out fresh copies of the material block after block (a negligible cost next to any kernel),
// so no kernel ever works on its own output. The material must be a whole number of blocks long.
class BlockFeeder
{
public:
    BlockFeeder (StereoSignal materialToFeed, std::size_t blockSize)
        : source (std::move (materialToFeed)), block (blockSize)
    {
    }

    std::size_t blockSize() const noexcept { return block.size(); }
    const StereoSignal& material() const noexcept { return source; }

    template <typename ProcessBlock>
    void feed (ProcessBlock&& processBlock)
    {
        const auto first = static_cast<std::ptrdiff_t> (offset);
        std::copy_n (source.left.begin() + first, block.size(), block.left.begin());
        std::copy_n (source.right.begin() + first, block.size(), block.right.begin());
        offset = (offset + block.size()) % source.size();

        auto channels = block.pointers();
        processBlock (channels.data(), block.size());
    }

    template <typename ProcessBlock>
    BenchClock::duration run (std::size_t numBlocks, ProcessBlock&& processBlock)
    {
        const auto start = BenchClock::now();
        for (std::size_t b = 0; b < numBlocks; ++b)
        {
            feed (processBlock);
            benchmark::ClobberMemory();
        }
        return BenchClock::now() - start;
    }

private:
    const StereoSignal source;
    StereoSignal block;
    std::size_t offset = 0;
};

template <std::size_t numSections>
auto referenceProcessor (ReferenceBiquadCascade<numSections>& reference)
{
    return [&reference] (float* const* channels, std::size_t numSamples)
    {
        reference.process (channels[0], channels[1], static_cast<int> (numSamples));
    };
}

// The reference cascade's cost per frame on this material, best of five runs, so a passing load
// spike does not inflate the yardstick.
template <std::size_t numSections>
double bestReferenceNanosecondsPerFrame (const StereoSignal& material, std::size_t blockSize, std::size_t framesPerRun)
{
    BlockFeeder feeder (material, blockSize);
    ReferenceBiquadCascade<numSections> reference;
    const auto blocksPerRun = framesPerRun / blockSize;
    const auto frames = static_cast<double> (blocksPerRun * blockSize);

    double best = 1e300;
    for (int run = 0; run < 5; ++run)
        best = std::min (best, nanoseconds (feeder.run (blocksPerRun, referenceProcessor (reference))) / frames);
    return best;
}

// Plain numbers from measured time, so every benchmark prints the same figures the same way.
inline void setFrameCounters (benchmark::State& state, double frames, BenchClock::duration elapsed,
                              double referenceNanosecondsPerFrame, double sampleRate)
{
    const double perFrame = nanoseconds (elapsed) / frames;
    state.counters["ns_per_frame"] = perFrame;
    state.counters["x_realtime"] = 1e9 / (perFrame * sampleRate);
    state.counters["reference_ns_per_frame"] = referenceNanosecondsPerFrame;
    state.counters["x_reference"] = perFrame / referenceNanosecondsPerFrame;
}

// Each iteration times a run of blocks through the kernel and then the same run through the
// reference cascade, so the ratio holds under whatever load the machine carries. Only the kernel's
// time is the iteration time: register the benchmark with UseManualTime().
template <std::size_t referenceSections, typename ProcessBlock>
void timeAlongsideReference (benchmark::State& state, BlockFeeder& feeder, ProcessBlock&& processBlock)
{
    const auto blockSize = feeder.blockSize();
    const std::size_t blocksPerIteration = std::max<std::size_t> (1, 4096 / blockSize);
    BlockFeeder referenceFeeder (feeder.material(), blockSize);
    ReferenceBiquadCascade<referenceSections> reference;
    const auto processReference = referenceProcessor (reference);

    BenchClock::duration kernelTotal {}, referenceTotal {};
    for (auto _ : state)
    {
        const auto elapsed = feeder.run (blocksPerIteration, processBlock);
        referenceTotal += referenceFeeder.run (blocksPerIteration, processReference);
        kernelTotal += elapsed;
        state.SetIterationTime (std::chrono::duration<double> (elapsed).count());
    }

    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blocksPerIteration * blockSize);
    setFrameCounters (state, frames, kernelTotal, nanoseconds (referenceTotal) / frames, benchSampleRate);
}

// The processor's block for an engine that is prepared with a rate and a channel count and takes a
// settings snapshot: the unchanged snapshot (it returns at once), then the audio. The engine first
// runs in for settleSeconds, past its glides and with its memory filled as in a running session,
// then is timed against the one-section reference. Register the benchmark with UseManualTime().
template <typename Engine, typename Settings>
void timeSnapshotEngine (benchmark::State& state, const Settings& settings, float rightFrequency, double settleSeconds)
{
    constexpr std::size_t sourceBlocks = 64;

    Engine engine;
    engine.setParameters (settings);
    engine.prepare (benchSampleRate, 2);
    const auto processBlock = [&] (float* const* channels, std::size_t numSamples)
    {
        engine.setParameters (settings);
        engine.process (channels, 2, numSamples);
    };

    const auto blockSize = static_cast<std::size_t> (state.range (0));
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);
    feeder.run (static_cast<std::size_t> (settleSeconds * benchSampleRate) / blockSize, processBlock);

    timeAlongsideReference<1> (state, feeder, processBlock);
}
