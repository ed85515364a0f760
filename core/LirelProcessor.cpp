/*
 * Builds the plugin around a parameter table chosen at compile time and frames each audio block
 * for the module's own engine code. The constructor turns the table into the value tree state,
 * then caches pointers to the raw values, which are read by table index. processBlock() checks the
 * channel count, takes a view of the main bus and hands it to processMainBus(); the bypassed path
 * does the same only in builds that ask for it. Saving and loading go through compareState.
 */
#include "core/LirelProcessor.h"

#include "core/BusLayouts.h"
#include "core/ParameterLayout.h"
#include "core/ParameterTables.h"
#include "core/StateBlob.h"
#include "editor/LirelEditor.h"

namespace
{
// Entry n belongs to row n of the parameter table, because getParameters() keeps the order in
// which the layout was added. rawValue() relies on that, so a parameter added ahead of the layout
// would shift the later entries. The atomics belong to the tree state, so the pointers must not
// outlive it.
std::vector<std::atomic<float>*> collectRawParameterValues (juce::AudioProcessor& processor,
                                                            juce::AudioProcessorValueTreeState& state)
{
    std::vector<std::atomic<float>*> values;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values.push_back (state.getRawParameterValue (ranged->getParameterID()));

    return values;
}

// Buses of more than two channels pass through unprocessed.
bool isProcessedLayout (const juce::AudioBuffer<float>& mainBus) noexcept
{
    // A main bus with no channels is refused too, so the build's code can count on one or two.
    const auto channels = mainBus.getNumChannels();
    return channels >= 1 && channels <= 2;
}
} // namespace

juce::AudioProcessor::BusesProperties LirelProcessor::createBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

juce::AudioProcessor::BusesProperties LirelProcessor::createSidechainBusesProperties()
{
    return createBusesProperties().withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);
}

juce::AudioProcessor::BusesProperties LirelProcessor::createBuildBusesProperties()
{
    // This choice has to match the one in isBusesLayoutSupported(), or the declared buses would be
    // judged by the wrong rule.
    if constexpr (buildInfo.hasSidechain)
        return createSidechainBusesProperties();
    else
        return createBusesProperties();
}

// compareState is given a reference to the tree state, so valueTreeState must stay declared before
// it in the class; the declaration order decides, not this list. The raw pointers are gathered in
// the body because the parameters exist only after the tree state has added them.
LirelProcessor::LirelProcessor()
    : juce::AudioProcessor (createBuildBusesProperties()),
      valueTreeState (*this, nullptr, juce::Identifier { "PARAMETERS" }, createParameterLayout (parameterTable (buildKind))),
      compareState (valueTreeState, *this),
      readouts { noReadout, noReadout, noReadout, noReadout }
{
    rawParameterValues = collectRawParameterValues (*this, valueTreeState);
}

LirelProcessor::~LirelProcessor() = default;

const juce::String LirelProcessor::getName() const
{
    return juce::String { buildInfo.name.data(), buildInfo.name.size() };
}

void LirelProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    prepareBuild (sampleRate, maximumBlockSize);
    readoutCountdown = 0;
}

void LirelProcessor::releaseResources() {}

double LirelProcessor::getTailLengthSeconds() const
{
    // The branch not taken is discarded, so a build without a tail needs no definition of
    // buildTailSeconds().
    if constexpr (buildReportsTail)
        return buildTailSeconds();
    else
        return 0.0;
}

void LirelProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    if (! holdsMainBus (buffer))
        return;

    // The view shares its samples with the host's buffer, so processing it in place is the output.
    // The whole buffer goes along as well, because the sidechain channels lie outside this view.
    auto mainBus = getBusBuffer (buffer, false, 0);
    if (isProcessedLayout (mainBus))
        processMainBus (mainBus, buffer);
}

void LirelProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if constexpr (buildProcessesBypass)
    {
        const juce::ScopedNoDenormals noDenormals;

        if (! holdsMainBus (buffer))
            return;

        auto mainBus = getBusBuffer (buffer, false, 0);
        if (isProcessedLayout (mainBus))
            processBypassedMainBus (mainBus);
    }
    else
    {
        // The base class gets the whole buffer, without the channel checks of the other branch.
        juce::AudioProcessor::processBlockBypassed (buffer, midi);
    }
}

// A direct caller may hand over fewer channels than the layout gives the main bus; a view of
// that block would point past its channels, so it passes untouched.
bool LirelProcessor::holdsMainBus (const juce::AudioBuffer<float>& buffer) const
{
    // A stereo layout with a one-channel buffer gives 1 >= 2, which is false, so the block is left
    // alone.
    return buffer.getNumChannels() >= getChannelCountOfBus (false, 0);
}

SidechainKey LirelProcessor::sidechainKeyFor (juce::AudioBuffer<float>& hostBuffer, float wantedRaw)
{
    const auto numInputBuses = getBusCount (true);

    // Without a second input bus there is no bus 1 to view, so a null channel list goes in with a
    // count of zero.
    if (numInputBuses < 2)
        return selectSidechainKey (wantedRaw, numInputBuses, 0, nullptr, 0);

    const auto sidechain = getBusBuffer (hostBuffer, true, 1);
    return selectSidechainKey (wantedRaw, numInputBuses, getChannelLayoutOfBus (true, 1).size(),
                               sidechain.getArrayOfReadPointers(), sidechain.getNumChannels());
}

float LirelProcessor::parameterDefault (std::size_t index) noexcept
{
    // The index is not checked and must be below the table's row count.
    return parameterTable (buildKind)[index].defaultValue;
}

bool LirelProcessor::acceptsMidi() const { return false; }
bool LirelProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* LirelProcessor::createEditor()
{
    return new LirelEditor (*this);
}

bool LirelProcessor::hasEditor() const { return true; }

int LirelProcessor::getNumPrograms() { return 1; }
int LirelProcessor::getCurrentProgram() { return 0; }
void LirelProcessor::setCurrentProgram (int) {}

const juce::String LirelProcessor::getProgramName (int index)
{
    return index == 0 ? juce::String { "Default" } : juce::String {};
}

void LirelProcessor::changeProgramName (int, const juce::String&) {}

void LirelProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    writeStateBlob (compareState, destination);
}

void LirelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Keeps the outcome of the latest restore for lastStateWasAccepted().
    lastStateAccepted = readStateBlob (compareState, data, sizeInBytes);
}

bool LirelProcessor::lastStateWasAccepted() const noexcept { return lastStateAccepted; }

bool LirelProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if constexpr (buildInfo.hasSidechain)
        return isSidechainLayoutSupported (layout);
    else
        return isPlainLayoutSupported (layout);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new LirelProcessor();
}
