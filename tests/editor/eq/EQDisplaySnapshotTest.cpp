/*
 * Saves images of the EQ display at three sizes in each of three states: untouched defaults, a
 * loaded preset, and hand-set parameters. In the last two the helper pushes a tone over noise
 * through the processor block by block and calls the display's timer callback itself, so the
 * spectrum and the dynamic reduction hold live values when the images are taken. Parameters are
 * set before the audio plays, since the display shows what that audio produced.
 */
#include "editor/EditorSnapshots.h"
#include "editor/eq/EQDisplayFixture.h"
#include "support/StereoSignal.h"
#include "support/TestSignals.h"

#include "core/Preset.h"
#include "core/PresetApplication.h"

#include <gtest/gtest.h>

namespace
{
// A few seconds of a swelling tone over noise through the processor, the display ticked as its timer ticks it.
void playProgramMaterial (EQDisplayFixture& eq, double seconds)
{
    const auto rate = eq.processor->getSampleRate();
    const auto length = samplesFor (seconds, rate);
    const auto tone = programMaterial (length, 0.031f);
    auto material = whiteNoise (2, static_cast<int> (length), 11);
    material.applyGain (0.05f);
    material.addFrom (0, 0, tone.left.data(), static_cast<int> (length));
    material.addFrom (1, 0, tone.right.data(), static_cast<int> (length));

    // Aims at 24 ticks per second of audio; at 48 kHz that is one every 2000 samples.
    const auto samplesPerTick = static_cast<int> (rate / 24.0);
    juce::AudioBuffer<float> block { 2, EQDisplayFixture::blockSize };
    juce::MidiBuffer midi;
    int sinceTick = 0;
    // A last stretch shorter than a block is left out.
    for (int start = 0; start + EQDisplayFixture::blockSize <= material.getNumSamples(); start += EQDisplayFixture::blockSize)
    {
        // processBlock writes its output over the block, so the input is copied in afresh on every
        // pass.
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, material, channel, start, EQDisplayFixture::blockSize);
        eq.processor->processBlock (block, midi);

        sinceTick += EQDisplayFixture::blockSize;
        if (sinceTick >= samplesPerTick)
        {
            // The remainder is carried over, not zeroed, so the ticks do not drift when a tick is
            // not a whole number of blocks.
            sinceTick -= samplesPerTick;
            eq.display->timerCallback();
        }
    }
}
} // namespace

TEST (EQDisplaySnapshot, SavesEachSizeAtTheDefaultsWithAPresetAndInUse)
{
    const std::pair<int, int> sizes[] { { 1080, 239 }, { 860, 209 }, { 1460, 260 } };
    const auto& presets = getPresets (PluginKind::eq);
    // Index 4 is read below, which needs at least five presets.
    ASSERT_GT (presets.size(), 4u);

    for (const auto* state : { "defaults", "preset", "in-use" })
    {
        EQDisplayFixture eq;
        const juce::String name { state };
        if (name == "preset")
        {
            // The bell it moves is a dynamic one.
            ASSERT_TRUE (applyPreset (eq.processor->valueTreeState, presets[4]));
            playProgramMaterial (eq, 3.0);
        }
        if (name == "in-use")
        {
            // Every handle away from home, two at the plot's edges, and a bell under a live reduction.
            setParameters (*eq.processor, { { "hp", 40.0f }, { "lsf", 30.0f }, { "lsg", 6.0f }, { "b1f", 250.0f },
                                            { "b1g", -9.0f }, { "b1q", 1.5f }, { "b2f", 1800.0f }, { "b2g", 12.0f },
                                            { "b2q", 0.7f }, { "b3f", 18000.0f }, { "b3g", -18.0f }, { "b3q", 3.0f },
                                            { "hsf", 20000.0f }, { "hsg", 18.0f }, { "lp", 16000.0f }, { "d2on", 1.0f },
                                            { "d2th", -50.0f }, { "d2ratio", 4.0f }, { "d2range", 8.0f } });
            playProgramMaterial (eq, 3.0);
            // Reduction slot 1 belongs to band 2, the one that d2on switches on.
            EXPECT_GT (eq.processor->dynamicReductions[1].load(), 1.0f);
        }

        for (const auto& [width, height] : sizes)
        {
            eq.display->setSize (width, height);
            const auto file = saveEditorSnapshot (*eq.display, "Corvane EQ display", state);
            EXPECT_TRUE (file.existsAsFile()) << state << " " << width << " x " << height;
        }

        // The defaults state plays no audio, so no spectrum frame is asked of it.
        if (name != "defaults")
        {
            EXPECT_TRUE (eq.display->spectrum().preTrace().hasFrame);
            EXPECT_TRUE (eq.display->spectrum().postTrace().hasFrame);
        }
    }
}
