/*
 * Numbers the modules from 1 to 10 and pairs each number with a name and a sidechain flag.
 * kindInfo() turns the number into a row position, so the enum values and the table order must
 * change together.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The build-time number of a module; it selects the parameter layout, engine, presets and views.
enum class PluginKind : int
{
    eq = 1,
    compressor = 2,
    gate = 3,
    deEsser = 4,
    limiter = 5,
    meter = 6,
    reverb = 7,
    delay = 8,
    saturation = 9,
    width = 10
};

struct PluginKindInfo
{
    PluginKind kind;
    std::string_view name;
    bool hasSidechain;
};

// Rows must follow the enum's numbers without gaps, because the lookup never compares the kind
// stored in a row.
inline constexpr std::array<PluginKindInfo, 10> pluginKinds {{
    { PluginKind::eq,         "Corvane EQ",         true },
    { PluginKind::compressor, "Corvane Compressor", true },
    { PluginKind::gate,       "Corvane Gate",       true },
    { PluginKind::deEsser,    "Corvane De-esser",   false },
    { PluginKind::limiter,    "Corvane Limiter",    false },
    { PluginKind::meter,      "Corvane Meter",      false },
    { PluginKind::reverb,     "Corvane Reverb",     false },
    { PluginKind::delay,      "Corvane Delay",      false },
    { PluginKind::saturation, "Corvane Saturation", false },
    { PluginKind::width,      "Corvane Width",      false },
}};

constexpr bool isKnownKind (PluginKind kind) noexcept
{
    return static_cast<int> (kind) >= 1 && static_cast<int> (kind) <= static_cast<int> (pluginKinds.size());
}

// Row = number - 1, so gate (3) reads row 2. The number is not checked; use isKnownKind() first
// when it may be out of range.
constexpr const PluginKindInfo& kindInfo (PluginKind kind) noexcept
{
    return pluginKinds[static_cast<std::size_t> (static_cast<int> (kind) - 1)];
}
