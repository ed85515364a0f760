#include "bench/ReferenceKernels.h"
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double stageBenchRate = 48000.0;

struct StereoBlock
{
    explicit StereoBlock (std::size_t size) : left (size), right (size)
    {
        for (std::size_t i = 0; i < size; ++i)
        {
            left[i] = 0.5f * std::sin (0.057f * static_cast<float> (i));
            right[i] = 0.4f * std::sin (0.131f * static_cast<float> (i));
        }
    }

    std::vector<float> left, right;
};

using Clock = std::chrono::steady_clock;

// Runs fresh copies of the source through a kernel, so no kernel works on its own output.
template <typename Kernel>
double runNanoseconds (const StereoBlock& source, StereoBlock& block, std::size_t numBlocks, Kernel&& kernel)
{
    const auto start = Clock::now();
    for (std::size_t b = 0; b < numBlocks; ++b)
    {
        std::copy (source.left.begin(), source.left.end(), block.left.begin());
        std::copy (source.right.begin(), source.right.end(), block.right.begin());
        kernel (block);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano> (Clock::now() - start).count();
}

// Seven stages in series, every one gliding every frame, as while all of an EQ's settings move.
// Each iteration also times the same blocks through the seven-biquad reference, so the ratio holds
// under whatever load the machine carries; only the stages' time is the iteration time.
void BM_FilterStageCascade7Gliding (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    const std::size_t blocksPerIteration = std::max<std::size_t> (1, 4096 / blockSize);
    const StereoBlock source (blockSize);
    StereoBlock block (blockSize);

    std::array<FilterStage, 7> stages {};
    for (auto& stage : stages)
    {
        stage.setTarget (designBiquad (BiquadType::bell, 1000.0f, 1.0f, 6.0f, stageBenchRate));
        stage.glide = 1.0f - std::exp (-1.0f / 480.0f);
    }
    const auto glideAndFilter = [&stages] (StereoBlock& b)
    {
        for (std::size_t t = 0; t < b.left.size(); ++t)
        {
            float l = b.left[t], r = b.right[t];
            for (auto& stage : stages)
            {
                stage.advanceGlide();
                l = stage.processSample (l, 0);
                r = stage.processSample (r, 1);
            }
            b.left[t] = l;
            b.right[t] = r;
        }
    };

    ReferenceBiquadCascade<7> reference;
    const auto filterReference = [&reference] (StereoBlock& b)
    {
        reference.process (b.left.data(), b.right.data(), static_cast<int> (b.left.size()));
    };

    double stagesTotal = 0.0, referenceTotal = 0.0;
    for (auto _ : state)
    {
        const double elapsed = runNanoseconds (source, block, blocksPerIteration, glideAndFilter);
        referenceTotal += runNanoseconds (source, block, blocksPerIteration, filterReference);
        stagesTotal += elapsed;
        state.SetIterationTime (elapsed * 1e-9);
    }

    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blocksPerIteration * blockSize);
    state.counters["ns_per_frame"] = stagesTotal / frames;
    state.counters["x_realtime"] = 1e9 / (stagesTotal / frames * stageBenchRate);
    state.counters["reference_ns_per_frame"] = referenceTotal / frames;
    state.counters["x_reference"] = stagesTotal / referenceTotal;
}
} // namespace

BENCHMARK (BM_FilterStageCascade7Gliding)->Arg (64)->Arg (512)->UseManualTime();
