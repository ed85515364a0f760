/*
 * Holds the one loaded module and the host-side helpers that the tests share. loadModule scans the
 * bundle, keeps the description it finds and creates the shared instance from it;
 * createPluginInstance reuses that description for further instances. The accessors dereference
 * the module pointer without a check, so they are valid only between loadModule and unloadModule.
 * The remaining helpers work on whichever instance they are given.
 */
#include "host/HostedPlugin.h"

namespace
{
constexpr double loadSampleRate = 44100.0;
constexpr int loadBlockSize = 512;

// Members are destroyed in reverse order, so the plug-in goes before the format manager that
// created it.
struct LoadedModule
{
    PluginKind kind = PluginKind::eq;
    juce::AudioPluginFormatManager formats;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::unique_ptr<LoadedModule> module;
juce::File fixtures;

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::String& error)
{
    return module->formats.createPluginInstance (module->description, loadSampleRate, loadBlockSize, error);
}
} // namespace

juce::String loadModule (PluginKind kind, const juce::File& bundle)
{
    module = std::make_unique<LoadedModule>();
    module->kind = kind;
    // The manager takes ownership of the format, which is its only one and hence index 0 below.
    module->formats.addFormat (new juce::VST3PluginFormat());

    juce::OwnedArray<juce::PluginDescription> found;
    module->formats.getFormat (0)->findAllTypesForFile (found, bundle.getFullPathName());

    // On this return the module exists but its plugin is still null, so sharedPlugin() must not be
    // used after an error.
    if (found.size() != 1)
        return "expected one plug-in in " + bundle.getFullPathName() + ", found " + juce::String (found.size());

    module->description = *found.getFirst();

    juce::String error;
    module->plugin = instantiate (error);
    return module->plugin != nullptr ? juce::String() : "could not instantiate: " + error;
}

void unloadModule()
{
    module.reset();
}

void setFixtureFolder (const juce::File& folder) { fixtures = folder; }
const juce::File& fixtureFolder() { return fixtures; }

PluginKind moduleKind() { return module->kind; }
const juce::PluginDescription& moduleDescription() { return module->description; }
juce::AudioPluginInstance& sharedPlugin() { return *module->plugin; }

std::unique_ptr<juce::AudioPluginInstance> createPluginInstance()
{
    // The error text is dropped; a failure reaches the caller as a null pointer.
    juce::String error;
    return instantiate (error);
}

bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMilliseconds);

    for (;;)
    {
        // Messages are dispatched before the first check, so even a timeout of 0 delivers some
        // pending ones. The condition is also tested ahead of the deadline, so one that comes true
        // in the last slice still counts.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
    }
}

void setParameterThroughHost (juce::AudioProcessorParameter& parameter, float normalisedValue)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}

std::vector<float> normalisedValues (juce::AudioPluginInstance& plugin)
{
    std::vector<float> values;

    for (const auto* parameter : plugin.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

void editAwayFromDefaults (juce::AudioPluginInstance& plugin)
{
    const auto& parameters = plugin.getParameters();
    // The bypass is taken to be the last parameter, after the module's own.
    const auto bypassIndex = parameters.size() - 1;
    int previous = -1;

    // First, middle and last of the module's own parameters: with 5 of them, indices 0, 2 and 4.
    // With 2 the list is 0, 1, 1; equal indices are always neighbours, so comparing with the
    // previous one is enough to skip repeats.
    for (const auto index : { 0, bypassIndex / 2, bypassIndex - 1 })
    {
        if (index < 0 || index >= bypassIndex || index == previous)
            continue;

        auto* parameter = parameters[index];
        // A default of exactly 0.5 moves to 0.
        setParameterThroughHost (*parameter, parameter->getDefaultValue() < 0.5f ? 1.0f : 0.0f);
        previous = index;
    }

    setParameterThroughHost (*parameters[bypassIndex], 1.0f);
}

juce::AudioBuffer<float> processInBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                          int blockSize, const std::function<void (int)>& beforeBlock)
{
    const auto inputChannels = juce::jmin (input.getNumChannels(), plugin.getTotalNumInputChannels());
    const auto outputChannels = plugin.getTotalNumOutputChannels();
    // processBlock works in place, so the buffer needs the larger channel count: 4 inputs and 2
    // outputs take 4 channels.
    const auto bufferChannels = juce::jmax (plugin.getTotalNumInputChannels(), outputChannels);
    const auto length = input.getNumSamples();

    juce::AudioBuffer<float> output (outputChannels, length);
    juce::AudioBuffer<float> block (bufferChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const auto samples = juce::jmin (blockSize, length - start);
        // Shrinks the last block without reallocating: 1000 samples in blocks of 512 run as 512
        // and 488.
        block.setSize (bufferChannels, samples, false, false, true);
        // Input channels that the caller did not supply reach the plug-in as silence instead of
        // the previous block's output.
        block.clear();

        for (int channel = 0; channel < inputChannels; ++channel)
            block.copyFrom (channel, 0, input, channel, start, samples);

        if (beforeBlock)
            beforeBlock (start / blockSize);

        plugin.processBlock (block, midi);
        // Events the plug-in may have written must not come back as input to the next block.
        midi.clear();

        for (int channel = 0; channel < outputChannels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, samples);
    }

    return output;
}
