#include "core/LirelProcessor.h"
#include "plugins/dynamics/compressor/CompressorBlock.h"
#include "plugins/dynamics/compressor/HistoryWriter.h"

namespace
{
// Layout order of the compressor's parameters.
enum class Parameter
{
    threshold, ratio, attack, release, knee, makeup, mix, hpf, link, external
};
} // namespace

void LirelProcessor::prepareToPlay (double sampleRate, int)
{
    engine.prepare (sampleRate);
    prepareHistory (historyRing, sampleRate);
    readoutCountdown = 0;
}

void LirelProcessor::processMainBus (juce::AudioBuffer<float>& mainBus, juce::AudioBuffer<float>& hostBuffer)
{
    const auto key = sidechainKeyFor (hostBuffer, rawValue (Parameter::external));

    CompressorSettings settings;
    settings.thresholdDb = rawValue (Parameter::threshold);
    settings.ratio = rawValue (Parameter::ratio);
    settings.attackMs = rawValue (Parameter::attack);
    settings.releaseMs = rawValue (Parameter::release);
    settings.kneeDb = rawValue (Parameter::knee);
    settings.makeupDb = rawValue (Parameter::makeup);
    settings.mix = rawValue (Parameter::mix) * 0.01f;
    settings.detectorHighPassHz = rawValue (Parameter::hpf);
    settings.link = rawValue (Parameter::link) * 0.01f;
    engine.setParameters (settings);

    processCompressorBlock (engine, historyRing, mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(),
                            mainBus.getNumSamples(), key.pointers());

    readouts[0].store (engine.getCurrentReductionDb(), std::memory_order_relaxed);
}

double LirelProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
