// Paint times of the effect view in the module's own mode and of the whole effects editor, beside
// the reference paint; compiled once per effects module (corvane_effects_editor_bench_<module>).
#include "bench/editor/PaintBenchSupport.h"
#include "core/BuildKind.h"
#include "core/LirelProcessor.h"
#include "editor/LirelEditor.h"
#include "plugins/effects/EffectVisual.h"

#include <utility>
#include <vector>

namespace
{
// Settings that give each drawing its most: all eight echoes, a driven curve, the dots and the marker.
std::vector<std::pair<const char*, float>> busySettings()
{
    if (buildKind == PluginKind::reverb)
        return { { "mix", 100.0f }, { "predelay", 60.0f } };
    if (buildKind == PluginKind::delay)
        return { { "feedback", 95.0f }, { "mix", 100.0f }, { "rtime", 150.0f } };
    if (buildKind == PluginKind::saturation)
        return { { "drive", 12.0f }, { "mix", 70.0f } };
    return { { "width", 160.0f }, { "doubler", 50.0f }, { "mono", 120.0f } };
}

void setBusy (LirelProcessor& processor)
{
    for (const auto& [id, value] : busySettings())
        if (auto* parameter = processor.valueTreeState.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void EffectViewPaint (benchmark::State& state)
{
    LirelProcessor processor;
    setBusy (processor);
    EffectVisual view { processor.valueTreeState, static_cast<EffectMode> (static_cast<int> (buildKind)) };
    view.setBounds (0, 0, static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    paintbench::timePaint (state, view);
}

void EffectsEditorPaint (benchmark::State& state)
{
    LirelProcessor processor;
    setBusy (processor);
    LirelEditor editor { processor };
    editor.setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    paintbench::timeWholePaint (state, editor);
}
} // namespace

BENCHMARK (paintbench::ReferencePaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 900, 230, 1360, 300); });
BENCHMARK (EffectViewPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 900, 230, 1360, 300); });
BENCHMARK (EffectsEditorPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 940, 620, 1400, 900); });

int main (int argc, char** argv)
{
    return paintbench::runBenchmarks (argc, argv);
}
