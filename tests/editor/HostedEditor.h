#pragma once

#include "editor/LirelEditor.h"

#include <memory>

// Opens a processor's editor the way a host does, through createEditorIfNeeded, and closes it the
// same way: the processor is told first (editorBeingDeleted), then the editor is deleted. Deleting
// an editor the processor still counts as active trips JUCE's check in Debug builds.
//
//     HostedEditor editor { processor };
//     editor->timerCallback();
//     editor.close();        // or let it go out of scope
class HostedEditor
{
public:
    explicit HostedEditor (juce::AudioProcessor& owner)
        : processor (owner),
          editor (dynamic_cast<LirelEditor*> (owner.createEditorIfNeeded()))
    {
    }

    ~HostedEditor() { close(); }

    void close()
    {
        if (editor == nullptr)
            return;

        processor.editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }

    bool isOpen() const noexcept { return editor != nullptr; }
    LirelEditor& operator*() const noexcept { return *editor; }
    LirelEditor* operator->() const noexcept { return editor; }
    LirelEditor* get() const noexcept { return editor; }

private:
    juce::AudioProcessor& processor;
    LirelEditor* editor;

    JUCE_DECLARE_NON_COPYABLE (HostedEditor)
};
