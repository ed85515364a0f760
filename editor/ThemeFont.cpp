#include "editor/ThemeFont.h"

namespace visual
{
juce::Font themeFont (float height, bool bold)
{
    return juce::Font { height, bold ? juce::Font::bold : juce::Font::plain };
}
} // namespace visual
