/*
 * Hit testing for the display's handles: the reach serves as the first distance to beat, so each
 * closer centre replaces the last pick and a pointer out of reach picks nothing.
 */
#include "plugins/eq/EQHandles.h"

namespace eqhandles
{
int bellOf (int handle) noexcept
{
    return handle >= 1 && handle <= 3 ? handle - 1 : -1;
}

int nearest (const std::array<juce::Point<float>, count>& centres, juce::Point<float> pointer, float reach) noexcept
{
    int picked = -1;
    auto closest = reach;

    for (int i = 0; i < count; ++i)
    {
        const auto distance = pointer.getDistanceFrom (centres[static_cast<std::size_t> (i)]);
        if (distance < closest)
        {
            picked = i;
            closest = distance;
        }
    }

    return picked;
}
} // namespace eqhandles
