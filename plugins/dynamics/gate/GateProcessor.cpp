/*
 * Connects the processor to the gate engine: each block gathers the raw parameters into a
 * GateSettings, hands them over before any audio, processes the main bus in place and then
 * publishes the reduction for display.
 */
#include "core/LirelProcessor.h"
#include "plugins/dynamics/gate/GateParameters.h"

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate);
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer)
{
    // Taken from the host buffer before the engine overwrites the main bus.
    const auto key = sidechainKeyFor (hostBuffer, rawValue (GateParameter::external));

    GateSettings settings;
    settings.thresholdDb = rawValue (GateParameter::threshold);
    settings.hysteresisDb = rawValue (GateParameter::hysteresis);
    settings.ratio = rawValue (GateParameter::ratio);
    settings.rangeDb = rawValue (GateParameter::range);
    settings.attackMs = rawValue (GateParameter::attack);
    settings.holdMs = rawValue (GateParameter::hold);
    settings.releaseMs = rawValue (GateParameter::release);
    settings.detectorHighPassHz = rawValue (GateParameter::hpf);
    // The parameter is in percent and the engine expects 0 .. 1, so 50 becomes 0.5.
    settings.link = rawValue (GateParameter::link) * 0.01f;
    engine.setParameters (settings);

    // The whole block in one call: the engine keeps no scratch sized by the block.
    engine.process (mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(), mainBus.getNumSamples(), key.pointers());

    // Relaxed order is enough because this store publishes no other data.
    readouts[0].store (engine.getCurrentReductionDb(), std::memory_order_relaxed);
}
