/*
 * Draws the rotary knobs and sets default widget colours. knobGeometry works out the positions
 * from the drawing area and the slider's proportion without needing a Graphics, and
 * drawRotarySlider paints from its result, back to front: track, value arc, body, rim, pointer.
 * The colours set in the constructor are defaults for components that use this look-and-feel, and
 * ids not set there keep their LookAndFeel_V4 values.
 */
#include "editor/Theme.h"

#include <algorithm>
#include <cmath>

namespace visual
{
namespace
{
const juce::Colour trackColour { 0xff324856u };
const juce::Colour bodyTopColour { 0xff344b5cu };
const juce::Colour bodyBottomColour { 0xff192a39u };
const juce::Colour rimColour { 0xff466171u };
const juce::Colour pointerColour { 0xffd5fff7u };

constexpr float arcThickness = 4.0f;
constexpr float bodyInset = 7.0f;
constexpr float pointerThickness = 2.3f;

juce::Path centredArc (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
{
    juce::Path arc;
    // The final true starts a new sub-path, so no line joins an earlier position to the start of
    // the arc.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    return arc;
}
} // namespace

KnobGeometry knobGeometry (int x, int y, int width, int height,
                           float proportion, float startAngle, float endAngle) noexcept
{
    KnobGeometry geometry;
    // The halves are integer divisions, so an odd size puts the centre on a whole pixel: a width
    // of 101 gives x + 50.
    geometry.centre = { static_cast<float> (x + width / 2), static_cast<float> (y + height / 2) };
    // The arc's stroke reaches 2 px beyond this radius, so the radius must stay well inside half
    // the area. An 80 px area gives 70 * 0.43 = 30.1.
    geometry.radius = static_cast<float> (std::min (width, height) - 10) * 0.43f;
    geometry.valueAngle = startAngle + proportion * (endAngle - startAngle);

    const auto r = geometry.radius;
    const auto cx = geometry.centre.x;
    const auto cy = geometry.centre.y;
    // The 14 is twice bodyInset; changing one without the other moves the body off the knob's
    // centre. A radius of 7 or less gives a diameter of 0.
    const auto diameter = std::max (2.0f * r - 14.0f, 0.0f);
    geometry.body = { cx - r + bodyInset, cy - r + bodyInset, diameter, diameter };

    // JUCE measures these angles clockwise from twelve o'clock, hence sine for x and minus cosine
    // for y: angle 0 points straight up.
    const auto sine = std::sin (geometry.valueAngle);
    const auto cosine = std::cos (geometry.valueAngle);
    geometry.pointer = { cx + sine * 0.36f * r, cy - cosine * 0.36f * r,
                         cx + sine * 0.7f * r, cy - cosine * 0.7f * r };
    return geometry;
}

Theme::Theme()
{
    setColour (juce::Slider::textBoxTextColourId, themePalette::themeText);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour { 0xff182938u });
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour { 0xff304555u });
    setColour (juce::Label::textColourId, themePalette::themeText);
    setColour (juce::TextButton::buttonColourId, juce::Colour { 0xff203849u });
    setColour (juce::TextButton::textColourOffId, themePalette::themeText);
}

Theme::~Theme() = default;

void Theme::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                              float rotaryStartAngle, float rotaryEndAngle, juce::Slider&)
{
    const auto geometry = knobGeometry (x, y, width, height, sliderPosProportional, rotaryStartAngle, rotaryEndAngle);
    const auto centre = geometry.centre;
    const auto r = geometry.radius;
    const juce::PathStrokeType arcStroke { arcThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    g.setColour (trackColour);
    g.strokePath (centredArc (centre, r, rotaryStartAngle, rotaryEndAngle), arcStroke);

    g.setColour (themePalette::themeAccent);
    g.strokePath (centredArc (centre, r, rotaryStartAngle, geometry.valueAngle), arcStroke);

    // The gradient spans the full radius, so the smaller body shows only its middle part.
    g.setGradientFill (juce::ColourGradient { bodyTopColour, centre.x, centre.y - r,
                                              bodyBottomColour, centre.x, centre.y + r, false });
    g.fillEllipse (geometry.body);

    g.setColour (rimColour);
    g.drawEllipse (geometry.body, 1.0f);

    g.setColour (pointerColour);
    g.drawLine (geometry.pointer, pointerThickness);
}
} // namespace visual
