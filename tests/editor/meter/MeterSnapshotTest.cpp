/*
 * Saves pictures of the meter's editor at its default, minimum and maximum size, once untouched
 * and once after a measurement. The measured pass feeds program material through the processor,
 * ticks the editor and checks that the readouts hold values before a picture is taken. The test
 * only checks that the files exist; it does not compare their content.
 */
#include "editor/EditorProbe.h"
#include "editor/EditorSnapshots.h"
#include "editor/HostedEditor.h"
#include "support/StereoSignal.h"

#include "core/BuildKind.h"
#include "editor/EditorBuildSettings.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;

// Four seconds of program material lifted so that its peaks pass -1 dBFS, the editor ticked at the end.
void playProgramMaterial (LirelProcessor& processor, LirelEditor& editor)
{
    processor.setPlayConfigDetails (2, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const auto material = programMaterial (static_cast<std::size_t> (rate * 4.0), 0.031f);
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    // Only whole blocks are played. Four seconds are 192000 samples, exactly 400 blocks, and
    // outlast the three-second window.
    for (std::size_t start = 0; start + blockSize <= material.size(); start += blockSize)
    {
        buffer.copyFrom (0, 0, material.left.data() + start, blockSize, 1.45f);
        buffer.copyFrom (1, 0, material.right.data() + start, blockSize, 1.45f);
        processor.processBlock (buffer, midi);
    }

    // One tick after the last block lets the editor take over the final readouts before it is
    // drawn.
    editor.timerCallback();
}
} // namespace

TEST (MeterSnapshot, SavesEachSizeFreshAndWithProgramMeasured)
{
    const auto& window = editorBuildSettings (buildKind).window;
    const std::pair<int, int> sizes[] { { window.width, window.height },
                                        { window.minimumWidth, window.minimumHeight },
                                        { window.maximumWidth, window.maximumHeight } };

    for (const auto inUse : { false, true })
    {
        // A new processor and editor for each pass, so no measurement carries over between the
        // two.
        LirelProcessor processor;
        HostedEditor editor { processor };

        if (inUse)
        {
            playProgramMaterial (processor, *editor);
            // Guards the pictures: the peak has to pass -1 dB and the other three readouts need
            // real values, or the measured state would not be what is shown.
            EXPECT_GT (processor.readouts[3].load(), -1.0f);
            for (std::size_t i = 0; i < 3; ++i)
                EXPECT_GT (processor.readouts[i].load(), -99.0f) << i;
        }

        for (const auto& [width, height] : sizes)
        {
            editor->setSize (width, height);
            const auto file = saveEditorSnapshot (*editor, processor.getName(), inUse ? "in-use" : "fresh");
            EXPECT_TRUE (file.existsAsFile()) << width << " x " << height;
        }
    }
}
