#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Delays the bypassed signal by the latency the processed path reports, so a host that compensates
// that latency keeps a bypassed track in time. Fed with the dry input in every block, processed or
// bypassed, so switching the bypass never leaves a gap.
class BypassLatencyRing
{
public:
    // Sizes the ring to the reported latency and clears it. Message or setup thread only.
    void prepare (int latencySamples);

    // Processed blocks store their dry input and pass unchanged; bypassed blocks leave delayed.
    // Only the first two channels are delayed.
    void processBypassDelay (juce::AudioBuffer<float>& view, bool bypassed) noexcept;

    int getLatency() const noexcept { return ring.getNumSamples(); }

private:
    static constexpr int ringChannels = 2;

    juce::AudioBuffer<float> ring;
    int position = 0;
};
