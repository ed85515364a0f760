# The ten modules: target suffix, PluginKind number, product name, VST3 plug-in code.
set(CORVANE_KINDS eq compressor gate deesser limiter meter reverb delay saturation width)

set(CORVANE_KIND_eq         1  "Corvane EQ"         CvEq)
set(CORVANE_KIND_compressor 2  "Corvane Compressor" CvCo)
set(CORVANE_KIND_gate       3  "Corvane Gate"       CvGa)
set(CORVANE_KIND_deesser    4  "Corvane De-esser"   CvDe)
set(CORVANE_KIND_limiter    5  "Corvane Limiter"    CvLi)
set(CORVANE_KIND_meter      6  "Corvane Meter"      CvMe)
set(CORVANE_KIND_reverb     7  "Corvane Reverb"     CvRv)
set(CORVANE_KIND_delay      8  "Corvane Delay"      CvDl)
set(CORVANE_KIND_saturation 9  "Corvane Saturation" CvSa)
set(CORVANE_KIND_width      10 "Corvane Width"      CvWd)

# Processor and editor code shared by every build; compiled once per kind.
set_property(GLOBAL PROPERTY CORVANE_COMMON_KIND_SOURCES)

function(corvane_add_common_kind_sources)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY CORVANE_COMMON_KIND_SOURCES "${path}")
    endforeach()
endfunction()

# What one build adds to the shared processor and editor (its engine wiring, its views).
function(corvane_add_kind_sources kind)
    if(NOT kind IN_LIST CORVANE_KINDS)
        message(FATAL_ERROR "Unknown plug-in kind '${kind}'")
    endif()
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY CORVANE_KIND_SOURCES_${kind} "${path}")
    endforeach()
endfunction()

function(corvane_kind_number kind out_var)
    list(GET CORVANE_KIND_${kind} 0 number)
    set(${out_var} ${number} PARENT_SCOPE)
endfunction()

function(corvane_add_all_plugins)
    get_property(common_sources GLOBAL PROPERTY CORVANE_COMMON_KIND_SOURCES)
    get_property(pass_through GLOBAL PROPERTY CORVANE_PASS_THROUGH_SOURCES)

    foreach(kind IN LISTS CORVANE_KINDS)
        list(GET CORVANE_KIND_${kind} 0 number)
        list(GET CORVANE_KIND_${kind} 1 product)
        list(GET CORVANE_KIND_${kind} 2 code)

        get_property(kind_sources GLOBAL PROPERTY CORVANE_KIND_SOURCES_${kind})
        if(NOT kind_sources)
            set(kind_sources ${pass_through})
        endif()

        # Everything that depends on the kind; the plug-in, its tests and its benchmarks link it.
        add_library(corvane_kind_${kind} STATIC ${common_sources} ${kind_sources})
        target_compile_definitions(corvane_kind_${kind} PUBLIC CORVANE_PLUGIN_KIND=${number})
        target_link_libraries(corvane_kind_${kind} PUBLIC corvane_core PRIVATE corvane_warnings)

        juce_add_plugin(corvane_${kind}
            PRODUCT_NAME "${product}"
            COMPANY_NAME "Corvane"
            PLUGIN_MANUFACTURER_CODE Crvn
            PLUGIN_CODE ${code}
            VERSION ${PROJECT_VERSION}
            FORMATS VST3
            VST3_CATEGORIES Fx
            IS_SYNTH FALSE
            NEEDS_MIDI_INPUT FALSE
            NEEDS_MIDI_OUTPUT FALSE
            IS_MIDI_EFFECT FALSE
            EDITOR_WANTS_KEYBOARD_FOCUS FALSE
            COPY_PLUGIN_AFTER_BUILD FALSE)
        target_link_libraries(corvane_${kind} PRIVATE corvane_kind_${kind} juce_vst3_headers
            juce::juce_recommended_config_flags)
        target_compile_definitions(corvane_${kind} PUBLIC CORVANE_PLUGIN_KIND=${number})

        # Keep the bundle's exported symbols to the VST3 entry points.
        target_link_options(corvane_${kind}_VST3 PRIVATE
            "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/vst3-exports.map")

        install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:corvane_${kind}_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            DESTINATION "${CORVANE_VST3_INSTALL_DIR}"
            USE_SOURCE_PERMISSIONS)
    endforeach()
endfunction()
