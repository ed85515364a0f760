#include "core/CompareState.h"
#include "core/LirelProcessor.h"
#include "core/StateBlob.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>

// Feeds arbitrary blocks to the state reader of one module and checks what every restore must
// leave: finite parameters inside their ranges, consistent slots, no switch left under way, and a
// state that saves, restores and saves again to the same bytes. Inputs starting with 'X' carry XML
// text that is wrapped into a well-formed block, so the fuzzer reaches the XML checks without
// first having to guess the length field.

namespace
{
struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    LirelProcessor processor;
    CompareState compare { processor.valueTreeState, processor };
    juce::MemoryBlock baseline;

    Harness()
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (0.25f);
        compare.switchSlot (CompareState::slotB);
        writeStateBlob (compare, baseline);
    }
};

Harness& harness()
{
    static Harness instance;
    return instance;
}

void require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "restored state broke a rule: %s\n", what);
    __builtin_trap();
}

bool isNormalised (float value) { return std::isfinite (value) && value >= 0.0f && value <= 1.0f; }

void checkRestoredState (Harness& h)
{
    for (auto* parameter : h.processor.getParameters())
        require (isNormalised (parameter->getValue()), "a parameter outside 0..1");

    for (auto* raw : h.processor.rawParameterValues)
        require (std::isfinite (raw->load()), "a raw value that is no number");

    const auto snapshot = h.compare.getSnapshot();
    require (! snapshot.switching, "a switch left under way");
    require (snapshot.activeSlot == CompareState::slotA || snapshot.activeSlot == CompareState::slotB, "no such active slot");

    for (const auto& slot : snapshot.slots)
    {
        require (slot.size() == h.compare.getParameters().size(), "a slot of the wrong size");
        for (const auto value : slot)
            require (isNormalised (value), "a slot value outside 0..1");
    }

    juce::MemoryBlock saved;
    writeStateBlob (h.compare, saved);
    readStateBlob (h.compare, saved.getData(), static_cast<int> (saved.getSize()));

    juce::MemoryBlock savedAgain;
    writeStateBlob (h.compare, savedAgain);
    require (saved == savedAgain, "saving, restoring and saving again changed the state");
}

juce::MemoryBlock wrapAsBlock (const std::uint8_t* text, std::size_t size)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (size));
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& h = harness();
    readStateBlob (h.compare, h.baseline.getData(), static_cast<int> (h.baseline.getSize()));

    // A copy of exactly the input's size, so that any read past its end is caught.
    const auto block = size > 0 && data[0] == 'X' ? wrapAsBlock (data + 1, size - 1) : juce::MemoryBlock { data, size };
    readStateBlob (h.compare, block.getData(), static_cast<int> (block.getSize()));
    checkRestoredState (h);
    return 0;
}
