// Paint times of the EQ's dynamic-band panel and of the whole EQ editor, in use: a preset with a
// dynamic band on, a live reduction on the meter and, in the editor, both spectra.
#include "bench/editor/PaintBenchSupport.h"
#include "core/LirelProcessor.h"
#include "core/Preset.h"
#include "core/PresetApplication.h"
#include "editor/LirelEditor.h"
#include "editor/Theme.h"
#include "plugins/eq/DynamicEQControls.h"

namespace
{
// Looks the preset up by its exact name. If none matches, the processor silently keeps its current
// settings, and only the reduction below is set.
void inUse (LirelProcessor& processor)
{
    for (const auto& preset : getPresets (PluginKind::eq))
        if (preset.name == "Vocal - Gentle Harshness")
            applyPreset (processor.valueTreeState, preset);

    // Index 2 is also the band the panel benchmark selects, so the reduction belongs to the band
    // on show.
    processor.dynamicReductions[2].store (2.4f);
}

void DynamicEQPanelPaint (benchmark::State& state)
{
    LirelProcessor processor;
    inUse (processor);
    // Declared before the panel so that it outlives it.
    visual::Theme theme;
    DynamicEQControls panel { processor.valueTreeState, processor.dynamicReductions };
    panel.setLookAndFeel (&theme);
    panel.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    panel.selectBand (2);
    paintbench::timeWholePaint (state, panel);

    // Detaches the theme while it still exists, before the locals are destroyed in reverse order.
    panel.setLookAndFeel (nullptr);
}

// Noise through the processor, the display's analyser ticked after each block: both spectra drawn.
void feedSpectra (LirelProcessor& processor, LirelEditor& editor)
{
    constexpr int blockSize = 2000;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);

    // The lookup covers direct children only, and the cast reaches the timer side of the
    // component. If there is no such child or it is not a timer, the result is null: the audio
    // still runs, but no tick is made.
    auto* display = dynamic_cast<juce::Timer*> (editor.findChildWithID ("eqDisplay"));
    juce::AudioBuffer<float> block { 2, blockSize };
    juce::MidiBuffer midi;
    juce::Random random { 5 };

    for (int tick = 0; tick < 4; ++tick)
    {
        // Refilled on every pass, since processBlock leaves its output in the same buffer.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, random.nextFloat() - 0.5f);

        processor.processBlock (block, midi);
        // One tick per 2000-frame block keeps the analyser in step with the audio, 8000 frames in
        // all.
        if (display != nullptr)
            display->timerCallback();
    }
}

void EQEditorPaint (benchmark::State& state)
{
    LirelProcessor processor;
    inUse (processor);
    // Built after the processor it refers to, and so destroyed before it.
    LirelEditor editor { processor };
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    feedSpectra (processor, editor);
    // Stored again because the blocks just processed may have replaced the value from inUse.
    processor.dynamicReductions[2].store (2.4f);
    paintbench::timeWholePaint (state, editor);
}
} // namespace

BENCHMARK (paintbench::ReferencePaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 1080, 239, 1460, 260); });
// Only the width grows between the two sizes; the panel stays 145 high.
BENCHMARK (DynamicEQPanelPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 1080, 145, 1460, 145); });
BENCHMARK (EQEditorPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 1120, 760, 1500, 1100); });

int main (int argc, char** argv)
{
    return paintbench::runBenchmarks (argc, argv);
}
