/*
 * Checks the level meter at three depths: the functions that turn a readout into text, bar and
 * colour, the layout worked out from a view's size, and the pixels the component paints. The
 * painting tests go through MeterFixture: a test stores readouts, paints into an off-screen image
 * and samples pixels. They ask layoutMeterView and meterBar where to sample, so the absolute
 * positions rest on the layout tests at the end. An image and the layout it is probed with must
 * therefore use the same view size.
 */
#include "editor/Theme.h"
#include "editor/ThemeFont.h"
#include "plugins/meter/MeterVisual.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace
{
using FloatRect = juce::Rectangle<float>;

const juce::Colour trackColour { 0xff263b49u };
// Expected for column 3 above -1 dB; the other columns keep the accent colour at the same level.
const juce::Colour hotPeakColour { 0xffffa35bu };

// NaN compares false with every number, so a lone "below the minimum" check would let it through
// as a value.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Four published values and a view reading them, as the editor holds them.
struct MeterFixture
{
    // Atomics can be neither copied nor moved, so the array is built first and the values are
    // stored one by one.
    explicit MeterFixture (std::array<float, 4> values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            readouts[i].store (values[i]);
    }

    // Paints at once, without a window or message loop. The image starts fully transparent, so a
    // pixel the view leaves out does not pass for a painted colour.
    juce::Image paint (int width, int height)
    {
        view.setSize (width, height);
        juce::Image image { juce::Image::ARGB, width, height, true };
        juce::Graphics g { image };
        view.paintEntireComponent (g, true);
        return image;
    }

    // Declared before the view because members are built in order and destroyed in reverse: the
    // addresses handed to the view stay valid for its whole life.
    std::array<std::atomic<float>, 4> readouts;
    MeterVisual view { { &readouts[0], &readouts[1], &readouts[2], &readouts[3] } };
};

// Compares within 2 steps per channel to allow for blending and rounding while painting. Alpha is
// ignored.
bool isNear (juce::Colour actual, juce::Colour expected)
{
    constexpr int tolerance = 2;
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

// Gives the colour as hex text for failure messages, alpha included although isNear does not
// compare it.
std::string describe (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}
} // namespace

TEST (MeterVisual, ShowsEachReadoutAsTextAndABarOfItsPlaceOnTheSixtyDecibelScale)
{
    struct Case
    {
        std::size_t column;
        float readout;
        const char* text;
        // Expected share of the track, (readout + 60) / 60 held between 0 and 1: -23.44 gives
        // 36.56 / 60, and 4.0 gives 1.
        float fraction;
        juce::Colour colour;
    };

    const auto accent = themePalette::themeAccent;
    // Text and bar have different lower ends: -75 still prints as a number though its bar has been
    // empty since -60, and below -99 the text turns to "--". Infinity must read as no value with
    // an empty bar, not as a full one. The hot colour needs both column 3 and a readout above -1,
    // so -1.0 there and -0.5 in column 0 stay in the accent.
    const Case cases[] {
        { 0, -200.0f, "--", 0.0f, accent },
        { 1, notANumber, "--", 0.0f, accent },
        { 2, infinity, "--", 0.0f, accent },
        { 3, infinity, "--", 0.0f, accent },
        { 2, -infinity, "--", 0.0f, accent },
        { 0, -99.01f, "--", 0.0f, accent },
        { 0, -99.0f, "-99.0", 0.0f, accent },
        { 0, -75.0f, "-75.0", 0.0f, accent },
        { 0, -60.0f, "-60.0", 0.0f, accent },
        { 0, -30.0f, "-30.0", 0.5f, accent },
        { 1, -23.44f, "-23.4", 36.56f / 60.0f, accent },
        { 2, 0.0f, "0.0", 1.0f, accent },
        { 1, 4.0f, "4.0", 1.0f, accent },
        { 3, -0.5f, "-0.5", 59.5f / 60.0f, hotPeakColour },
        { 3, 2.0f, "2.0", 1.0f, hotPeakColour },
        { 3, -1.0f, "-1.0", 59.0f / 60.0f, accent },
        { 0, -0.5f, "-0.5", 59.5f / 60.0f, accent },
    };

    // The track of column 0 in an 800 x 219 view: x is 22 + 8 + 4, y is 22 + 60 + 20 + 35 + 20 +
    // 8.
    const FloatRect track { 34.0f, 165.0f, 165.0f, 10.0f };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("column " + std::to_string (c.column) + ", readout " + std::to_string (c.readout));
        EXPECT_EQ (meterValueText (c.readout), c.text);

        const auto bar = meterBar (track, c.readout);
        // A bar grows from the left end of its track; its width alone depends on the readout.
        EXPECT_EQ (bar.getPosition(), track.getPosition());
        EXPECT_EQ (bar.getHeight(), track.getHeight());
        EXPECT_NEAR (bar.getWidth(), 165.0f * c.fraction, 1e-3f);
        EXPECT_EQ (meterBarColour (c.column, c.readout), c.colour);
    }
}

