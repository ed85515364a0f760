/*
 * Renders the editor to image files at its default, minimum and maximum size, once with an
 * untouched processor and once after a preset and ten seconds of audio, so a full run saves six
 * snapshots. The audio pass feeds the processor block by block and calls the timer callbacks by
 * hand. Order matters in the second round: the preset goes in first, the audio runs through it,
 * the editor ticks once, and then the images are saved.
 */
#include "editor/EditorProbe.h"
#include "editor/EditorSnapshots.h"
#include "editor/HostedEditor.h"
#include "support/StereoSignal.h"

#include "core/BuildKind.h"
#include "core/Preset.h"
#include "core/PresetApplication.h"
#include "editor/EditorBuildSettings.h"

#include <gtest/gtest.h>

namespace
{
constexpr int blockSize = 480;

// Ten seconds of program material, the views ticked as their timers would tick them.
void playProgramMaterial (LirelProcessor& processor, LirelEditor& editor, CompressionHistoryView* history)
{
    constexpr double rate = 48000.0;
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    // The right channel sits in the sibilant band (about 6.9 kHz), so the de-esser has something to cut.
    auto material = programMaterial (static_cast<std::size_t> (rate * 10.0), 0.9f);
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    // 480000 samples give 1000 whole blocks; a tail shorter than a block would be left out.
    for (std::size_t start = 0; start + blockSize <= material.size(); start += blockSize)
    {
        buffer.copyFrom (0, 0, material.left.data() + start, blockSize);
        buffer.copyFrom (1, 0, material.right.data() + start, blockSize);
        processor.processBlock (buffer, midi);

        // A block lasts 10 ms, so the history ticks at 30 ms intervals: blocks 0, 3, 6 up to 999,
        // 334 ticks in all. A build without the history view passes null.
        if (history != nullptr && (start / blockSize) % 3 == 0)
            history->timerCallback();
    }

    editor.timerCallback();
}
} // namespace

TEST (DynamicsSnapshot, SavesEachSizeAtTheDefaultsAndInUse)
{
    const auto& window = editorBuildSettings (buildKind).window;
    const std::pair<int, int> sizes[] { { window.width, window.height },
                                        { window.minimumWidth, window.minimumHeight },
                                        { window.maximumWidth, window.maximumHeight } };

    for (const auto inUse : { false, true })
    {
        LirelProcessor processor;
        HostedEditor editor { processor };
        const EditorProbe probe { *editor };

        if (inUse)
        {
            const auto& presets = getPresets (buildKind);
            // presets[1] is read next, so a shorter list has to end the test here.
            ASSERT_GT (presets.size(), 1u);
            ASSERT_TRUE (applyPreset (processor.valueTreeState, presets[1]));
            playProgramMaterial (processor, *editor, probe.historyView);
        }

        for (const auto& [width, height] : sizes)
        {
            editor->setSize (width, height);
            const auto file = saveEditorSnapshot (*editor, processor.getName(), inUse ? "in-use" : "defaults");
            EXPECT_TRUE (file.existsAsFile()) << width << " x " << height;
        }

        if (inUse && probe.historyView != nullptr)
        {
            // The ticks in playProgramMaterial must have filled the history completely.
            EXPECT_EQ (probe.historyView->pointCount(), CompressionHistoryView::capacity);
        }
    }
}
