/*
 * Runs the de-esser inside the shared processor: each block's parameters become a snapshot, the
 * engine adopts it and filters the main bus in place, and the cut of its last update goes to a
 * readout.
 */
#include "core/LirelProcessor.h"
#include "plugins/dynamics/deesser/DeEsserParameters.h"

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate, static_cast<std::size_t> (getTotalNumOutputChannels()));
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>&)
{
    DeEsserSettings settings;
    settings.frequencyHz = rawValue (DeEsserParameter::freq);
    settings.q = rawValue (DeEsserParameter::q);
    settings.thresholdDb = rawValue (DeEsserParameter::threshold);
    settings.ratio = rawValue (DeEsserParameter::ratio);
    settings.rangeDb = rawValue (DeEsserParameter::range);
    settings.attackMs = rawValue (DeEsserParameter::attack);
    settings.releaseMs = rawValue (DeEsserParameter::release);
    // The two choices are split at the halfway point: index 0 gives false, 1 gives true.
    settings.relative = rawValue (DeEsserParameter::detect) > 0.5f;
    settings.highShelf = rawValue (DeEsserParameter::shape) > 0.5f;
    // Cheap to call for every block, because the engine returns at once when the snapshot equals
    // the last one.
    engine.setParameters (settings);

    engine.process (mainBus.getArrayOfWritePointers(), static_cast<std::size_t> (mainBus.getNumChannels()),
                    static_cast<std::size_t> (mainBus.getNumSamples()));

    readouts[0].store (engine.getReductionDb(), std::memory_order_relaxed);
}
