#pragma once

#include <juce_graphics/juce_graphics.h>

namespace visual
{
// Every text of the suite gets its font here, so a change of the framework's font API touches one place.
juce::Font themeFont (float height, bool bold);
} // namespace visual
