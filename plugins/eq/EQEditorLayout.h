#pragma once

#include "editor/ShellLayout.h"

#include <array>
#include <vector>

// The EQ editor's areas for a window size: the shell's header, the display, the dynamic-band panel,
// eight knobs to a row, and a bottom row with the help line and the band-solo buttons.
struct EQEditorLayout
{
    static constexpr std::size_t soloCount = 6;

    HeaderLayout header;
    juce::Rectangle<int> display, dynamicControls;
    std::vector<KnobCell> knobs;
    juce::Rectangle<int> help, bandSoloLabel;
    std::array<juce::Rectangle<int>, soloCount> soloButtons;
};

EQEditorLayout layoutEQEditor (int width, int height, int knobCount);
