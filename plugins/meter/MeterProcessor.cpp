#include "core/LirelProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// About a tenth of a second at the host's rate; a rate too large or not finite for an integer
// count publishes every block rather than converting out of range.
int publicationInterval (double hostSampleRate) noexcept
{
    const auto samples = 0.1 * hostSampleRate;

    if (! std::isfinite (samples) || samples >= static_cast<double> (std::numeric_limits<int>::max()))
        return 1;

    return std::max (1, static_cast<int> (samples));
}
} // namespace

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    if (resetRequested.exchange (false))
        engine.reset();

    const auto numSamples = mainBus.getNumSamples();
    const auto* right = mainBus.getNumChannels() > 1 ? mainBus.getReadPointer (1) : nullptr;
    engine.process (mainBus.getReadPointer (0), right, static_cast<std::size_t> (numSamples));

    readoutCountdown -= numSamples;

    if (readoutCountdown < 1)
    {
        readoutCountdown = publicationInterval (getSampleRate());

        const auto readout = engine.getReadout();
        readouts[0].store (readout.momentary, std::memory_order_relaxed);
        readouts[1].store (readout.shortTerm, std::memory_order_relaxed);
        readouts[2].store (readout.integrated, std::memory_order_relaxed);
        readouts[3].store (readout.samplePeak, std::memory_order_relaxed);
    }
}
