#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// Where each part of the readout view goes at a size. Rows take their height in order from what the
// ones above left, so at small sizes the lowest rows (gap, then bars) are the first to shrink to 0.
struct MeterColumnLayout
{
    juce::Rectangle<int> caption; // drawn as fitted text, so kept in whole pixels
    juce::Rectangle<float> value, unit, track;
};

struct MeterViewLayout
{
    static constexpr std::size_t columnCount = 4;

    juce::Rectangle<float> panel, content, title, subtitle;
    std::array<MeterColumnLayout, columnCount> columns;
};

MeterViewLayout layoutMeterView (juce::Rectangle<float> bounds) noexcept;

// "--" for no value (below -99 dB, non-finite included), else the value with one decimal.
juce::String meterValueText (float value);

// The filled part of a column's track: -60 dB leaves it empty, 0 dB and above fill it.
juce::Rectangle<float> meterBar (juce::Rectangle<float> track, float value) noexcept;

// The sample-peak column turns orange above -1 dBFS; everything else is the accent colour.
juce::Colour meterBarColour (std::size_t column, float value) noexcept;

// The meter's four published values as numbers and bars, read afresh at every paint; the view owns
// nothing and keeps nothing between paints. The readouts come in momentary, short-term, integrated,
// sample-peak order and outlive the view.
class MeterVisual : public juce::Component
{
public:
    using Readouts = std::array<const std::atomic<float>*, MeterViewLayout::columnCount>;

    explicit MeterVisual (const Readouts& readouts);

    void paint (juce::Graphics& g) override;

private:
    Readouts readoutValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterVisual)
};
