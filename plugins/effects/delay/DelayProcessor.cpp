/*
 * Connects the shared processor to the delay engine. For each block it reads the parameters,
 * resolves the echo time with the host's tempo, and hands over a snapshot before the audio runs,
 * so a block is processed with its own settings.
 */
#include "core/LirelProcessor.h"
#include "plugins/effects/delay/DelayParameters.h"
#include "plugins/effects/delay/DelaySync.h"

#include <optional>

namespace
{
// The host's tempo, when it gives a position that carries one.
std::optional<double> hostTempo (const juce::AudioPlayHead* playHead)
{
    if (playHead == nullptr)
        return std::nullopt;

    const auto position = playHead->getPosition();
    if (! position.hasValue())
        return std::nullopt;

    // A host may give a position without a tempo, so this is checked separately.
    const auto bpm = position->getBpm();
    return bpm.hasValue() ? std::optional<double> { *bpm } : std::nullopt;
}
} // namespace

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    DelaySettings settings;
    settings.timeMs = delayTimeMs (rawValue (DelayParameter::time), rawValue (DelayParameter::note), hostTempo (getPlayHead()));
    // Percentages become shares here: 30 % feedback is 0.3, and a right time of 150 % is a ratio
    // of 1.5.
    settings.feedback = rawValue (DelayParameter::feedback) * 0.01f;
    settings.lowCutHz = rawValue (DelayParameter::lowcut);
    settings.highCutHz = rawValue (DelayParameter::highcut);
    settings.drive = rawValue (DelayParameter::drive) * 0.01f;
    settings.wobble = rawValue (DelayParameter::wobble) * 0.01f;
    settings.mix = rawValue (DelayParameter::mix) * 0.01f;
    settings.rightRatio = rawValue (DelayParameter::rtime) * 0.01f;
    // The choice arrives as a float index, 0 for stereo and 1 for ping-pong, so the halfway point
    // tells them apart.
    settings.pingPong = rawValue (DelayParameter::mode) > 0.5f;

    engine.setParameters (settings);
    engine.process (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (mainBus.getNumChannels()),
                    static_cast<std::size_t> (mainBus.getNumSamples()));
}

double LirelProcessor::buildTailSeconds() const
{
    // Passes percentages unscaled, unlike the engine's settings, and no tempo: JUCE allows the
    // play head to be asked only while a block is processed.
    return delayTailSeconds (rawValue (DelayParameter::time), rawValue (DelayParameter::note),
                             rawValue (DelayParameter::feedback), rawValue (DelayParameter::rtime));
}
