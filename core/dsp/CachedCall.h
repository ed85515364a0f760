#pragma once

#include <limits>

// A function of one float that remembers its last argument, so a repeated value costs a
// comparison instead of a call.
template <float (*function) (float) noexcept>
struct CachedCall
{
    float operator() (float x) noexcept
    {
        if (! (x == argument))
        {
            argument = x;
            result = function (x);
        }
        return result;
    }

    float argument = std::numeric_limits<float>::quiet_NaN();
    float result = 0.0f;
};
