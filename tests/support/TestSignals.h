/*
 * Makes repeatable noise buffers: whiteNoise seeds one generator, and fillWithNoise draws from it
 * channel after channel, so the channels differ.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Full-scale white noise, the same for the same seed.
inline void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    // nextFloat lies in [0, 1), so 0.25 becomes -0.5 and +1 is never reached.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
}

inline juce::AudioBuffer<float> whiteNoise (int channels, int samples, juce::int64 seed)
{
    juce::Random random { seed };
    juce::AudioBuffer<float> audio { channels, samples };
    fillWithNoise (audio, random);
    return audio;
}
