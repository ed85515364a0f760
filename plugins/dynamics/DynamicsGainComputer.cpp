/*
 * Converts attack and release times to smoothing coefficients; NaN also counts as instant.
 */
#include "plugins/dynamics/DynamicsGainComputer.h"

#include "core/dsp/OnePole.h"

float timeCoefficient (float timeMs, double sampleRate) noexcept
{
    if (! (timeMs > 0.0f))
        return 0.0f;

    return onePoleCoefficient (timeMs * 0.001f * static_cast<float> (sampleRate));
}
