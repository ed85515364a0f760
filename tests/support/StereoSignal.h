#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

// Two channels of audio for tests and benchmarks, framework-free so kernels test and bench alone.
struct StereoSignal
{
    StereoSignal() = default;

    // Each channel holds its own constant.
    explicit StereoSignal (std::size_t length, float leftValue = 0.0f, float rightValue = 0.0f)
        : left (length, leftValue), right (length, rightValue)
    {
    }

    StereoSignal (std::vector<float> leftChannel, std::vector<float> rightChannel)
        : left (std::move (leftChannel)), right (std::move (rightChannel))
    {
    }

    std::size_t size() const noexcept { return left.size(); }

    // Both channels from sample `start` on, as engines take them.
    std::array<float*, 2> pointers (std::size_t start = 0) noexcept { return { left.data() + start, right.data() + start }; }

    std::vector<float> left, right;
};

inline std::size_t samplesFor (double seconds, double rate)
{
    return static_cast<std::size_t> (seconds * rate);
}

// The same sine on both channels, phase 0 at sample 0.
inline StereoSignal sine (double frequency, double amplitude, double rate, std::size_t n)
{
    constexpr double twoPi = 6.283185307179586;
    StereoSignal s (n);
    for (std::size_t i = 0; i < n; ++i)
        s.left[i] = s.right[i] = static_cast<float> (amplitude * std::sin (twoPi * frequency * static_cast<double> (i) / rate));
    return s;
}

// A tone whose level swings from quiet to loud and back, so detectors, knees and glides all stay
// busy. The right channel has its own frequency (radians per sample) so the channels never move together.
inline StereoSignal programMaterial (std::size_t size, float rightFrequency)
{
    StereoSignal signal (size);
    for (std::size_t i = 0; i < size; ++i)
    {
        const auto t = static_cast<float> (i);
        const float swell = 0.05f + 0.6f * std::fabs (std::sin (0.0021f * t));
        signal.left[i] = swell * std::sin (0.057f * t);
        signal.right[i] = 0.8f * swell * std::sin (rightFrequency * t + 0.4f);
    }
    return signal;
}
