/*
 * Checks the look shared by the editors: the palette values, the colours the theme overrides, the
 * geometry worked out for a knob and the pixels painted from it. The geometry tests read
 * knobGeometry's numbers directly, while drawKnob renders into an off-screen image whose single
 * pixels are compared with the expected colours. Both use the same start and end angle, so a
 * change to either angle moves the expected positions in both kinds of test.
 */
#include "editor/Theme.h"

#include <gtest/gtest.h>

namespace
{
// Radians, clockwise from twelve o'clock. 1.25 pi is 225 degrees, half past seven; 2.75 pi is 495
// degrees, one turn plus 135, half past four. The end stays the larger number so that the 270
// degrees of travel run over the top.
constexpr float startAngle = juce::MathConstants<float>::pi * 1.25f;
constexpr float endAngle = juce::MathConstants<float>::pi * 2.75f;

const juce::Colour trackColour { 0xff324856u };
const juce::Colour pointerColour { 0xffd5fff7u };

juce::Image drawKnob (float proportion, int size)
{
    visual::Theme theme;
    juce::Slider slider;
    // Cleared on creation, so a pixel that is still transparent afterwards was never painted.
    juce::Image image { juce::Image::ARGB, size, size, true };
    juce::Graphics g { image };
    theme.drawRotarySlider (g, 0, 0, size, size, proportion, startAngle, endAngle, slider);
    return image;
}
} // namespace

TEST (Theme, PaletteHoldsTheSuitesSixColours)
{
    EXPECT_EQ (themePalette::themeBackground.getARGB(), 0xff0b101bu);
    EXPECT_EQ (themePalette::themePanel.getARGB(), 0xff131e2cu);
    EXPECT_EQ (themePalette::themeOutline.getARGB(), 0xff263b4au);
    EXPECT_EQ (themePalette::themeAccent.getARGB(), 0xff47d4c0u);
    EXPECT_EQ (themePalette::themeMuted.getARGB(), 0xff8da4b0u);
    EXPECT_EQ (themePalette::themeText.getARGB(), 0xffe6f3f2u);
}

TEST (Theme, RecoloursTextBoxesLabelsAndButtonsAndKeepsTheDarkSchemeElsewhere)
{
    const visual::Theme theme;
    // A stock look and feel as reference: the last three checks fail if the theme starts to
    // override a colour it should inherit.
    const juce::LookAndFeel_V4 base;

    EXPECT_EQ (theme.findColour (juce::Slider::textBoxTextColourId), themePalette::themeText);
    EXPECT_EQ (theme.findColour (juce::Slider::textBoxBackgroundColourId).getARGB(), 0xff182938u);
    EXPECT_EQ (theme.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0xff304555u);
    EXPECT_EQ (theme.findColour (juce::Label::textColourId), themePalette::themeText);
    EXPECT_EQ (theme.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff203849u);
    EXPECT_EQ (theme.findColour (juce::TextButton::textColourOffId), themePalette::themeText);

    EXPECT_EQ (theme.findColour (juce::ComboBox::backgroundColourId), base.findColour (juce::ComboBox::backgroundColourId));
    EXPECT_EQ (theme.findColour (juce::TextButton::textColourOnId), base.findColour (juce::TextButton::textColourOnId));
    EXPECT_EQ (theme.findColour (juce::Slider::thumbColourId), base.findColour (juce::Slider::thumbColourId));
}

