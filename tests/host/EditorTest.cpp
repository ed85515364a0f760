#include "host/HostedPlugin.h"

#include <gtest/gtest.h>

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
        const std::unique_ptr<juce::AudioProcessorEditor> editor { plugin.createEditorIfNeeded() };
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (plugin.getActiveEditor(), editor.get());
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_GT (editor->getHeight(), 0);
    }

    EXPECT_EQ (plugin.getActiveEditor(), nullptr);
}
