#pragma once

#include <array>
#include <cstddef>

// Plain stereo direct-form-I biquads: the yardstick that engine benchmarks divide by, so their
// figures compare across machines.
template <std::size_t numSections>
class ReferenceBiquadCascade
{
public:
    ReferenceBiquadCascade() noexcept
    {
        // A mild bell keeps the recursion busy without decaying to denormals.
        for (auto& section : sections)
            section.coefs = { 1.04395f, -1.89532f, 0.86772f, -1.89532f, 0.91168f };
    }

    void process (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            float l = left[i], r = right[i];

            for (auto& section : sections)
            {
                l = section.processSample (l, section.state[0]);
                r = section.processSample (r, section.state[1]);
            }

            left[i] = l;
            right[i] = r;
        }
    }

private:
    struct ChannelState { float x1 = 0, x2 = 0, y1 = 0, y2 = 0; };

    struct Section
    {
        std::array<float, 5> coefs {};
        std::array<ChannelState, 2> state {};

        float processSample (float x, ChannelState& s) const noexcept
        {
            const float y = coefs[0] * x + coefs[1] * s.x1 + coefs[2] * s.x2 - coefs[3] * s.y1 - coefs[4] * s.y2;
            s.x2 = s.x1; s.x1 = x;
            s.y2 = s.y1; s.y1 = y;
            return y;
        }
    };

    std::array<Section, numSections> sections;
};
