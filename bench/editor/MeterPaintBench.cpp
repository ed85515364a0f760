// Paint times of the meter's readout view and of the whole meter editor, beside the reference paint,
// with every readout showing a value and the peak bar orange.
#include "bench/editor/PaintBenchSupport.h"

#include "core/LirelProcessor.h"
#include "editor/LirelEditor.h"
#include "plugins/meter/MeterVisual.h"

#include <array>
#include <atomic>

namespace
{
// Runs before the first paint in both benchmarks, so each timed paint finds all four slots filled.
void storeReadouts (std::array<std::atomic<float>, 4>& readouts)
{
    readouts[0].store (-14.2f);
    readouts[1].store (-15.8f);
    readouts[2].store (-16.4f);
    readouts[3].store (-0.4f);
}

void MeterViewPaint (benchmark::State& state)
{
    // The view gets the addresses of these atomics, so they are declared first and outlive it.
    std::array<std::atomic<float>, 4> readouts;
    storeReadouts (readouts);
    MeterVisual view { { &readouts[0], &readouts[1], &readouts[2], &readouts[3] } };
    view.setBounds (0, 0, static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    paintbench::timePaint (state, view);
}

void MeterEditorPaint (benchmark::State& state)
{
    LirelProcessor processor;
    // No audio block runs in this benchmark, so the values stored here stay in place while the
    // editor paints.
    storeReadouts (processor.readouts);
    LirelEditor editor { processor };
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    paintbench::timeWholePaint (state, editor);
}
} // namespace

// The reference shares the view's two sizes, so their times compare directly; the editor benchmark
// is 40 points wider and 141 taller at both sizes (840 - 800, 360 - 219).
BENCHMARK (paintbench::ReferencePaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 800, 219, 1160, 559); });
BENCHMARK (MeterViewPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 800, 219, 1160, 559); });
BENCHMARK (MeterEditorPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 840, 360, 1200, 700); });

int main (int argc, char** argv)
{
    return paintbench::runBenchmarks (argc, argv);
}
