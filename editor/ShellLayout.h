#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The header every editor shares: subtitle above, title and the compare and preset controls below it.
struct HeaderLayout
{
    int height = 0;
    juce::Rectangle<int> subtitle, title, slotA, slotB, copy, presetBox;
};

struct KnobCell
{
    juce::Rectangle<int> caption, knob;
};

// The editor's areas for a window size: header, a visual row, a five-column knob grid and the bottom row.
struct ShellLayout
{
    HeaderLayout header;
    juce::Rectangle<int> middle;
    juce::Rectangle<int> visualRow;
    juce::Rectangle<int> historyView;
    juce::Rectangle<int> familyVisual;
    std::vector<KnobCell> knobs;
    juce::Rectangle<int> help, reset;
};

HeaderLayout layoutHeader (int width, int height);

// Knobs in rows of `columns` cells across the content width from `top`, each caption over its knob,
// the knob centred below it.
std::vector<KnobCell> layoutKnobGrid (int top, int width, int height, int knobCount, int columns);

// With a history view the visual row is split: the history on the left, the family's view on the right.
ShellLayout layoutShell (int width, int height, int knobCount, bool withHistoryView);
