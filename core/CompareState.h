#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

// One parameter the A/B slots hold a value for.
struct CompareParameter
{
    juce::String paramID;
    juce::RangedAudioParameter* parameter = nullptr;
};

// Two stored settings of every parameter, one of them live. The message thread switches and copies
// while the host's state thread may save or restore, so the slot data sits behind one mutex that is
// never held while parameters are read or set or the parameter tree is copied or replaced; the
// change counter lets each operation notice that another one changed the slots meanwhile.
class CompareState
{
public:
    static constexpr int slotA = 0;
    static constexpr int slotB = 1;

    // What the guarded fields held at one instant.
    struct Snapshot
    {
        std::array<std::vector<float>, 2> slots;
        int activeSlot = slotA;
        bool switching = false;
        std::uint64_t changeCounter = 0;
    };

    CompareState (juce::AudioProcessorValueTreeState& state, juce::AudioProcessor& processor);

    // Stores the live values into the active slot and moves every parameter to the target slot's
    // values through the host. Ignored for a target other than 0 or 1, for the active slot, and while
    // a switch or restore is under way.
    void switchSlot (int target);

    // Makes both slots equal to the live values; ignored while a switch or restore is under way.
    void copyToOtherSlot();

    // The tree to save: the parameter tree whose values are the active slot's, with the compare child.
    juce::ValueTree writeStateTree();

    // Restores the parameters, both slots and the active slot from a saved tree; any other tree is
    // ignored. True when the tree was taken.
    bool readStateTree (const juce::ValueTree& tree);

    // The live normalised values, one per compare parameter; a non-finite value reads as the default.
    std::vector<float> captureValues() const;

    // The live values (or the defaults) overlaid with the tree's "PARAM" values.
    std::vector<float> valuesFromTree (const juce::ValueTree& tree, bool startFromDefaults) const;

    // Writes slot values into the tree's "PARAM" children, in plain units.
    void writeSlotToTree (juce::ValueTree& tree, const std::vector<float>& slotValues) const;

    // Overlays a saved slot's "VALUE" children onto slot values.
    void readSlot (const juce::ValueTree& slotTree, std::vector<float>& slotValues) const;

    // Empty in a module without parameters: there is nothing to compare then.
    const std::vector<CompareParameter>& getParameters() const noexcept { return parameters; }

    int getActiveSlot() const;
    Snapshot getSnapshot() const;

private:
    int indexOf (const juce::var& paramID) const;
    juce::ValueTree createCompareTree (int active, const std::array<std::vector<float>, 2>& slotValues) const;
    juce::ValueTree createRestoredTree (const juce::ValueTree& tree, const std::vector<float>& values) const;

    juce::AudioProcessorValueTreeState* const valueTreeState;
    const juce::Identifier stateType;
    const std::vector<CompareParameter> parameters;

    mutable std::mutex mutex;
    std::array<std::vector<float>, 2> slots;
    int activeSlot = slotA;
    bool switching = false;
    std::uint64_t changeCounter = 0;
};
