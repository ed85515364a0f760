// Paint times of the dynamics views and the compressor editor, beside the reference paint.
#include "bench/editor/PaintBenchSupport.h"
#include "core/LirelProcessor.h"
#include "editor/CompressionHistoryView.h"
#include "editor/LirelEditor.h"
#include "editor/Theme.h"
#include "plugins/dynamics/DynamicsVisual.h"

#include <cmath>
#include <memory>

namespace
{
// A signal that changes with every record, so no two neighbouring points coincide.
void fillHistory (HistoryRing& ring, CompressionHistoryView& view)
{
    // Sequence numbers start at 1, so record s sits at index s - 1 and the last one fills the
    // ring's final place.
    for (std::uint32_t s = 1; s <= CompressionHistoryView::capacity; ++s)
    {
        const auto t = static_cast<float> (s);
        // The three values stay within 450 to 750, 440 to 680 and 10 to 230. All are below 1024,
        // so each fits ten bits and cannot spill into its neighbour when packed.
        const auto input = static_cast<std::uint64_t> (600.0f + 150.0f * std::sin (0.37f * t));
        const auto output = static_cast<std::uint64_t> (560.0f + 120.0f * std::sin (0.23f * t));
        const auto reduction = static_cast<std::uint64_t> (120.0f + 110.0f * std::sin (0.11f * t));
        // Input takes bits 0 to 9, output 10 to 19, reduction 20 to 29 and the sequence starts at
        // bit 32. For s = 1 the fields are 654, 587, 132 and 1.
        ring.records[s - 1].store (input | output << 10 | reduction << 20 | static_cast<std::uint64_t> (s) << 32);
        // Published after its record is stored, so a reader that sees s finds record s already
        // written.
        ring.publishedSequence.store (s);
    }

    view.consumeNewRecords();
}

void HistoryViewPaint (benchmark::State& state)
{
    const auto ring = std::make_unique<HistoryRing>();
    CompressionHistoryView view { *ring };
    view.setBounds (0, 0, static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    fillHistory (*ring, view);
    paintbench::timePaint (state, view);
}

void CurveViewPaint (benchmark::State& state)
{
    // The view is handed pointers to these atomics, so they must outlive it.
    std::atomic<float> threshold { -30.0f }, ratio { 4.0f }, knee { 6.0f }, reduction { 12.0f };
    DynamicsParameterSources sources;
    sources.threshold = &threshold;
    sources.ratio = &ratio;
    sources.knee = &knee;

    DynamicsVisual view { DynamicsMode::compressor, sources, &reduction, {}, themePalette::themeAccent };
    view.setBounds (0, 0, static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    paintbench::timePaint (state, view);
}

void CompressorEditorPaint (benchmark::State& state)
{
    LirelProcessor processor;
    LirelEditor editor { processor };
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    // The editor builds this view itself, so it is looked up by its ID. If the lookup or the cast
    // gives null, the fill is skipped and the editor is still timed.
    if (auto* history = dynamic_cast<CompressionHistoryView*> (editor.findChildWithID ("historyView")))
        fillHistory (processor.historyRing, *history);
    processor.readouts[0].store (12.0f);
    paintbench::timeWholePaint (state, editor);
}

} // namespace

// The reference uses the history view's sizes. The curve view covers about 60 percent of that area
// (334 of 558 points wide at equal height), which matters when their times are compared.
BENCHMARK (paintbench::ReferencePaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 558, 230, 843, 300); });
BENCHMARK (HistoryViewPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 558, 230, 843, 300); });
BENCHMARK (CurveViewPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 334, 230, 509, 300); });
BENCHMARK (CompressorEditorPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 940, 620, 1400, 900); });

int main (int argc, char** argv)
{
    return paintbench::runBenchmarks (argc, argv);
}
