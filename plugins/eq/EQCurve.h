#pragma once

#include "core/dsp/BiquadCoefficients.h"

#include <array>
#include <cstddef>

// The EQ's magnitude response as its engine produces it: the seven sections designed as the
// engine designs them, each bell lowered by its live dynamic reduction, and the output gain.
struct EQCurveSettings
{
    float highPassHz = 0.0f; // 0 is off
    float lowShelfHz = 120.0f;
    float lowShelfGainDb = 0.0f;
    std::array<float, 3> bellHz { 300.0f, 1500.0f, 5000.0f };
    std::array<float, 3> bellGainDb { 0.0f, 0.0f, 0.0f };
    std::array<float, 3> bellQ { 1.0f, 1.0f, 1.0f };
    std::array<float, 3> reductionsDb { 0.0f, 0.0f, 0.0f };
    float highShelfHz = 10000.0f;
    float highShelfGainDb = 0.0f;
    float lowPassHz = 0.0f; // 0 is off
    float outputDb = 0.0f;
};

struct EQCurve
{
    static constexpr std::size_t numSections = 7;

    std::array<BiquadCoefficients, numSections> sections;
    float outputDb = 0.0f;
};

// The rate the curve is drawn at: the processor's, or 48 kHz when that is not finite or below 1 kHz.
double curveSampleRate (double processorRate) noexcept;

// Designs the sections at an already sanitised rate (curveSampleRate).
EQCurve designCurve (const EQCurveSettings& settings, double sampleRate) noexcept;

// The level in dB at a frequency: each section's level in double precision, summed in single
// precision from the output gain.
float curveLevelDb (const EQCurve& curve, float frequencyHz, double sampleRate) noexcept;
