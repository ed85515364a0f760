/*
 * Saves the effect editor at its default, minimum and maximum size, first with default parameters
 * and then with the second preset applied, six images in a full run. A fresh processor and editor
 * per round keep the preset out of the default images.
 */
#include "editor/EditorSnapshots.h"
#include "editor/HostedEditor.h"

#include "core/BuildKind.h"
#include "core/Preset.h"
#include "core/PresetApplication.h"
#include "editor/EditorBuildSettings.h"

#include <gtest/gtest.h>

// The view draws from the parameters alone, so a preset is all "in use" needs.
TEST (EffectsSnapshot, SavesEachSizeAtTheDefaultsAndWithAPreset)
{
    const auto& window = editorBuildSettings (buildKind).window;
    const std::pair<int, int> sizes[] { { window.width, window.height },
                                        { window.minimumWidth, window.minimumHeight },
                                        { window.maximumWidth, window.maximumHeight } };

    for (const auto withPreset : { false, true })
    {
        LirelProcessor processor;
        HostedEditor editor { processor };

        if (withPreset)
        {
            const auto& presets = getPresets (buildKind);
            // Guards the read of presets[1] below.
            ASSERT_GT (presets.size(), 1u);
            ASSERT_TRUE (applyPreset (processor.valueTreeState, presets[1]));
            // The view takes up parameter changes on the editor's timer, so without this tick the
            // images could still show the defaults.
            editor->timerCallback();
        }

        for (const auto& [width, height] : sizes)
        {
            editor->setSize (width, height);
            const auto file = saveEditorSnapshot (*editor, processor.getName(), withPreset ? "preset" : "defaults");
            EXPECT_TRUE (file.existsAsFile()) << width << " x " << height;
        }
    }
}
