/*
 * Gives the EQ display tests a prepared processor with a display attached, along with helpers to
 * write raw parameter values, push audio through, paint the display into an image and build mouse
 * events. The processor is prepared before the display is made, and the display reads parameters,
 * sample rate, spectrum and reductions straight from it. A test may drop the display and make
 * another while the processor lives on.
 */
#pragma once

#include "core/LirelProcessor.h"
#include "plugins/eq/LirelEQDisplay.h"
#include "support/ProcessorParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// A real EQ processor and a display over it, at the default editor's display size.
struct EQDisplayFixture
{
    static constexpr int blockSize = 512;

    explicit EQDisplayFixture (double rate = 48000.0, int width = 1080, int height = 239)
    {
        prepareProcessor (*processor, rate, blockSize);
        display = makeDisplay();
        display->setSize (width, height);
    }

    // The display keeps references and a raw pointer to the processor, so it must not outlive this
    // fixture. It comes back without a size, which the caller has to set.
    std::unique_ptr<LirelEQDisplay> makeDisplay() const
    {
        auto* source = processor.get();
        return std::make_unique<LirelEQDisplay> (source->valueTreeState, [source] { return source->getSampleRate(); },
                                                 source->spectrumTap, source->dynamicReductions);
    }

    // A raw value written as a host would leave it, bypassing the parameter's range.
    void setRaw (const char* id, float value) const
    {
        processor->valueTreeState.getRawParameterValue (id)->store (value);
    }

    float raw (const char* id) const { return processor->valueTreeState.getRawParameterValue (id)->load(); }

    // Processes whole blocks and drops the rest: 1300 samples give two blocks, and the last 276 go
    // unused. The processed output is discarded.
    void process (const juce::AudioBuffer<float>& input) const
    {
        juce::AudioBuffer<float> block { 2, blockSize };
        juce::MidiBuffer midi;
        for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize)
        {
            // The modulo feeds a mono input to both channels; the input needs at least one
            // channel.
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, input, channel % input.getNumChannels(), start, blockSize);
            processor->processBlock (block, midi);
        }
    }

    // Declared before the display so that it is destroyed after it.
    std::unique_ptr<LirelProcessor> processor = std::make_unique<LirelProcessor>();
    std::unique_ptr<LirelEQDisplay> display;
};

// The display painted over a background, as a host's window would show it.
inline juce::Image paintedOver (juce::Component& component, juce::Colour background)
{
    juce::Image image { juce::Image::ARGB, component.getWidth(), component.getHeight(), true };
    juce::Graphics g { image };
    g.fillAll (background);
    component.paintEntireComponent (g, true);
    return image;
}

// A left-button event whose press position equals its current position, so it carries no drag
// distance, and it is marked as not dragged.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, clicks, false };
}