// The radius is 0.43 times the shorter side less 10: 0.43 * 20 = 8.6. The body is the diameter
// less 14, 17.2 - 14 = 3.2, and the pointer runs from 0.36 to 0.70 of the radius, 3.096 to 6.02.
TEST (Theme, AThirtyPixelKnobHasTheRadiusBodyAndPointerOfItsFormula)
{
    const auto geometry = visual::knobGeometry (10, 20, 30, 30, 0.5f, startAngle, endAngle);

    EXPECT_FLOAT_EQ (geometry.centre.x, 25.0f);
    EXPECT_FLOAT_EQ (geometry.centre.y, 35.0f);
    EXPECT_FLOAT_EQ (geometry.radius, 8.6f);
    EXPECT_NEAR (geometry.body.getWidth(), 3.2f, 1e-5f);
    EXPECT_NEAR (geometry.body.getCentreX(), 25.0f, 1e-5f);
    EXPECT_NEAR (geometry.body.getCentreY(), 35.0f, 1e-5f);
    EXPECT_NEAR (geometry.pointer.getStart().getDistanceFrom (geometry.centre), 3.096f, 1e-4f);
    EXPECT_NEAR (geometry.pointer.getEnd().getDistanceFrom (geometry.centre), 6.02f, 1e-4f);

    // Halfway through the travel the pointer stands at twelve o'clock.
    EXPECT_NEAR (geometry.pointer.getEnd().x, 25.0f, 1e-4f);
    EXPECT_LT (geometry.pointer.getEnd().y, geometry.centre.y);
}

TEST (Theme, KnobCentreUsesIntegerHalvesAndASmallKnobLosesOnlyItsBody)
{
    // 31 / 2 and 45 / 2 are cut to 15 and 22, where float halves would give 15.5 and 22.5. The
    // shorter side, 31, sets the radius.
    const auto odd = visual::knobGeometry (0, 0, 31, 45, 0.0f, startAngle, endAngle);
    EXPECT_FLOAT_EQ (odd.centre.x, 15.0f);
    EXPECT_FLOAT_EQ (odd.centre.y, 22.0f);
    EXPECT_FLOAT_EQ (odd.radius, 21.0f * 0.43f);

    // The diameter of 8.6 is less than the 14 taken off for the body, so the body's size stops at
    // zero instead of turning negative.
    const auto small = visual::knobGeometry (0, 0, 20, 20, 1.0f, startAngle, endAngle);
    EXPECT_FLOAT_EQ (small.radius, 4.3f);
    EXPECT_EQ (small.body.getWidth(), 0.0f);
    EXPECT_EQ (small.body.getHeight(), 0.0f);
    EXPECT_GT (small.pointer.getLength(), 0.0f);
}

TEST (Theme, KnobDrawsItsValueArcAndPointsFromHalfPastSevenToHalfPastFour)
{
    // 200 px: centre (100, 100), radius 81.7; the arc's top crosses pixel row 18.
    const auto atMinimum = drawKnob (0.0f, 200);
    const auto atMaximum = drawKnob (1.0f, 200);

    EXPECT_EQ (atMinimum.getPixelAt (100, 18), trackColour);
    EXPECT_EQ (atMaximum.getPixelAt (100, 18), themePalette::themeAccent);

    // Pixels halfway along the pointer: down-left at the minimum, down-right at the maximum.
    EXPECT_EQ (atMinimum.getPixelAt (69, 130), pointerColour);
    EXPECT_NE (atMinimum.getPixelAt (130, 130), pointerColour);
    EXPECT_EQ (atMaximum.getPixelAt (130, 130), pointerColour);
    EXPECT_NE (atMaximum.getPixelAt (69, 130), pointerColour);

    // The body's gradient spans the full radius, so its centre is halfway between the two ends.
    const auto centre = atMinimum.getPixelAt (100, 100);
    const auto expected = juce::Colour { 0xff344b5cu }.interpolatedWith (juce::Colour { 0xff192a39u }, 0.5f);
    EXPECT_EQ (centre.getAlpha(), 255);
    EXPECT_NEAR (centre.getRed(), expected.getRed(), 2);
    EXPECT_NEAR (centre.getGreen(), expected.getGreen(), 2);
    EXPECT_NEAR (centre.getBlue(), expected.getBlue(), 2);

    // Outside the track nothing is drawn.
    EXPECT_TRUE (atMaximum.getPixelAt (100, 5).isTransparent());
}
