/*
 * Stresses editor creation and destruction against a processor that is busy with audio.
 * BackgroundAudio supplies sine blocks while the loop opens, resizes, ticks, paints and closes an
 * editor 60 times.
 */
#include "editor/EditorProbe.h"
#include "editor/HostedEditor.h"
#include "support/BackgroundAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

TEST (EditorLifetime, OpensAndClosesManyTimesWhileAudioRuns)
{
    constexpr int blockSize = 256;
    LirelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    // Declared before the audio object because the callback holds a reference to it.
    float phase = 0.0f;
    BackgroundAudio audio { processor, processor.getTotalNumInputChannels(), blockSize, [&phase] (auto& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.25f * std::sin (phase + 0.05f * static_cast<float> (i)));

        // Advances once per block, after the channels, so they carry the same continuous sine.
        phase += 0.05f * static_cast<float> (buffer.getNumSamples());
    } };

    // Opened and closed as a host does, with every view of the build ticked and painted.
    for (int round = 0; round < 60; ++round)
    {
        HostedEditor editor { processor };
        ASSERT_TRUE (editor.isOpen());
        // The two remainders vary the size from round to round: round 8 adds 1 to the width and 3
        // to the height.
        editor->setSize (editor->getWidth() + round % 7, editor->getHeight() + round % 5);
        editor->timerCallback();

        if (auto* history = EditorProbe { *editor }.historyView)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            history->timerCallback();
        }

        [[maybe_unused]] const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    }

    // Comes before releaseResources so that no block is still being processed when resources go.
    audio.stop();
    processor.releaseResources();

    // Keeps the test from passing when no audio ran.
    EXPECT_GT (audio.blocksProcessed(), 0);
}
