#pragma once

#include "editor/LirelEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The editor's widgets as its children show them, in the order the editor adds them: the labels are
// the title, the subtitle, one caption per knob and the help line; the buttons are A, B, copy and reset.
struct EditorProbe
{
    explicit EditorProbe (LirelEditor& editor)
    {
        std::vector<juce::Label*> labels;
        std::vector<juce::TextButton*> buttons;

        for (auto* child : editor.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
                labels.push_back (label);
            else if (auto* button = dynamic_cast<juce::TextButton*> (child))
                buttons.push_back (button);
            else if (auto* slider = dynamic_cast<juce::Slider*> (child))
                knobs.push_back (slider);
            else if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                presetBox = box;
        }

        if (labels.size() < 3 || buttons.size() != 4)
            return;

        title = labels.front();
        subtitle = labels[1];
        help = labels.back();
        captions.assign (labels.begin() + 2, labels.end() - 1);
        slotA = buttons[0];
        slotB = buttons[1];
        copy = buttons[2];
        reset = buttons[3];
    }

    bool isComplete() const
    {
        return title != nullptr && presetBox != nullptr && captions.size() == knobs.size();
    }

    juce::Label* title = nullptr;
    juce::Label* subtitle = nullptr;
    juce::Label* help = nullptr;
    juce::TextButton* slotA = nullptr;
    juce::TextButton* slotB = nullptr;
    juce::TextButton* copy = nullptr;
    juce::TextButton* reset = nullptr;
    juce::ComboBox* presetBox = nullptr;
    std::vector<juce::Label*> captions;
    std::vector<juce::Slider*> knobs;
};
