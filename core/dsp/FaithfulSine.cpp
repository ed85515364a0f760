/*
 * Fills results[i] with faithfulSine (arguments[i]); a count of zero writes nothing.
 */
#include "core/dsp/FaithfulSine.h"

void faithfulSines (const float* arguments, float* results, std::size_t count) noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        results[i] = faithfulSine (arguments[i]);
}
