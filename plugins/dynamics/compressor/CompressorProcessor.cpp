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
    const auto raw = [this] (Parameter parameter) { return rawParameterValues[static_cast<std::size_t> (parameter)]->load(); };

    const auto key = sidechainKeyFor (hostBuffer, raw (Parameter::external));

    CompressorSettings settings;
    settings.thresholdDb = raw (Parameter::threshold);
    settings.ratio = raw (Parameter::ratio);
    settings.attackMs = raw (Parameter::attack);
    settings.releaseMs = raw (Parameter::release);
    settings.kneeDb = raw (Parameter::knee);
    settings.makeupDb = raw (Parameter::makeup);
    settings.mix = raw (Parameter::mix) * 0.01f;
    settings.detectorHighPassHz = raw (Parameter::hpf);
    settings.link = raw (Parameter::link) * 0.01f;
    engine.setParameters (settings);

    processCompressorBlock (engine, historyRing, mainBus.getArrayOfWritePointers(), mainBus.getNumChannels(),
                            mainBus.getNumSamples(), key.pointers());

    readouts[0].store (engine.getCurrentReductionDb(), std::memory_order_relaxed);
}

double LirelProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
