/*
 * Saves images of the whole EQ editor at its standard, minimum and maximum sizes, first at the
 * defaults and then with a preset loaded and audio played. For the second state the preset is
 * applied, its band is shown in the panel, and the audio runs with the timers called by hand, so
 * the images include a live reduction.
 */
#include "editor/EditorSnapshots.h"
#include "editor/HostedEditor.h"
#include "support/StereoSignal.h"

#include "core/Preset.h"
#include "core/PresetApplication.h"
#include "editor/EditorBuildSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
constexpr int blockSize = 480;

// Five seconds of material whose right channel sits on bell 3 of the preset (4.5 kHz), loud enough
// for its dynamics to cut; the editor's views ticked as their timers would tick them.
void playProgramMaterial (LirelProcessor& processor, LirelEditor& editor)
{
    constexpr double rate = 48000.0;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const auto material = programMaterial (static_cast<std::size_t> (rate * 5.0), 0.589f);
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    // Five seconds are 240000 samples, which makes 500 whole blocks.
    for (std::size_t start = 0; start + blockSize <= material.size(); start += blockSize)
    {
        buffer.copyFrom (0, 0, material.left.data() + start, blockSize);
        buffer.copyFrom (1, 0, material.right.data() + start, blockSize);
        processor.processBlock (buffer, midi);

        // Four blocks are 1920 samples or 40 ms, so the views tick 25 times per second of audio.
        if ((start / blockSize) % 4 == 0)
            for (auto* child : editor.getChildren())
                if (auto* timer = dynamic_cast<juce::Timer*> (child))
                    timer->timerCallback();
    }

    // The loop ticks the children; the editor's own timer is run once, after the last block.
    editor.timerCallback();
}

// The returned reference points into the preset list, so that list has to outlive its use.
const Preset& presetNamed (std::string_view name)
{
    for (const auto& preset : getPresets (PluginKind::eq))
        if (preset.name == name)
            return preset;

    throw std::runtime_error ("no preset " + std::string (name));
}
} // namespace

TEST (EQSnapshot, SavesEachSizeAtTheDefaultsAndInUseWithALiveDynamicCut)
{
    const auto& window = editorBuildSettings (PluginKind::eq).window;
    const std::pair<int, int> sizes[] { { window.width, window.height },
                                        { window.minimumWidth, window.minimumHeight },
                                        { window.maximumWidth, window.maximumHeight } };

    for (const auto inUse : { false, true })
    {
        // New for each state, so the defaults pass and the preset pass share nothing.
        LirelProcessor processor;
        HostedEditor editor { processor };

        if (inUse)
        {
            ASSERT_TRUE (applyPreset (processor.valueTreeState, presetNamed ("Vocal - Gentle Harshness")));
            auto* panel = dynamic_cast<DynamicEQControls*> (editor->findChildWithID ("dynamicControls"));
            ASSERT_NE (panel, nullptr);
            // Index 2 is the third band, the same one whose reduction is checked below.
            panel->selectBand (2);
            playProgramMaterial (processor, *editor);
            EXPECT_GT (processor.dynamicReductions[2].load(), 0.5f);
        }

        for (const auto& [width, height] : sizes)
        {
            editor->setSize (width, height);
            const auto file = saveEditorSnapshot (*editor, processor.getName(), inUse ? "in-use" : "defaults");
            EXPECT_TRUE (file.existsAsFile()) << width << " x " << height;
        }
    }
}
