/*
 * Gives tests typed access to an editor's widgets without the editor having to expose them. The
 * constructor looks everything up once and keeps plain pointers, so a probe describes the editor
 * as it was at that moment. Tests can then use isComplete to learn whether the shell and the
 * captions were found.
 */
#pragma once

#include "editor/LirelEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

// The editor's shell widgets, found by their component ids; knobs carry their parameter's id and
// captions that id followed by ".caption", listed in parameter order. The family views carry their
// member's name and are null in the builds that have none.
struct EditorProbe
{
    explicit EditorProbe (LirelEditor& editor)
        : title (find<juce::Label> (editor, "title")),
          subtitle (find<juce::Label> (editor, "subtitle")),
          help (find<juce::Label> (editor, "help")),
          slotA (find<juce::TextButton> (editor, "slotA")),
          slotB (find<juce::TextButton> (editor, "slotB")),
          copy (find<juce::TextButton> (editor, "copy")),
          reset (find<juce::TextButton> (editor, "reset")),
          presetBox (find<juce::ComboBox> (editor, "presetBox")),
          dynamicsVisual (find<DynamicsVisual> (editor, "dynamicsVisual")),
          historyView (find<CompressionHistoryView> (editor, "historyView")),
          meterVisual (find<MeterVisual> (editor, "meterVisual")),
          effectVisual (find<EffectVisual> (editor, "effectVisual"))
    {
        for (auto* parameter : editor.getAudioProcessor()->getParameters())
        {
            // Only parameters with an id can be matched to a widget; others are passed over.
            const auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
            if (withID == nullptr)
                continue;

            // A parameter without a slider adds nothing, so positions in knobs can differ from
            // parameter numbers: if the second of three has none, knobs[1] belongs to the third.
            if (auto* knob = find<juce::Slider> (editor, withID->paramID))
            {
                knobs.push_back (knob);
                // Stored even when null, which keeps captions and knobs in step and lets
                // isComplete notice the gap.
                captions.push_back (find<juce::Label> (editor, withID->paramID + ".caption"));
            }
        }
    }

    // Leaves out the family views, since they may rightly be null.
    bool isComplete() const
    {
        const juce::Component* const shell[] { title, subtitle, help, slotA, slotB, copy, reset, presetBox };
        return std::find (std::begin (shell), std::end (shell), nullptr) == std::end (shell)
            && std::find (captions.begin(), captions.end(), nullptr) == captions.end();
    }

    // None of these pointers own their widget; they must not be used once the editor is gone.
    juce::Label* title = nullptr;
    juce::Label* subtitle = nullptr;
    juce::Label* help = nullptr;
    juce::TextButton* slotA = nullptr;
    juce::TextButton* slotB = nullptr;
    juce::TextButton* copy = nullptr;
    juce::TextButton* reset = nullptr;
    juce::ComboBox* presetBox = nullptr;
    DynamicsVisual* dynamicsVisual = nullptr;
    CompressionHistoryView* historyView = nullptr;
    MeterVisual* meterVisual = nullptr;
    EffectVisual* effectVisual = nullptr;
    std::vector<juce::Label*> captions;
    std::vector<juce::Slider*> knobs;

private:
    template <typename Widget>
    static Widget* find (juce::Component& editor, const juce::String& id)
    {
        // Looks at direct children only, and gives null both for an unknown id and for a widget of
        // another type.
        return dynamic_cast<Widget*> (editor.findChildWithID (id));
    }
};
