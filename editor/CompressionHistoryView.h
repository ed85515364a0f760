#pragma once

#include "plugins/dynamics/compressor/HistoryRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

struct HistoryPoint
{
    float inputPeakDb = -96.0f;
    float outputPeakDb = -96.0f;
    float gainReductionDb = 0.0f;
};

// A record's levels: peaks in 0.125 dB steps from -96 dBFS, the reduction in 0.1 dB steps.
HistoryPoint decodeHistoryRecord (std::uint64_t record) noexcept;

// The view's areas for its bounds. The plot leaves 30 px for the level scale on the left, 32 px for
// the reduction scale on the right and 20 px below for the time labels.
struct HistoryViewLayout
{
    juce::Rectangle<float> panel, title, legend, plot;
    bool drawsPlot = false;
};

HistoryViewLayout historyViewLayout (juce::Rectangle<float> bounds) noexcept;

// Where a point of the given age (0 = newest) and levels lands in the plot.
float historyPointX (juce::Rectangle<float> plot, int age) noexcept;
float historyLevelY (juce::Rectangle<float> plot, float peakDb) noexcept;
float historyReductionY (juce::Rectangle<float> plot, float reductionDb) noexcept;

// The last eight seconds of the compressor's input peak, output peak and gain reduction, read from
// its HistoryRing. Registering with the ring switches capture on; the audio side writes records,
// this view drains them 30 times a second on the message thread. No lock: each record carries its
// sequence number, so one the writer overwrote while the view lagged is recognised and dropped.
class CompressionHistoryView : public juce::Component, public juce::Timer
{
public:
    static constexpr int capacity = 480;

    explicit CompressionHistoryView (HistoryRing& historyRing);
    ~CompressionHistoryView() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Reads every record published since the last call; true when any was consumed.
    bool consumeNewRecords() noexcept;

    int pointCount() const noexcept { return static_cast<int> (count); }

    // Point k of the history, oldest first.
    HistoryPoint point (int k) const noexcept;

private:
    void clearHistory() noexcept;
    void append (const HistoryPoint& newest) noexcept;
    void drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const;
    void drawLines (juce::Graphics& g, juce::Rectangle<float> plot) const;
    static void drawLegendEntry (juce::Graphics& g, juce::Rectangle<float>& row, juce::Colour colour,
                                 const juce::String& text);

    HistoryRing* ring;
    std::uint32_t readSequence = 0;
    std::array<HistoryPoint, capacity> points {};
    std::uint64_t head = 0;
    std::uint64_t count = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompressionHistoryView)
};
