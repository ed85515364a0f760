/*
 * Connects the shared processor to the compressor. Preparation gives the engine and the history
 * ring the same rate; each block then gathers the raw parameters into a snapshot, hands it to the
 * engine, processes the main bus with the chosen key and stores the resulting reduction in a
 * readout.
 */
#include "core/LirelProcessor.h"
#include "plugins/dynamics/compressor/CompressorBlock.h"
#include "plugins/dynamics/compressor/CompressorParameters.h"
#include "plugins/dynamics/compressor/HistoryWriter.h"

void LirelProcessor::prepareBuild (double sampleRate, int)
{
    engine.prepare (sampleRate);
    prepareHistory (historyRing, sampleRate);
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer)
{
    const auto key = sidechainKeyFor (hostBuffer, rawValue (CompressorParameter::external));

    CompressorSettings settings;
    settings.thresholdDb = rawValue (CompressorParameter::threshold);
    settings.ratio = rawValue (CompressorParameter::ratio);
    settings.attackMs = rawValue (CompressorParameter::attack);
    settings.releaseMs = rawValue (CompressorParameter::release);
    settings.kneeDb = rawValue (CompressorParameter::knee);
    settings.makeupDb = rawValue (CompressorParameter::makeup);
    // Percent to fraction: 75 becomes 0.75.
    settings.mix = rawValue (CompressorParameter::mix) * 0.01f;
    settings.detectorHighPassHz = rawValue (CompressorParameter::hpf);
    settings.link = rawValue (CompressorParameter::link) * 0.01f;
    engine.setParameters (settings);

    processCompressorBlock (engine, historyRing, mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(),
                            mainBus.getNumSamples(), key.pointers());

    // Relaxed order makes the value itself atomic but orders no other memory with it.
    readouts[0].store (engine.getCurrentReductionDb(), std::memory_order_relaxed);
}
