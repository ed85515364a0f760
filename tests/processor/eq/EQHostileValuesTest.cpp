#include "core/LirelProcessor.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Processes full-scale noise in 512-sample blocks and returns it.
juce::AudioBuffer<float> processNoise (LirelProcessor& processor, int samples)
{
    auto audio = whiteNoise (2, samples, 41);
    juce::MidiBuffer midi;
    for (int start = 0; start < samples; start += 512)
    {
        const auto n = std::min (512, samples - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, n);
        processor.processBlock (block, midi);
    }
    return audio;
}
} // namespace

// A host may send NaN or an infinity for any parameter; the EQ reads such a value as that
// parameter's default, so the output is the defaults' output and nothing sticks afterwards.
TEST (EQHostileValues, NonFiniteParameterValuesReadAsTheirDefaults)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const int samples = 16384;
    const auto input = whiteNoise (2, samples, 41);

    for (const double rate : { 48000.0, 384000.0 })
        for (const float hostile : { nan, inf, -inf })
            for (std::size_t index = 0; index < 35; ++index)
            {
                auto processor = std::make_unique<LirelProcessor>();
                processor->setRateAndBufferSizeDetails (rate, 512);
                processor->prepareToPlay (rate, 512);

                auto& raw = *processor->rawParameterValues[index];
                const float original = raw.load();
                raw.store (hostile);
                const auto during = processNoise (*processor, samples);
                raw.store (original);
                const auto after = processNoise (*processor, samples);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < samples; ++i)
                    {
                        ASSERT_EQ (during.getSample (c, i), input.getSample (c, i)) << rate << " Hz, parameter " << index;
                        ASSERT_EQ (after.getSample (c, i), input.getSample (c, i)) << rate << " Hz, parameter " << index;
                    }
            }
}
