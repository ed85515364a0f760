/*
 * Shared support for the state tests: a processor bundled with shortcuts to its compare state, a
 * listener that counts gestures, and checks on lists of values. Hand-made trees are turned into a
 * binary block first, so they take the same reading path as a real save. Slot and live values are
 * handled in 0 to 1 form throughout.
 */
#pragma once

#include "core/CompareState.h"
#include "core/LirelProcessor.h"
#include "core/StateBlob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

// A processor, its compare state, and the state block calls its getStateInformation and
// setStateInformation make.
struct StateFixture
{
    LirelProcessor processor;
    // Must stay declared after processor: members are initialised in order, and this reference
    // points into it.
    CompareState& compare = processor.compareState;

    const std::vector<CompareParameter>& parameters() const { return compare.getParameters(); }
    juce::RangedAudioParameter& parameter (std::size_t index) const { return *parameters()[index].parameter; }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        writeStateBlob (compare, block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        readStateBlob (compare, block.getData(), static_cast<int> (block.getSize()));
    }

    void restore (const juce::ValueTree& tree)
    {
        // The tree must be valid, since an invalid one gives no XML to dereference.
        const auto xml = tree.createXml();
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        restore (block);
    }

    // A legal value away from the default, different for each index and seed.
    float otherValue (std::size_t index, int seed = 0) const
    {
        const auto& p = parameter (index);
        // Gives one of nine positions from 1/11 to 9/11, never an end of the range. Index 1 with
        // seed 2 gives (7 + 4) % 9 + 1 = 3, so 3/11 or about 0.27.
        const auto step = static_cast<float> ((static_cast<int> (index) * 7 + seed * 2) % 9 + 1) / 11.0f;
        // Going to the plain value and back snaps the position to the parameter's step grid, so it
        // survives a save unchanged.
        auto wanted = p.convertTo0to1 (p.convertFrom0to1 (step));

        // On a coarse grid the snapped value can land on the default. The far end of the range is
        // then used: a default of 0 gives 1, a default of 1 gives 0.
        if (std::abs (wanted - p.getDefaultValue()) < 1.0e-3f)
            wanted = p.getDefaultValue() < 0.5f ? 1.0f : 0.0f;

        return wanted;
    }

    void setAll (int seed)
    {
        for (std::size_t i = 0; i < parameters().size(); ++i)
            parameter (i).setValueNotifyingHost (otherValue (i, seed));
    }

    std::vector<float> defaults() const
    {
        std::vector<float> values;
        for (const auto& entry : parameters())
            values.push_back (entry.parameter->getDefaultValue());
        return values;
    }
};

// Counts the gestures and value changes each parameter sends to the host.
class GestureCounter final : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureCounter (const std::vector<CompareParameter>& parametersToWatch)
        : watched (parametersToWatch)
    {
        // The list is copied but its entries still point at the processor's parameters, so the
        // processor must outlive this counter, whose destructor unregisters from them.
        for (const auto& entry : watched)
            entry.parameter->addListener (this);
    }

    ~GestureCounter() override
    {
        for (const auto& entry : watched)
            entry.parameter->removeListener (this);
    }

    int gestures (std::size_t compareIndex) const
    {
        // The callback reports the host's parameter index, so the position in the compare list is
        // translated first. A parameter with no gesture has no entry and counts as zero.
        const auto found = gestureCounts.find (watched[compareIndex].parameter->getParameterIndex());
        return found == gestureCounts.end() ? 0 : found->second;
    }

    int totalGestures() const
    {
        int total = 0;
        for (const auto& [index, count] : gestureCounts)
            total += count;
        return total;
    }

    int openGestures() const { return open; }

private:
    void parameterValueChanged (int, float) override {}

    void parameterGestureChanged (int parameterIndex, bool starting) override
    {
        // Only the start is counted, so a full gesture counts once. The open count returns to zero
        // when every start has had its end.
        if (starting)
            ++gestureCounts[parameterIndex];
        open += starting ? 1 : -1;
    }

    std::vector<CompareParameter> watched;
    std::map<int, int> gestureCounts;
    int open = 0;
};

inline void expectValuesNear (const std::vector<float>& actual, const std::vector<float>& expected,
                              const char* what, float tolerance = 1.0e-6f)
{
    // Stops only this helper on a size mismatch, before the loop could read past the shorter list.
    // The calling test carries on.
    ASSERT_EQ (actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << what << " at " << i;
}

// Every live value, slot value and raw plain value is a finite number inside its range.
inline void expectEverythingFinite (const StateFixture& fixture)
{
    const auto snapshot = fixture.compare.getSnapshot();
    for (const auto& values : { fixture.compare.captureValues(), snapshot.slots[0], snapshot.slots[1] })
        for (const auto value : values)
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << value;

    // Raw values are in plain units, so they are checked for being finite but not against 0 to 1.
    for (auto* raw : fixture.processor.rawParameterValues)
        EXPECT_TRUE (std::isfinite (raw->load()));

    for (auto* parameter : fixture.processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
}