TEST (MeterVisual, PaintsEachBarToWhereItsReadoutEndsAndTheTrackBeyond)
{
    // Momentary half full, short-term full, integrated empty, a hot sample peak 99.17 % long.
    MeterFixture meter { { -30.0f, 0.0f, -60.0f, -0.5f } };
    const auto image = meter.paint (800, 219);
    const auto layout = layoutMeterView ({ 800.0f, 219.0f });
    // The tracks of all four columns lie at the same height, so one y serves every probe.
    const auto y = static_cast<int> (layout.columns[0].track.getCentreY());

    struct Probe
    {
        std::size_t column;
        // Colour expected near the left end of the track; for the empty column that is the track
        // itself.
        juce::Colour inside;
    };

    const Probe probes[] {
        { 0, themePalette::themeAccent },
        { 1, themePalette::themeAccent },
        { 2, trackColour },
        { 3, hotPeakColour },
    };

    for (const auto& probe : probes)
    {
        SCOPED_TRACE ("column " + std::to_string (probe.column));
        const auto& track = layout.columns[probe.column].track;
        // In column 0 the bar is 82.5 px long and ends at 116.5, so the probes below fall on x 114
        // and 118.
        const auto bar = meterBar (track, meter.readouts[probe.column].load());

        // Just inside the bar's end and just past it, clear of the edge's smoothing.
        const auto lastInside = static_cast<int> (std::floor (bar.getRight())) - 2;
        const auto firstPast = static_cast<int> (std::ceil (bar.getRight())) + 1;

        // An empty bar has no inside: its probe would land 2 px left of the track.
        if (bar.getWidth() > 2.0f)
        {
            EXPECT_PRED2 (isNear, image.getPixelAt (lastInside, y), probe.inside) << describe (image.getPixelAt (lastInside, y));
        }
        // Column 0 alone gets here. The full bar ends with its track, and the 163.6 px peak bar
        // leaves less than 2 px of track to probe.
        if (bar.getWidth() > 2.0f && firstPast < static_cast<int> (track.getRight()) - 2)
        {
            EXPECT_PRED2 (isNear, image.getPixelAt (firstPast, y), trackColour) << describe (image.getPixelAt (firstPast, y));
        }

        EXPECT_PRED2 (isNear, image.getPixelAt (static_cast<int> (track.getX()) + 6, y),
                      bar.getWidth() > 6.0f ? probe.inside : trackColour);
    }

    // A peak of exactly -1 dBFS stays in the accent colour.
    meter.readouts[3].store (-1.0f);
    // Painting the same view again shows that it reads the atomics at paint time. The bar is now
    // 162.25 px long, so the track's centre lies well inside it.
    const auto atLimit = meter.paint (800, 219);
    const auto& peakTrack = layout.columns[3].track;
    EXPECT_PRED2 (isNear, atLimit.getPixelAt (static_cast<int> (peakTrack.getCentreX()), y), themePalette::themeAccent);
}

TEST (MeterVisual, AFreshMeterShowsNoValueInEveryColumnAndEmptyBars)
{
    constexpr float noValue = -200.0f;
    MeterFixture meter { { noValue, noValue, noValue, noValue } };
    const auto image = meter.paint (800, 219);
    const auto layout = layoutMeterView ({ 800.0f, 219.0f });

    for (std::size_t i = 0; i < layout.columns.size(); ++i)
    {
        SCOPED_TRACE ("column " + std::to_string (i));
        const auto& column = layout.columns[i];

        // "--" drawn alone in the same font and box on the panel colour.
        juce::Image reference { juce::Image::ARGB, 800, 219, true };
        {
            // The inner block ends this Graphics before the pixels are compared. Font, colour, box
            // and justification must match the view's own, as the comparison allows no tolerance.
            juce::Graphics g { reference };
            g.fillAll (themePalette::themePanel);
            g.setColour (themePalette::themeText);
            g.setFont (visual::themeFont (26.0f, true));
            g.drawText ("--", column.value, juce::Justification::centred, true);
        }

        // Widened to whole pixels so that partly covered edge pixels are compared too.
        const auto box = column.value.getSmallestIntegerContainer();
        int differing = 0;
        int textPixels = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                // Differences are counted rather than asserted one by one, so a mismatch gives one
                // failure instead of thousands.
                differing += image.getPixelAt (x, y) != reference.getPixelAt (x, y) ? 1 : 0;
                textPixels += reference.getPixelAt (x, y) != themePalette::themePanel ? 1 : 0;
            }

        // Guards the next check: if the font drew nothing, two blank boxes would match and prove
        // nothing.
        EXPECT_GT (textPixels, 20);
        EXPECT_EQ (differing, 0);

        const auto y = static_cast<int> (column.track.getCentreY());
        for (const auto x : { column.track.getX() + 3.0f, column.track.getCentreX(), column.track.getRight() - 4.0f })
            EXPECT_PRED2 (isNear, image.getPixelAt (static_cast<int> (x), y), trackColour) << x;
    }
}

