/*
 * Splits the cost of the saturation path into parts: the engine alone, the whole path with guard
 * and resampling, and the resampling alone. All three time their block function against the
 * one-section reference. The engine alone is fed frames at the oversampled rate, so its counters
 * are converted afterwards; the other two take host-rate blocks and need no conversion. That
 * leaves all three in cost per host frame.
 */
#include "bench/BenchSupport.h"
#include "core/dsp/SampleGuard.h"
#include "plugins/effects/saturation/SaturationEngine.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cstddef>
#include <vector>

namespace
{
constexpr std::size_t sourceBlocks = 64;
constexpr float rightFrequency = 0.083f;
constexpr auto factor = static_cast<std::size_t> (SaturationEngine::oversampling);

// The benchmark's argument pair: block size at the host rate and mode.
SaturationSettings colouring (const benchmark::State& state)
{
    SaturationSettings s;
    s.mode = static_cast<std::int32_t> (state.range (1));
    s.driveDb = 12.0f;
    s.toneDb = 2.0f;
    s.mix = 0.8f;
    return s;
}

// The engine runs inside the oversampler, so it is prepared for the oversampled rate, not the host
// rate. The settings go in first, so they are already there when prepare runs.
SaturationEngine preparedEngine (const SaturationSettings& settings)
{
    SaturationEngine engine;
    engine.setParameters (settings);
    engine.prepare (SaturationEngine::oversampling * benchSampleRate, 2);
    return engine;
}

// Counters per frame at the host rate, when the kernel was fed frames at the oversampled rate.
void scaleToHostFrames (benchmark::State& state)
{
    // Must follow timeAlongsideReference, which writes these counters. With a factor of 4, 5 ns
    // per oversampled frame becomes 20 ns per host frame, and x_realtime falls from about 4167 to
    // 1042. The reference's own figure stays per reference frame, so x_reference sets the engine's
    // four frames against one frame of the cascade.
    for (const char* name : { "ns_per_frame", "x_reference" })
        state.counters[name] = state.counters[name] * static_cast<double> (factor);
    state.counters["x_realtime"] = state.counters["x_realtime"] / static_cast<double> (factor);
}

// The engine alone on four times as many frames as the host block, as the oversampler hands them over.
void BM_SaturationEngine (benchmark::State& state)
{
    auto engine = preparedEngine (colouring (state));
    const auto settings = colouring (state);
    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        engine.setParameters (settings);
        engine.process (channels, n);
    };

    // A host block of 64 becomes 256 frames here, and one of 512 becomes 2048, so an iteration
    // runs 16 or 2 blocks.
    const auto blockSize = static_cast<std::size_t> (state.range (0)) * factor;
    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);
    timeAlongsideReference<1> (state, feeder, processBlock);
    scaleToHostFrames (state);
}

// The processor's path: guard, up by four, the engine, down again.
void BM_SaturationProcessorPath (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    auto engine = preparedEngine (colouring (state));
    const auto settings = colouring (state);
    // Two channels, and an exponent of 2, which means 2^2 = 4 times the rate. It has to agree with
    // the engine's oversampling constant, for which the engine was prepared.
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (blockSize);

    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        for (std::size_t c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < n; ++i)
                channels[c][i] = guardSample (channels[c][i]);

        // The block only refers to the feeder's channels. The upsampled audio lives in the
        // oversampler's own buffers, the engine changes it there in place, and processSamplesDown
        // filters those buffers back into the feeder's channels.
        juce::dsp::AudioBlock<float> block (channels, 2, n);
        auto up = oversampler.processSamplesUp (block);
        float* oversampled[] = { up.getChannelPointer (0), up.getChannelPointer (1) };
        engine.setParameters (settings);
        engine.process (oversampled, up.getNumSamples());
        oversampler.processSamplesDown (block);
    };

    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);
    timeAlongsideReference<1> (state, feeder, processBlock);
}

// What the oversampler alone costs, for reading the two above.
void BM_SaturationOversamplerOnly (benchmark::State& state)
{
    const auto blockSize = static_cast<std::size_t> (state.range (0));
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (blockSize);

    const auto processBlock = [&] (float* const* channels, std::size_t n)
    {
        juce::dsp::AudioBlock<float> block (channels, 2, n);
        // The returned block is ignored: the way down reads the same internal buffers, so the
        // signal passes through unchanged by any engine.
        oversampler.processSamplesUp (block);
        oversampler.processSamplesDown (block);
    };

    BlockFeeder feeder (programMaterial (blockSize * sourceBlocks, rightFrequency), blockSize);
    timeAlongsideReference<1> (state, feeder, processBlock);
}
} // namespace

BENCHMARK (BM_SaturationEngine)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2 } })->UseManualTime();
BENCHMARK (BM_SaturationProcessorPath)->ArgsProduct ({ { 64, 512 }, { 0, 1, 2 } })->UseManualTime();
// Only the block size is passed, since this benchmark never reads a mode.
BENCHMARK (BM_SaturationOversamplerOnly)->Arg (64)->Arg (512)->UseManualTime();
