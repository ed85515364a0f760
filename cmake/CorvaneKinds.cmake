# The ten modules: target suffix, PluginKind number, product name, VST3 plug-in code, whether the
# module processes audio yet (ENGINE) or passes it through (PASS_THROUGH), and its build header:
# the one place that names the build's engine and the members its processor carries.
set(CORVANE_KINDS eq compressor gate deesser limiter meter reverb delay saturation width)

set(CORVANE_KIND_eq         1  "Corvane EQ"         CvEq ENGINE       plugins/eq/EQBuild.h)
set(CORVANE_KIND_compressor 2  "Corvane Compressor" CvCo ENGINE       plugins/dynamics/compressor/CompressorBuild.h)
set(CORVANE_KIND_gate       3  "Corvane Gate"       CvGa ENGINE       plugins/dynamics/gate/GateBuild.h)
set(CORVANE_KIND_deesser    4  "Corvane De-esser"   CvDe ENGINE       plugins/dynamics/deesser/DeEsserBuild.h)
set(CORVANE_KIND_limiter    5  "Corvane Limiter"    CvLi ENGINE       plugins/dynamics/limiter/LimiterBuild.h)
set(CORVANE_KIND_meter      6  "Corvane Meter"      CvMe ENGINE       plugins/meter/MeterBuild.h)
set(CORVANE_KIND_reverb     7  "Corvane Reverb"     CvRv ENGINE       plugins/effects/reverb/ReverbBuild.h)
set(CORVANE_KIND_delay      8  "Corvane Delay"      CvDl ENGINE       plugins/effects/delay/DelayBuild.h)
set(CORVANE_KIND_saturation 9  "Corvane Saturation" CvSa ENGINE       plugins/effects/saturation/SaturationBuild.h)
set(CORVANE_KIND_width      10 "Corvane Width"      CvWd ENGINE       plugins/effects/width/WidthBuild.h)

# Processor and editor code shared by every build; compiled once per kind.
set_property(GLOBAL PROPERTY CORVANE_COMMON_KIND_SOURCES)

function(corvane_add_common_kind_sources)
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY CORVANE_COMMON_KIND_SOURCES "${path}")
    endforeach()
endfunction()

function(corvane_append_kind_sources kind property)
    if(NOT kind IN_LIST CORVANE_KINDS)
        message(FATAL_ERROR "Unknown plug-in kind '${kind}'")
    endif()
    foreach(source IN LISTS ARGN)
        get_filename_component(path "${source}" ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY ${property}_${kind} "${path}")
    endforeach()
endfunction()

# A build's processor wiring (its prepare and block steps); only modules marked ENGINE have one.
function(corvane_add_kind_sources kind)
    corvane_append_kind_sources(${kind} CORVANE_KIND_SOURCES ${ARGN})
endfunction()

# A build's editor: the family's editor build file, compiled per kind.
function(corvane_add_editor_sources kind)
    corvane_append_kind_sources(${kind} CORVANE_EDITOR_SOURCES ${ARGN})
endfunction()

# The processor sources of one kind, checked against its row: a module marked ENGINE that
# registers none would ship a silent pass-through.
function(corvane_kind_processor_sources kind out_var)
    list(GET CORVANE_KIND_${kind} 3 processing)
    get_property(sources GLOBAL PROPERTY CORVANE_KIND_SOURCES_${kind})

    if(processing STREQUAL "ENGINE")
        if(NOT sources)
            message(FATAL_ERROR "Kind '${kind}' is marked ENGINE but registers no processor sources "
                "(corvane_add_kind_sources in its module folder).")
        endif()
    elseif(processing STREQUAL "PASS_THROUGH")
        if(sources)
            message(FATAL_ERROR "Kind '${kind}' registers processor sources but is marked PASS_THROUGH "
                "in cmake/CorvaneKinds.cmake; mark it ENGINE with its build header.")
        endif()
        get_property(sources GLOBAL PROPERTY CORVANE_PASS_THROUGH_SOURCES)
    else()
        message(FATAL_ERROR "Kind '${kind}': '${processing}' is neither ENGINE nor PASS_THROUGH")
    endif()

    set(${out_var} ${sources} PARENT_SCOPE)
endfunction()

function(corvane_kind_number kind out_var)
    list(GET CORVANE_KIND_${kind} 0 number)
    set(${out_var} ${number} PARENT_SCOPE)
endfunction()

function(corvane_add_all_plugins)
    get_property(common_sources GLOBAL PROPERTY CORVANE_COMMON_KIND_SOURCES)

    foreach(kind IN LISTS CORVANE_KINDS)
        list(GET CORVANE_KIND_${kind} 0 number)
        list(GET CORVANE_KIND_${kind} 1 product)
        list(GET CORVANE_KIND_${kind} 2 code)
        list(GET CORVANE_KIND_${kind} 4 build_header)

        corvane_kind_processor_sources(${kind} kind_sources)
        get_property(editor_sources GLOBAL PROPERTY CORVANE_EDITOR_SOURCES_${kind})
        if(NOT editor_sources)
            message(FATAL_ERROR "Kind '${kind}' registers no editor build "
                "(corvane_add_editor_sources in its family folder).")
        endif()
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${build_header}")
            message(FATAL_ERROR "Kind '${kind}': build header '${build_header}' does not exist")
        endif()

        # Everything that depends on the kind; the plug-in, its tests and its benchmarks link it.
        add_library(corvane_kind_${kind} STATIC ${common_sources} ${kind_sources} ${editor_sources})
        target_compile_definitions(corvane_kind_${kind} PUBLIC
            CORVANE_PLUGIN_KIND=${number}
            CORVANE_BUILD_HEADER="${build_header}")
        target_link_libraries(corvane_kind_${kind} PUBLIC corvane_core corvane_editor PRIVATE corvane_warnings)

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