TEST (MeterVisual, GivesItsRowsTheirHeightsInOrderAndSplitsTheWidthIntoFourColumns)
{
    struct Row
    {
        int width, height;        // the view, inside an editor of the size noted
        FloatRect content;
        // A column is a quarter of the content, its text 16 px narrower and its bar another 8: 756
        // / 4 = 189, then 173 and 165.
        float columnWidth, textWidth, barWidth;
        float captionHeight, valueHeight, unitHeight, barHeight;
    };

    // The rows share the content height left after 60 px for the title and are served from the
    // top, so the bar shrinks first. At height 197, 153 - 60 = 93 is just enough for 20 + 35 + 20
    // + 8 + 10; one pixel less leaves a bar of 9. At 120 the remaining 16 px all go to the
    // caption.
    const Row rows[] {
        { 800, 219, { 22, 22, 756, 175 }, 189.0f, 173.0f, 165.0f, 20, 35, 20, 10 },   // 840 x 360
        { 660, 179, { 22, 22, 616, 135 }, 154.0f, 138.0f, 130.0f, 20, 35, 20, 0 },    // 700 x 320
        { 1160, 559, { 22, 22, 1116, 515 }, 279.0f, 263.0f, 255.0f, 20, 35, 20, 10 }, // 1200 x 700
        { 800, 197, { 22, 22, 756, 153 }, 189.0f, 173.0f, 165.0f, 20, 35, 20, 10 },   // 840 x 338
        { 800, 196, { 22, 22, 756, 152 }, 189.0f, 173.0f, 165.0f, 20, 35, 20, 9 },    // 840 x 337
        { 800, 120, { 22, 22, 756, 76 }, 189.0f, 173.0f, 165.0f, 16, 0, 0, 0 },
        { 30, 30, { 22, 22, 0, 0 }, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::to_string (row.width) + " x " + std::to_string (row.height));
        const auto layout = layoutMeterView ({ static_cast<float> (row.width), static_cast<float> (row.height) });

        EXPECT_EQ (layout.panel, FloatRect (1.0f, 1.0f, static_cast<float> (row.width - 2), static_cast<float> (row.height - 2)));
        EXPECT_EQ (layout.content, row.content);
        EXPECT_EQ (layout.title.getHeight(), std::min (26.0f, row.content.getHeight()));

        // Content shorter than the 60 px title block gives all its height to it, and the rows
        // start at its bottom edge.
        const auto rowsTop = row.content.getY() + std::min (60.0f, row.content.getHeight());
        for (std::size_t i = 0; i < layout.columns.size(); ++i)
        {
            const auto& column = layout.columns[i];
            const auto x = row.content.getX() + static_cast<float> (i) * row.columnWidth + 8.0f;

            EXPECT_EQ (column.caption, FloatRect (x, rowsTop, row.textWidth, row.captionHeight).toNearestInt()) << i;
            EXPECT_EQ (column.value, FloatRect (x, rowsTop + row.captionHeight, row.textWidth, row.valueHeight)) << i;
            EXPECT_EQ (column.unit.getWidth(), row.textWidth) << i;
            EXPECT_EQ (column.unit.getHeight(), row.unitHeight) << i;
            EXPECT_EQ (column.track.getX(), x + 4.0f) << i;
            EXPECT_EQ (column.track.getWidth(), row.barWidth) << i;
            EXPECT_EQ (column.track.getHeight(), row.barHeight) << i;

            // Without a bar the 8 px gap above it no longer fits either, so its y is not checked.
            if (row.barHeight > 0.0f)
            {
                EXPECT_EQ (column.track.getY(), rowsTop + row.captionHeight + row.valueHeight + row.unitHeight + 8.0f) << i;
            }
        }
    }
}

TEST (MeterVisual, RoundsTheCaptionBoxToWholePixels)
{
    // 659 px of content make columns 164.75 px wide.
    const auto layout = layoutMeterView ({ 703.0f, 219.0f });
    // Column 1 starts at 22 + 164.75 + 8 = 194.75, and its text is 164.75 - 16 = 148.75 px wide.
    const auto& column = layout.columns[1];

    EXPECT_FLOAT_EQ (column.value.getX(), 194.75f);
    EXPECT_FLOAT_EQ (column.value.getWidth(), 148.75f);
    // 194.75 rounds to 195 and 148.75 to 149, while the value box above keeps its fractions.
    EXPECT_EQ (column.caption, juce::Rectangle<int> (195, 82, 149, 20));
}
