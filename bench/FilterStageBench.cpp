#include "bench/ReferenceKernels.h"
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;

void setFrameCounters (benchmark::State& state, std::size_t blockSize)
{
    const auto frames = static_cast<double> (state.iterations()) * static_cast<double> (blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter (frames / benchRate, benchmark::Counter::kIsRate);
}

struct StereoBlock
{
    explicit StereoBlock (std::size_t size) : left (size), right (size)
    {
        for (std::size_t i = 0; i < size; ++i)
        {
            left[i] = 0.5f * std::sin (0.01f * static_cast<float> (i));
            right[i] = 0.5f * std::cos (0.013f * static_cast<float> (i));
        }
    }

    std::vector<float> left, right;
};

std::array<FilterStage, 7> makeCascade (float glide)
{
    std::array<FilterStage, 7> stages {};
    for (auto& stage : stages)
    {
        stage.setTarget (designBiquad (BiquadType::bell, 1000.0f, 1.0f, 6.0f, benchRate));
        stage.snapToTarget();
        stage.glide = glide;
    }
    return stages;
}

// Seven stages in series, gliding every frame as an engine does while a parameter moves.
void BM_FilterStageCascade7Gliding (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    StereoBlock block (blockSize);
    auto stages = makeCascade (1.0f - std::exp (-1.0f / 480.0f));

    for (auto _ : state)
    {
        for (std::size_t t = 0; t < blockSize; ++t)
        {
            float l = block.left[t], r = block.right[t];
            for (auto& stage : stages)
            {
                stage.advanceGlide();
                l = stage.processSample (l, 0);
                r = stage.processSample (r, 1);
            }
            block.left[t] = l;
            block.right[t] = r;
        }
        benchmark::ClobberMemory();
    }

    setFrameCounters (state, blockSize);
}

void BM_ReferenceBiquadCascade7 (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    StereoBlock block (blockSize);
    ReferenceBiquadCascade<7> reference;

    for (auto _ : state)
    {
        reference.process (block.left.data(), block.right.data(), static_cast<int> (blockSize));
        benchmark::ClobberMemory();
    }

    setFrameCounters (state, blockSize);
}
} // namespace

BENCHMARK (BM_FilterStageCascade7Gliding)->Arg (64)->Arg (512);
BENCHMARK (BM_ReferenceBiquadCascade7)->Arg (64)->Arg (512);
