/*
 * Selects the font construction at compile time by JUCE major version, with one style flag feeding
 * both branches.
 */
#include "editor/ThemeFont.h"

namespace visual
{
juce::Font themeFont (float height, bool bold)
{
    const auto style = bold ? juce::Font::bold : juce::Font::plain;

   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font { juce::FontOptions { height, style }.withMetricsKind (juce::TypefaceMetricsKind::legacy) };
   #else
    return juce::Font { height, style };
   #endif
}
} // namespace visual
