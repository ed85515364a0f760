/*
 * Connects the processor's callbacks to the reverb engine. prepareBuild sizes the engine, and each
 * block then gathers the raw parameters into a snapshot, pushes it and renders in place, so a
 * change already applies to the block that picks it up.
 */
#include "core/LirelProcessor.h"
#include "plugins/effects/reverb/ReverbParameters.h"

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    ReverbSettings settings;
    settings.type = reverbTypeFromRaw (rawValue (ReverbParameter::type));
    settings.predelayMs = rawValue (ReverbParameter::predelay);
    settings.decaySeconds = rawValue (ReverbParameter::decay);
    settings.dampingHz = rawValue (ReverbParameter::damping);
    settings.lowCutHz = rawValue (ReverbParameter::lowcut);
    settings.highCutHz = rawValue (ReverbParameter::highcut);
    // Percentages become factors: 150 gives a width of 1.5.
    settings.width = rawValue (ReverbParameter::width) * 0.01f;
    settings.mix = rawValue (ReverbParameter::mix) * 0.01f;

    engine.setParameters (settings);
    engine.process (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (mainBus.getNumChannels()),
                    static_cast<std::size_t> (mainBus.getNumSamples()));
}

// Any host thread may ask: only the two raw values are read.
double LirelProcessor::buildTailSeconds() const
{
    // A decay of 1.6 s with 20 ms of pre-delay reports 1.6 * 1.2 + 0.02 = 1.94 s.
    return reverbTailSeconds (rawValue (ReverbParameter::decay), rawValue (ReverbParameter::predelay));
}
