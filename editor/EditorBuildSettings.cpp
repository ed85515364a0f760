/*
 * Maps each plugin kind to the help text and window sizes of its editor; several kinds share one
 * constant record.
 */
#include "editor/EditorBuildSettings.h"

namespace
{
// In order: opening size, minimum, maximum. The EQ opens at 1120 x 760 and resizes between 900 x
// 680 and 1500 x 1100.
constexpr EditorWindowSize eqWindow { 1120, 760, 900, 680, 1500, 1100 };
constexpr EditorWindowSize familyWindow { 940, 620, 760, 540, 1400, 900 };
constexpr EditorWindowSize meterWindow { 840, 360, 700, 320, 1200, 700 };

constexpr EditorBuildSettings eqSettings {
    "Solo auditions the selected input frequency region. It turns off when this window closes.", eqWindow };
constexpr EditorBuildSettings dynamicsSettings {
    "Double-click a dial to reset it. Use the host's sidechain routing where supported.", familyWindow };
constexpr EditorBuildSettings levelMatchSettings {
    "Double-click a dial to reset it. Level-match before comparing.", familyWindow };
constexpr EditorBuildSettings sendSettings {
    "Double-click a dial to reset it. On a send or lane, set Mix to 100%.", familyWindow };
constexpr EditorBuildSettings meterSettings {
    "Loudness values are estimates. Peak reading measures digital samples.", meterWindow };
} // namespace

// The reference is to a constant with static lifetime, so callers may keep it.
const EditorBuildSettings& editorBuildSettings (PluginKind kind) noexcept
{
    switch (kind)
    {
        case PluginKind::eq:         return eqSettings;
        case PluginKind::compressor:
        case PluginKind::gate:
        case PluginKind::deEsser:
        case PluginKind::limiter:    return dynamicsSettings;
        case PluginKind::meter:      return meterSettings;
        case PluginKind::reverb:
        case PluginKind::delay:      return sendSettings;
        case PluginKind::saturation:
        case PluginKind::width:      return levelMatchSettings;
    }

    // Reached only by a value outside the listed kinds. With no default case, compilers can warn
    // about a kind added without one.
    return meterSettings;
}
