#pragma once

#include <juce_graphics/juce_graphics.h>

namespace visual
{
// Every text of the suite gets its font here, so a change of the framework's font API touches one
// place. The default typeface at a height, bold or plain. From JUCE 8 on it asks for the legacy
// metrics, the ones JUCE 7's height-and-style font had, so text lays out as it does there.
// Views take their fonts only from here: no other Font constructor and no string-width queries.
juce::Font themeFont (float height, bool bold);
} // namespace visual
