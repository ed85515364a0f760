/*
 * Checks how knob travel maps to plain values and what the layout helpers hand to JUCE. The skew
 * tests feed a computed skew into a NormalisableRange and read the value at 0.5, so both the
 * number and its audible effect are pinned. The last test builds one parameter of each sort, moves
 * the layout into a processor and inspects the parameters from there.
 */
#include "core/ParameterLayout.h"
#include "core/ParameterSkew.h"
#include "support/ProcessorWithLayout.h"

#include <gtest/gtest.h>

namespace
{
// One range with its unit, the skew it should get and the value that skew should place at half
// travel.
struct SkewCase
{
    const char* unit;
    float minimum, maximum;
    float expectedSkew;
    float expectedCentre; // plain value at mid-travel
};
} // namespace

TEST (ParameterSkew, HertzRangesAboveOneKilohertzPutTheGeometricMeanAtMidTravel)
{
    // For 30 to 18000 Hz the centre is sqrt(30 * 18000) = 734.85, and the skew is ln 0.5 /
    // ln((734.85 - 30) / 17970) = 0.21403. A minimum of 0 has no useful geometric mean, so 632.46
    // = sqrt(20 * 20000) is expected there. A maximum of exactly 1000, or a unit other than the
    // case-sensitive "Hz", stays linear with skew 1.
    const SkewCase cases[] = {
        { "Hz", 30.0f, 18000.0f, 0.21403f, 734.85f },
        { "Hz", 1000.0f, 20000.0f, 0.40781f, 4472.14f },
        { "Hz", 0.0f, 20000.0f, 0.20069f, 632.46f },
        { "Hz", 200.0f, 16000.0f, 0.3018f, 1788.85f },
        { "Hz", 30.0f, 1000.0f, 1.0f, 515.0f },
        { "Hz", 0.0f, 500.0f, 1.0f, 250.0f },
        { "hz", 30.0f, 18000.0f, 1.0f, 9015.0f },
        { "kHz", 1.0f, 20000.0f, 1.0f, 10000.5f },
        { "dB", -18.0f, 1800.0f, 1.0f, 891.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.unit) + " " + std::to_string (c.minimum) + ".." + std::to_string (c.maximum));
        const auto skew = frequencySkew (c.minimum, c.maximum, c.unit);
        EXPECT_NEAR (skew, c.expectedSkew, 5e-5f);

        const juce::NormalisableRange<float> range { c.minimum, c.maximum, 0.0f, skew };
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), c.expectedCentre, 0.01f);
    }
}

TEST (ParameterSkew, CentredSkewPutsTheGivenCentreAtMidTravel)
{
    // The centre lies at (1.5 - 0.2) / 9.8 = 0.13265 of the range, and ln 0.5 / ln 0.13265 =
    // 0.34314.
    const auto skew = centredSkew (0.2f, 10.0f, 1.5f);
    EXPECT_NEAR (skew, 0.34314f, 5e-5f);

    const juce::NormalisableRange<float> range { 0.2f, 10.0f, 0.0f, skew };
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 1.5f, 1e-4f);
    EXPECT_NEAR (centredSkew (1.0f, 2000.0f, 300.0f), 0.3648f, 5e-5f);
}

TEST (ParameterHelpers, EveryParameterCarriesVersionOneItsUnitAndItsRange)
{
    ParameterLayout layout;
    addFloatParameter (layout, "freq", "Frequency", 30.0f, 18000.0f, 1.0f, 300.0f, "Hz");
    // The default of 1.6 differs from the centre of 1.5, so the skew checked below can only match
    // if it comes from the centre.
    addSkewedFloatParameter (layout, "decay", "Decay", 0.2f, 10.0f, 0.01f, 1.6f, "s", 1.5f);
    addFloatParameter (layout, "gain", "Gain", -18.0f, 18.0f, 0.1f, 0.0f, "");
    addChoiceParameter (layout, "mode", "Mode", { "One", "Two", "Three" }, 1);

    ProcessorWithLayout processor { std::move (layout) };
    const auto& parameters = processor.getParameters();
    // Stops here on a wrong count, because the loop indexes two arrays of four entries.
    ASSERT_EQ (parameters.size(), 4);

    const char* expectedIds[] = { "freq", "decay", "gain", "mode" };
    const char* expectedLabels[] = { "Hz", "s", "", "" };

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expectedIds[i]);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getLabel(), expectedLabels[i]);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
    }

    auto* freq = dynamic_cast<juce::AudioParameterFloat*> (parameters[0]);
    EXPECT_NEAR (freq->range.skew, 0.21403f, 5e-5f);
    EXPECT_EQ (freq->range.interval, 1.0f);
    EXPECT_FALSE (freq->range.symmetricSkew);
    EXPECT_EQ (freq->get(), 300.0f);

    auto* decay = dynamic_cast<juce::AudioParameterFloat*> (parameters[1]);
    EXPECT_NEAR (decay->range.skew, 0.34314f, 5e-5f);

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (parameters[3]);
    EXPECT_EQ (mode->getIndex(), 1);
    // Index 1 of three choices normalises to 1 / 2. The cast is needed because
    // AudioParameterChoice makes getValue private, while the base class leaves it public.
    EXPECT_FLOAT_EQ (static_cast<juce::RangedAudioParameter*> (mode)->getValue(), 0.5f);
    EXPECT_EQ (mode->choices, (juce::StringArray { "One", "Two", "Three" }));
}
