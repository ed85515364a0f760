#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Pictures of editors for people to look at, written into the build tree beside the tests
// (build/tests/editor-snapshots) as <module>-<state>-<width>x<height>.png, e.g.
// Corvane-Compressor-in-use-940x620.png. Returns the file, or an empty File when writing failed.
inline juce::File editorSnapshotFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("editor-snapshots");
}

inline juce::File saveEditorSnapshot (juce::Component& editor, const juce::String& module, const juce::String& state)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto name = module.replaceCharacter (' ', '-') + "-" + state.replaceCharacter (' ', '-') + "-"
                    + juce::String (image.getWidth()) + "x" + juce::String (image.getHeight()) + ".png";

    const auto folder = editorSnapshotFolder();
    if (! folder.createDirectory())
        return {};

    const auto file = folder.getChildFile (name);
    file.deleteFile();

    juce::FileOutputStream stream { file };
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
        return {};

    return file;
}
