#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The suite's six colours; the editor and every view draw with these.
namespace themePalette
{
inline const juce::Colour themeBackground { 0xff0b101bu };
inline const juce::Colour themePanel { 0xff131e2cu };
inline const juce::Colour themeOutline { 0xff263b4au };
inline const juce::Colour themeAccent { 0xff47d4c0u };
inline const juce::Colour themeMuted { 0xff8da4b0u };
inline const juce::Colour themeText { 0xffe6f3f2u };
} // namespace themePalette

namespace visual
{
// Where the parts of one knob go, for a drawing area and a slider position.
struct KnobGeometry
{
    juce::Point<float> centre;
    float radius = 0.0f;
    float valueAngle = 0.0f;
    juce::Rectangle<float> body;
    juce::Line<float> pointer;
};

KnobGeometry knobGeometry (int x, int y, int width, int height,
                           float proportion, float startAngle, float endAngle) noexcept;

// The editor's look-and-feel: recoloured text boxes, labels and buttons, and the suite's knob.
class Theme : public juce::LookAndFeel_V4
{
public:
    Theme();
    ~Theme() override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Theme)
};
} // namespace visual
