/*
 * Opens, solos, resizes, ticks, draws and closes an editor sixty times while audio runs through
 * the same processor, and checks after each closing that the solo request is back at 0. The
 * processor is prepared before the audio starts, and the audio stops before the resources are
 * released.
 */
#include "editor/HostedEditor.h"
#include "support/BackgroundAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace
{
juce::TextButton& soloButton (juce::Component& editor, const char* id)
{
    auto* button = dynamic_cast<juce::TextButton*> (editor.findChildWithID (id));
    if (button == nullptr)
        throw std::runtime_error (std::string ("no ") + id);
    return *button;
}
} // namespace

TEST (EQEditorLifetime, OpensAndClosesAsAHostDoesWhileAudioRunsAndSoloNeverOutlivesAnEditor)
{
    constexpr int blockSize = 256;
    LirelProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    // Declared ahead of the audio object, whose callback holds a reference to it.
    float phase = 0.0f;
    BackgroundAudio audio { processor, processor.getTotalNumInputChannels(), blockSize, [&phase] (auto& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, 0.5f * std::sin (phase + 0.3f * static_cast<float> (i)));

        // Advanced once per buffer, after both channels are filled, so they match and the sine
        // runs on without a jump.
        phase += 0.3f * static_cast<float> (buffer.getNumSamples());
    } };

    const char* const solos[] { "soloLOW", "soloB1", "soloB2", "soloB3", "soloHIGH" };

    for (int round = 0; round < 60; ++round)
    {
        {
            HostedEditor editor { processor };
            soloButton (*editor, solos[round % 5]).onClick();
            EXPECT_NE (processor.soloIndex.load(), 0);

            // Grows from 900 x 680 in round 0 to 1490 x 1093 in round 59.
            editor->setSize (900 + round * 10, 680 + round * 7);
            editor->timerCallback();
            [[maybe_unused]] const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        }

        // The inner scope has destroyed the editor by now.
        EXPECT_EQ (processor.soloIndex.load(), 0) << round;
    }

    audio.stop();
    processor.releaseResources();

    EXPECT_GT (audio.blocksProcessed(), 0);
}
