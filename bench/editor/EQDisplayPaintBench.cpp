// Paint time of the EQ display at its default and largest sizes, with both traces and every handle
// drawn, and the analyser's tick with fresh frames in both rings.
#include "bench/editor/PaintBenchSupport.h"
#include "core/LirelProcessor.h"
#include "plugins/eq/LirelEQDisplay.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int blockSize = 2000; // one tick of audio at 48 kHz

// Uniform noise from -0.5 up to 0.5. The generator comes in by reference, so successive blocks
// continue one sequence instead of repeating.
juce::AudioBuffer<float> noiseBlock (juce::Random& random)
{
    juce::AudioBuffer<float> block { 2, blockSize };
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (channel, i, random.nextFloat() - 0.5f);
    return block;
}

// A processor and a display wired together without an editor or a running timer: feed pushes audio
// in, and the caller then ticks the display by hand. The display's callback captures this, so the
// object must stay where it was built.
struct EQWithDisplay
{
    EQWithDisplay (int width, int height)
    {
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
        // Gains are given in the parameters' own units and converted, because
        // setValueNotifyingHost expects 0 to 1. Each id must name an existing parameter, as the
        // pointer is used directly.
        for (const auto& [id, value] : { std::pair { "lsg", 4.0f }, std::pair { "b1g", -6.0f }, std::pair { "b2g", 5.0f },
                                         std::pair { "b3g", -3.0f }, std::pair { "hsg", 3.0f } })
        {
            auto* parameter = processor->valueTreeState.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        display = std::make_unique<LirelEQDisplay> (processor->valueTreeState, [this] { return processor->getSampleRate(); },
                                                    processor->spectrumTap, processor->dynamicReductions);
        display->setSize (width, height);
    }

    void feed()
    {
        // A new block each time, because processBlock overwrites it with its output.
        auto block = noiseBlock (random);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    // Declared before the display, so it is built first and destroyed last; the display is handed
    // parts of it.
    std::unique_ptr<LirelProcessor> processor = std::make_unique<LirelProcessor>();
    std::unique_ptr<LirelEQDisplay> display;
    // The fixed seed gives every run the same noise.
    juce::Random random { 5 };
};

void EQDisplayPaint (benchmark::State& state)
{
    EQWithDisplay eq { static_cast<int> (state.range (0)), static_cast<int> (state.range (1)) };
    // Four ticks bring in 8000 frames, a sixth of a second, before any paint is timed.
    for (int tick = 0; tick < 4; ++tick)
    {
        eq.feed();
        eq.display->timerCallback();
    }
    paintbench::timePaint (state, *eq.display);
}

void SpectrumTick (benchmark::State& state)
{
    EQWithDisplay eq { 1080, 239 };

    for (auto _ : state)
    {
        // Making and processing the noise stays off the clock, so only the tick is measured, each
        // time with 2000 new frames.
        state.PauseTiming();
        eq.feed();
        state.ResumeTiming();
        eq.display->timerCallback();
    }
}
} // namespace

// The reference is painted at the display's two sizes, so both are measured over the same area.
BENCHMARK (paintbench::ReferencePaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 1080, 239, 1460, 260); });
BENCHMARK (EQDisplayPaint)->Apply ([] (auto* b) { paintbench::atDefaultAndMaximumSize (b, 1080, 239, 1460, 260); });
BENCHMARK (SpectrumTick)->Unit (benchmark::kMicrosecond)->Repetitions (5)->ReportAggregatesOnly (true);

int main (int argc, char** argv)
{
    return paintbench::runBenchmarks (argc, argv);
}
