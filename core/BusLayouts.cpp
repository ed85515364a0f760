/*
 * Decides which channel layouts are accepted; the sidechain check applies the plain check first
 * and then looks at the second input bus alone.
 */
#include "core/BusLayouts.h"

namespace
{
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

bool isPlainLayoutSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    const auto output = layout.getMainOutputChannelSet();
    return isMonoOrStereo (output) && layout.getMainInputChannelSet() == output;
}

bool isSidechainLayoutSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    if (! isPlainLayoutSupported (layout))
        return false;

    if (layout.inputBuses.size() < 2)
        return true;

    const auto& sidechain = layout.inputBuses.getReference (1);
    // A size of 0 means the bus is disabled, which is accepted because the sidechain is optional.
    return sidechain.size() == 0 || isMonoOrStereo (sidechain);
}
