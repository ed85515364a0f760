#include "editor/HostedEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>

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

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio { [&]
    {
        juce::AudioBuffer<float> buffer { processor.getTotalNumInputChannels(), blockSize };
        juce::MidiBuffer midi;
        float phase = 0.0f;

        while (running.load())
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * std::sin (phase + 0.3f * static_cast<float> (i)));

            phase += 0.3f * blockSize;
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    } };

    const char* const solos[] { "soloLOW", "soloB1", "soloB2", "soloB3", "soloHIGH" };

    for (int round = 0; round < 60; ++round)
    {
        {
            HostedEditor editor { processor };
            soloButton (*editor, solos[round % 5]).onClick();
            EXPECT_NE (processor.soloIndex.load(), 0);

            editor->setSize (900 + round * 10, 680 + round * 7);
            editor->timerCallback();
            [[maybe_unused]] const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        }

        EXPECT_EQ (processor.soloIndex.load(), 0) << round;
    }

    running.store (false);
    audio.join();
    processor.releaseResources();

    EXPECT_GT (blocks.load(), 0);
}
