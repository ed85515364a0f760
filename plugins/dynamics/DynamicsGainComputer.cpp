#include "plugins/dynamics/DynamicsGainComputer.h"

#include <cmath>

float timeCoefficient (float timeMs, double sampleRate) noexcept
{
    if (! (timeMs > 0.0f))
        return 0.0f;

    return std::exp (-1.0f / (timeMs * 0.001f * static_cast<float> (sampleRate)));
}
