#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <vector>

// What the effect view draws; each value is the PluginKind of the build it draws for. Any other
// value draws the stereo field.
enum class EffectMode : std::int32_t
{
    reverb = 7,
    delay = 8,
    saturation = 9,
    width = 10
};

// The view's own copies of the choice texts its captions show, by choice index.
namespace effectChoiceNames
{
inline constexpr std::array<const char*, 4> reverbTypes { "Room", "Plate", "Hall", "Spring" };
// Index 0 is the free time, which has no name in a caption.
inline constexpr std::array<const char*, 7> syncNotes { "", "1/2", "1/4", "1/8 dotted", "1/8", "1/4 triplet", "1/16" };
inline constexpr std::array<const char*, 3> saturationModes { "Tube", "Tape", "Clip" };
} // namespace effectChoiceNames

juce::String effectTitle (EffectMode mode);

// The panel is the bounds less 1 px on every side. Below 175 x 100 it is all that is drawn;
// otherwise a title row and, under it, the plot with a quarter grid at whole pixels.
struct EffectViewLayout
{
    juce::Rectangle<float> panel, title, plot;
    bool drawsContent = false;
    std::array<int, 3> gridRows {}, gridColumns {};
};

EffectViewLayout effectViewLayout (juce::Rectangle<int> bounds) noexcept;

// A drawing's caption sits over the bottom 16 px of its plot (all of it when the plot is lower).
juce::Rectangle<float> captionArea (juce::Rectangle<float> plot) noexcept;

// Raw parameter values in their own units, as the state holds them. The drawings read a value that
// is not finite as 0, as they read a parameter the state does not have, so every coordinate stays
// finite whatever a host sends.
struct DecayShapeValues
{
    float predelayMs = 0.0f;
    float decaySeconds = 0.0f;
    float mixPercent = 0.0f;
    float type = 0.0f;
};

struct EchoPatternValues
{
    float timeMs = 0.0f;
    float feedbackPercent = 0.0f;
    float mixPercent = 0.0f;
    float mode = 0.0f;
    float rightTimePercent = 0.0f;
    float note = 0.0f;
};

struct TransferCurveValues
{
    float mode = 0.0f;
    float driveDb = 0.0f;
    float mixPercent = 0.0f;
    float autoGain = 0.0f;
};

struct StereoFieldValues
{
    float widthPercent = 0.0f;
    float doublerPercent = 0.0f;
    float monoHz = 0.0f;
};

// Reverb: the envelope from the pre-delay to the -60 dB point on a 0 .. -66 dB scale, over a time
// axis of at least 1 s, and the dry impulse at time 0.
struct DecayShape
{
    float spanSeconds = 1.0f;
    std::array<juce::Point<float>, 4> envelope;
    float fillAlpha = 0.0f;
    juce::Line<float> slope, dryImpulse;
    juce::String caption;
};

DecayShape decayShape (juce::Rectangle<float> plot, const DecayShapeValues& values);

// Delay: the dry bar and up to eight echoes over a window of 8.5 echo times, at the free time.
enum class EchoSide
{
    dry,
    left,
    right
};

struct EchoBar
{
    EchoSide side = EchoSide::dry;
    float timeMs = 0.0f;
    float level = 1.0f;
    juce::Rectangle<float> bounds;
};

struct EchoPattern
{
    float windowMs = 0.0f;
    std::vector<EchoBar> bars; // the dry bar first, then the echoes in the order they sound
    juce::String caption;
};

EchoPattern echoPattern (juce::Rectangle<float> plot, const EchoPatternValues& values);

// Saturation: the shaper's transfer curve for inputs -1.5 .. 1.5, with the view's own level
// normalisation, over the reference diagonal.
inline constexpr int transferCurvePointCount = 201;

struct TransferCurve
{
    std::array<float, transferCurvePointCount> inputs {}, outputs {};
    std::array<juce::Point<float>, transferCurvePointCount> points;
    juce::Line<float> diagonal;
    juce::String caption;
};

TransferCurve transferCurve (juce::Rectangle<float> plot, const TransferCurveValues& values);

// Width: a sector opening a quarter turn either side of straight up at 200 %, the doubler's two
// dots and the mono low end's marker.
struct StereoField
{
    juce::Point<float> centre;
    float radius = 0.0f;
    float halfAngle = 0.0f;
    juce::Rectangle<float> sectorBounds;
    bool drawsDoubler = false;
    float doublerAlpha = 0.0f;
    std::array<juce::Rectangle<float>, 2> doublerDots;
    bool drawsMonoMarker = false;
    juce::Line<float> monoMarker;
    juce::String caption;
};

StereoField stereoField (juce::Rectangle<float> plot, const StereoFieldValues& values);
