#include "bench/ReferenceKernels.h"
#include "plugins/eq/EQEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double eqBenchRate = 48000.0;
constexpr std::size_t sourceBlocks = 64;

// A tone whose level swings across the dynamic thresholds, so the detectors and the bell glides
// stay busy when the bands are on.
struct ProgramMaterial
{
    explicit ProgramMaterial (std::size_t size) : left (size), right (size)
    {
        for (std::size_t i = 0; i < size; ++i)
        {
            const auto t = static_cast<float> (i);
            const float swell = 0.05f + 0.6f * std::fabs (std::sin (0.0021f * t));
            left[i] = swell * std::sin (0.057f * t);
            right[i] = 0.8f * swell * std::sin (0.131f * t + 0.4f);
        }
    }

    std::vector<float> left, right;
};

// Every section on, as a mix setting would have them.
EQSettings sevenSections()
{
    EQSettings s;
    s.highPassOn = true;
    s.highPassHz = 80.0f;
    s.lowShelfGainDb = 3.0f;
    s.bells[0] = { 300.0f, -4.0f, 1.2f };
    s.bells[1] = { 1500.0f, 2.5f, 0.8f };
    s.bells[2] = { 5000.0f, 3.0f, 2.0f };
    s.highShelfGainDb = 2.0f;
    s.lowPassOn = true;
    s.lowPassHz = 18000.0f;
    s.outputDb = -1.0f;
    return s;
}

EQSettings threeDynamicBands()
{
    auto s = sevenSections();
    for (auto& band : s.dynamics)
        band = { true, -30.0f, 3.0f, 6.0f, 5.0f, 100.0f };
    return s;
}

using Clock = std::chrono::steady_clock;

// Feeds fresh copies of the material (a negligible cost next to the filters), so that no kernel
// ever works on its own output.
class BlockFeeder
{
public:
    explicit BlockFeeder (std::size_t blockSize)
        : source (blockSize * sourceBlocks), left (blockSize), right (blockSize)
    {
    }

    template <typename ProcessBlock>
    Clock::duration run (std::size_t numBlocks, ProcessBlock&& processBlock)
    {
        const auto start = Clock::now();
        for (std::size_t b = 0; b < numBlocks; ++b)
        {
            const auto first = static_cast<std::ptrdiff_t> (offset);
            std::copy_n (source.left.begin() + first, left.size(), left.begin());
            std::copy_n (source.right.begin() + first, right.size(), right.begin());
            offset = (offset + left.size()) % source.left.size();

            float* channels[] = { left.data(), right.data() };
            processBlock (channels, left.size());
            benchmark::ClobberMemory();
        }
        return Clock::now() - start;
    }

private:
    const ProgramMaterial source;
    std::vector<float> left, right;
    std::size_t offset = 0;
};

double nanoseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::nano> (d).count();
}

// Each iteration times a run of EQ blocks and then the same run through the seven-biquad
// reference, so the ratio holds under whatever load the machine carries. Only the EQ's time is
// reported as the iteration time.
template <typename ProcessBlock>
void runEqBenchmark (benchmark::State& state, ProcessBlock&& processBlock)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    const std::size_t blocksPerIteration = std::max<std::size_t> (1, 4096 / blockSize);
    BlockFeeder feeder (blockSize), referenceFeeder (blockSize);
    ReferenceBiquadCascade<7> reference;
    const auto processReference = [&reference] (float* const* channels, std::size_t n)
    {
        reference.process (channels[0], channels[1], static_cast<int> (n));
    };

    // Past the glides that follow preparation, as in a running session.
    feeder.run (static_cast<std::size_t> (eqBenchRate) / blockSize, processBlock);

    double engineTotal = 0.0, referenceTotal = 0.0;
    for (auto _ : state)
    {
        const auto elapsed = feeder.run (blocksPerIteration, processBlock);
        referenceTotal += nanoseconds (referenceFeeder.run (blocksPerIteration, processReference));
        engineTotal += nanoseconds (elapsed);
        state.SetIterationTime (nanoseconds (elapsed) * 1e-9);
    }

    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blocksPerIteration * blockSize);
    const double perFrame = engineTotal / frames;
    state.counters["ns_per_frame"] = perFrame;
    state.counters["x_realtime"] = 1e9 / (perFrame * eqBenchRate);
    state.counters["reference_ns_per_frame"] = referenceTotal / frames;
    state.counters["x_reference"] = engineTotal / referenceTotal;
}

// The processor's block: a snapshot (unchanged, so it returns at once), the solo request, the audio.
void runEngine (benchmark::State& state, const EQSettings& settings, int solo)
{
    EQEngine engine;
    engine.setParameters (settings);
    engine.prepare (eqBenchRate, 2);

    runEqBenchmark (state, [&] (float* const* channels, std::size_t n)
    {
        engine.setParameters (settings);
        engine.requestSolo (solo, false);
        engine.process (channels, n, nullptr);
    });
}

void BM_EQEngineStatic (benchmark::State& state)
{
    runEngine (state, sevenSections(), 0);
}

void BM_EQEngineThreeDynamicBands (benchmark::State& state)
{
    runEngine (state, threeDynamicBands(), 0);
}

void BM_EQEngineSolo (benchmark::State& state)
{
    runEngine (state, sevenSections(), 3);
}

} // namespace

BENCHMARK (BM_EQEngineStatic)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_EQEngineThreeDynamicBands)->Arg (64)->Arg (512)->UseManualTime();
BENCHMARK (BM_EQEngineSolo)->Arg (64)->Arg (512)->UseManualTime();
