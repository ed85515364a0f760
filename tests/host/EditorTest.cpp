/*
 * Opens and closes the plug-in's editor repeatedly, first on the shared instance and then on one
 * of its own that is fed noise from another thread. Both tests need an X display and skip without
 * one. In both, no active editor may remain once the last one is gone.
 */
#include "host/HostedPlugin.h"
#include "support/BackgroundAudio.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST (HostedModule, OpensItsEditorAgainAfterTheHostClosedIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "editors need an X display; run under xvfb-run";

    auto& plugin = sharedPlugin();
    EXPECT_TRUE (plugin.hasEditor());

    // Created but never put on screen: the plug-in builds its editor when the host asks for the view.
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE ("opening " + juce::String (opening + 1));
        // Deleted at the end of each pass, so the second opening meets a plug-in whose first
        // editor is already gone.
        const std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditorIfNeeded() };
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin.getActiveEditor(), editor.get());
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
    }

    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
}

TEST (HostedModule, OpensAndClosesItsEditorWhileAnotherThreadProcesses)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "editors need an X display; run under xvfb-run";

    constexpr int blockSize = 256;
    const auto plugin = createPluginInstance();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, blockSize);

    // Declared before the audio so that it outlives the callback that refers to it.
    juce::Random random { 3 };
    BackgroundAudio audio { *plugin, std::max (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                            blockSize, [&random] (auto& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);
    } };

    for (int opening = 0; opening < 20; ++opening)
    {
        auto* editor = plugin->createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        // The condition never holds, so messages are pumped until the limit runs out.
        pumpMessagesUntil ([] { return false; }, 20);
        // The processor lets go of the editor while the pointer is still valid.
        plugin->editorBeingDeleted (editor);
        delete editor;
    }

    // Processing has to end before the resources are released.
    audio.stop();
    plugin->releaseResources();

    EXPECT_GT (audio.blocksProcessed(), 0);
    EXPECT_EQ (plugin->getActiveEditor(), nullptr);
}
