/*
 * Measures seven bell filters in series whose glide is advanced on every frame, and reports their
 * cost beside a fixed-coefficient cascade of the same length.
 */
#include "bench/BenchSupport.h"
#include "core/dsp/BiquadDesigner.h"
#include "core/dsp/FilterStage.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>

namespace
{
// Seven stages in series, every one gliding every frame, as while all of an EQ's settings move,
// timed against the seven-section reference.
void BM_FilterStageCascade7Gliding (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    // The material is a single block, so the feeder's offset wraps to 0 each time and every block
    // gets the same input.
    BlockFeeder feeder (programMaterial (blockSize, 0.131f), blockSize);

    std::array<FilterStage, 7> stages {};
    for (auto& stage : stages)
    {
        stage.setTarget (designBiquad (BiquadType::bell, 1000.0f, 1.0f, 6.0f, benchSampleRate));
        // About 0.00208, the per-frame step of a one-pole with a time constant of 480 frames, 10
        // ms at 48 kHz.
        stage.glide = 1.0f - std::exp (-1.0f / 480.0f);
    }

    timeAlongsideReference<7> (state, feeder, [&stages] (float* const* channels, std::size_t numSamples)
    {
        for (std::size_t t = 0; t < numSamples; ++t)
        {
            float l = channels[0][t], r = channels[1][t];
            for (auto& stage : stages)
            {
                // Once per frame and ahead of both channels: a call per channel would advance the
                // glide twice a frame and give left and right different coefficients.
                stage.advanceGlide();
                l = stage.processSample (l, 0);
                r = stage.processSample (r, 1);
            }
            channels[0][t] = l;
            channels[1][t] = r;
        }
    });
}
} // namespace

BENCHMARK (BM_FilterStageCascade7Gliding)->Arg (64)->Arg (512)->UseManualTime();
