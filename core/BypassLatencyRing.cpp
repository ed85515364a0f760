/*
 * Keeps the latest input frames in a circular buffer as long as the latency, with one position
 * shared by both channels. A bypassed block swaps each frame with the one stored there, while a
 * processed block only overwrites it, so both leave the same history for the next block. Prepare
 * must run before a latency takes effect.
 */
#include "core/BypassLatencyRing.h"

#include <algorithm>

void BypassLatencyRing::prepare (int latencySamples)
{
    // setSize keeps the storage when the size is unchanged.
    ring.setSize (ringChannels, std::max (latencySamples, 0));
    ring.clear();
    // A position kept from a longer ring could lie past the end of a shorter one.
    position = 0;
}

void BypassLatencyRing::processBypassDelay (juce::AudioBuffer<float>& view, bool bypassed) noexcept
{
    const auto latency = ring.getNumSamples();

    if (latency == 0)
        return;

    const auto channels = std::min (view.getNumChannels(), ringChannels);
    const auto samples = view.getNumSamples();

    float* ringData[ringChannels] {};
    for (int c = 0; c < channels; ++c)
        ringData[c] = ring.getWritePointer (c);

    // The position moves once per frame even when the view has no channels to exchange.
    const auto advance = [this, latency] { if (++position == latency) position = 0; };

    if (bypassed)
    {
        float* viewData[ringChannels] {};
        for (int c = 0; c < channels; ++c)
            viewData[c] = view.getWritePointer (c);

        for (int i = 0; i < samples; ++i)
        {
            // With a latency of 3, frame 3 lands on the place of frame 0 and takes that frame out,
            // three frames late.
            for (int c = 0; c < channels; ++c)
                std::swap (viewData[c][i], ringData[c][position]);
            advance();
        }
    }
    else
    {
        const float* viewData[ringChannels] {};
        for (int c = 0; c < channels; ++c)
            viewData[c] = view.getReadPointer (c);

        for (int i = 0; i < samples; ++i)
        {
            for (int c = 0; c < channels; ++c)
                ringData[c][position] = viewData[c][i];
            advance();
        }
    }
}
