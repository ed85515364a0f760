/*
 * Renders the editor off screen and checks single pixels of its header and background, then saves
 * a picture and loads it back. The expected colours and rows are fixed numbers, so a change to the
 * header's height or gradient needs new ones here.
 */
#include "editor/EditorSnapshots.h"
#include "editor/LirelEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
const juce::Colour headerTopColour { 0xff183447u };
const juce::Colour headerRuleColour { 0xff2a414cu };

// Compares each colour channel on its own and ignores alpha. The channels are promoted to int
// before subtracting, so a negative difference does not wrap.
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* where)
{
    EXPECT_LE (std::abs (actual.getRed() - expected.getRed()), tolerance) << where;
    EXPECT_LE (std::abs (actual.getGreen() - expected.getGreen()), tolerance) << where;
    EXPECT_LE (std::abs (actual.getBlue() - expected.getBlue()), tolerance) << where;
}
} // namespace

TEST (EditorSnapshot, PaintsTheHeaderGradientItsRuleAndTheBackgroundAndSavesAPicture)
{
    LirelProcessor processor;
    LirelEditor editor { processor };
    // A scale of 1 makes one image pixel match one editor unit, so the coordinates below can be
    // used directly.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto height = editor.getHeight();

    ASSERT_EQ (image.getWidth(), editor.getWidth());
    ASSERT_EQ (image.getHeight(), height);

    // The left margin holds no widget, so it shows the paint alone.
    expectNear (image.getPixelAt (5, 0), headerTopColour, 2, "header top");
    // The rule is the single row 77, checked at the margin and in the middle; row 78 is already
    // background.
    EXPECT_EQ (image.getPixelAt (5, 77), headerRuleColour);
    EXPECT_EQ (image.getPixelAt (editor.getWidth() / 2, 77), headerRuleColour);
    EXPECT_EQ (image.getPixelAt (5, 78), themePalette::themeBackground);
    EXPECT_EQ (image.getPixelAt (5, height - 5), themePalette::themeBackground);

    // Above the rule the gradient has almost reached the background colour (76.5 of its 85 px).
    const auto nearRule = image.getPixelAt (5, 76);
    // Row 76 has its centre at 76.5, so the colour is 90 percent of the way to the background.
    expectNear (nearRule, headerTopColour.interpolatedWith (themePalette::themeBackground, 76.5f / 85.0f), 2, "near rule");

    const auto file = saveEditorSnapshot (editor, processor.getName(), "shell");
    // A failed write returns an empty File, which stops the test here.
    ASSERT_TRUE (file.existsAsFile());

    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (reloaded.getWidth(), image.getWidth());
    EXPECT_EQ (reloaded.getHeight(), image.getHeight());
}
