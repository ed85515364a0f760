#pragma once

#include "core/PluginKind.h"

#include <string_view>

struct EditorWindowSize
{
    int width = 0;
    int height = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
    int maximumWidth = 0;
    int maximumHeight = 0;
};

// What a module's build gives the editor shell besides its name and presets.
struct EditorBuildSettings
{
    std::string_view helpText;
    EditorWindowSize window;
};

const EditorBuildSettings& editorBuildSettings (PluginKind kind) noexcept;
