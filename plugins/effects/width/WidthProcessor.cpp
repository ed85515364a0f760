/*
 * Connects the host to the width engine: preparation passes on the rate and output channel count,
 * then each block turns the raw parameters into one settings snapshot, pushed before the audio is
 * processed in place.
 */
#include "core/LirelProcessor.h"
#include "plugins/effects/width/WidthParameters.h"

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    WidthSettings settings;
    // Percent to side gain: 100 becomes 1, unchanged, and 200 becomes 2.
    settings.width = rawValue (WidthParameter::width) * 0.01f;
    settings.doubler = rawValue (WidthParameter::doubler) * 0.01f;
    settings.doublerDelayMs = rawValue (WidthParameter::dbltime);
    settings.detuneCents = rawValue (WidthParameter::detune);
    settings.monoBelowHz = rawValue (WidthParameter::mono);
    settings.outputDb = rawValue (WidthParameter::out);

    engine.setParameters (settings);
    engine.process (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (mainBus.getNumChannels()),
                    static_cast<std::size_t> (mainBus.getNumSamples()));
}
