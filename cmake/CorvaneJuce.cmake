# The JUCE modules are compiled once into a static library that every plug-in, test and benchmark
# links; only our own files and the VST3 client compile per plug-in.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CORVANE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

# Settings every translation unit that sees JUCE headers must agree on.
add_library(corvane_juce_settings INTERFACE)
target_compile_definitions(corvane_juce_settings INTERFACE
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    $<$<CONFIG:Debug>:JUCE_DEBUG=1>
    $<$<CONFIG:Debug>:JUCE_LOG_ASSERTIONS=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

set(corvane_juce_modules
    juce::juce_audio_basics
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_core
    juce::juce_data_structures
    juce::juce_dsp
    juce::juce_events
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra)

function(corvane_add_juce_library name)
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${corvane_juce_modules} juce::juce_recommended_config_flags
        PUBLIC corvane_juce_settings juce::pkgconfig_JUCE_IMG_LINUX_DEPS PkgConfig::CORVANE_CODECS)
    target_compile_definitions(${name} PRIVATE JUCE_STANDALONE_APPLICATION=0 ${ARGN})

    # Re-export what the module targets give their users, without compiling their sources again.
    foreach(module IN LISTS corvane_juce_modules)
        target_include_directories(${name} SYSTEM INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name} INTERFACE
            $<TARGET_PROPERTY:${module},INTERFACE_COMPILE_DEFINITIONS>)
    endforeach()
    # The modules' own system libraries, named here because linking the module targets would
    # compile their sources into every user again.
    target_link_libraries(${name} INTERFACE
        juce::pkgconfig_juce_graphics_LINUX_DEPS juce::juce_atomic_wrapper z rt dl pthread)
endfunction()

# The one the plug-ins link.
corvane_add_juce_library(corvane_juce)
target_compile_definitions(corvane_juce PUBLIC JUCE_MODAL_LOOPS_PERMITTED=0)

# The one the host-level tests link: the same modules with VST3 hosting switched on.
if(CORVANE_BUILD_TESTS)
    corvane_add_juce_library(corvane_juce_host JUCE_PLUGINHOST_VST3=1)
    # A test host pumps the message loop itself while it waits for the plug-in.
    target_compile_definitions(corvane_juce_host INTERFACE JUCE_PLUGINHOST_VST3=1 PUBLIC JUCE_MODAL_LOOPS_PERMITTED=1)
endif()
