# JUCE 7.0.5's VST3 client wrapper, mended in our build without touching the installed framework:
# the wrapper and the one header it needs changed are copied into the build folder at configure
# time, a few lines replaced, and the VST3 targets compile the copy. What the replacements mend:
# - a damaged size field in the wrapper's trailer read memory outside the saved state;
# - the wrapper's bypass was applied from a state that the processor then refused;
# - a process call outside the host's contract wrote outside the wrapper's buffers, and a setup
#   for a negative block size threw out of the plug-in;
# - every process call copied each input bus's channel mapping, which allocates.
# A replacement whose text is missing stops the configure, unless its mended form is there already;
# a file with nothing left to mend is compiled from the framework as it is.

set(corvane_vst3_patch_dir "${CMAKE_BINARY_DIR}/corvane_vst3_wrapper")

# Replaces the one occurrence of `original` in the variable named by content_var. Sets the variable
# named by changed_var to TRUE when it replaced, leaves it alone when `mended` is there instead.
function(corvane_replace_once content_var changed_var file what original mended)
    set(content "${${content_var}}")
    string(FIND "${content}" "${original}" first)
    string(FIND "${content}" "${original}" last REVERSE)

    if(first EQUAL -1)
        string(FIND "${content}" "${mended}" already)
        if(already EQUAL -1)
            message(FATAL_ERROR
                "The installed JUCE's ${file} differs from the one cmake/CorvaneVst3WrapperPatch.cmake "
                "mends (${what}): the text to replace is not there. Check whether this JUCE already "
                "mends it, then update or drop that replacement.")
        endif()
        message(STATUS "Corvane: ${file} already mends ${what}")
        return()
    endif()

    if(NOT first EQUAL last)
        message(FATAL_ERROR "Corvane: the text to replace for ${what} occurs more than once in ${file}")
    endif()

    string(REPLACE "${original}" "${mended}" content "${content}")
    set(${content_var} "${content}" PARENT_SCOPE)
    set(${changed_var} TRUE PARENT_SCOPE)
endfunction()

function(corvane_read_source path out_var)
    file(READ "${path}" content)
    string(REPLACE "\r\n" "\n" content "${content}")
    set(${out_var} "${content}" PARENT_SCOPE)
endfunction()

# Writes only when the text differs, so that a reconfigure does not rebuild ten wrappers.
function(corvane_write_if_changed path content)
    file(WRITE "${path}.new" "${content}")
    file(COPY_FILE "${path}.new" "${path}" ONLY_IF_DIFFERENT)
    file(REMOVE "${path}.new")
endfunction()

function(corvane_patch_vst3_wrapper)
    get_target_property(modules juce::juce_audio_plugin_client INTERFACE_JUCE_MODULE_PATH)
    set(wrapper_path "${modules}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(common_path "${modules}/juce_audio_processors/format_types/juce_VST3Common.h")
    set(client_source "${modules}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")

    corvane_read_source("${common_path}" common)
    set(common_changed FALSE)
    corvane_replace_once(common common_changed juce_VST3Common.h
        "the input mapping copied on every process call"
        [=[            const auto mapping = map[busIndex];]=]
        [=[            const auto& mapping = map[busIndex];]=])

    corvane_read_source("${wrapper_path}" wrapper)
    set(wrapper_changed FALSE)
    corvane_replace_once(wrapper wrapper_changed juce_VST3_Wrapper.cpp
        "the trailer of a saved state read unchecked and its bypass applied before the processor's check"
[=[        auto size = (uint64) sizeAsInt;

        // Check if this data was written with a newer JUCE version
        // and if it has the JUCE private data magic code at the end
        auto jucePrivDataIdentifierSize = std::strlen (kJucePrivateDataIdentifier);

        if ((size_t) size >= jucePrivDataIdentifierSize + sizeof (int64))
        {
            auto buffer = static_cast<const char*> (data);

            String magic (CharPointer_UTF8 (buffer + size - jucePrivDataIdentifierSize),
                          CharPointer_UTF8 (buffer + size));

            if (magic == kJucePrivateDataIdentifier)
            {
                // found a JUCE private data section
                uint64 privateDataSize;

                std::memcpy (&privateDataSize,
                             buffer + ((size_t) size - jucePrivDataIdentifierSize - sizeof (uint64)),
                             sizeof (uint64));

                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
            }
        }

        if (size > 0)
            pluginInstance->setStateInformation (data, static_cast<int> (size));
]=]
[=[        const auto layout = locateWrapperTrailer (data, (size_t) jmax (0, sizeAsInt));

        if (layout.processorBytes == 0)
            return;

        pluginInstance->setStateInformation (data, static_cast<int> (layout.processorBytes));

        if (layout.privateTreeBytes > 0 && processorAcceptedLastState (*pluginInstance))
            setJucePrivateStateInformation (static_cast<const char*> (data) + layout.privateTreeOffset,
                                            static_cast<int> (layout.privateTreeBytes));
]=])
    corvane_replace_once(wrapper wrapper_changed juce_VST3_Wrapper.cpp
        "a process call outside the host's contract"
[=[    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
            return kResultFalse;
]=]
[=[    tresult PLUGIN_API process (Vst::ProcessData& data) override
    {
        if (pluginInstance == nullptr)
            return kResultFalse;

        if (! meetsProcessContract (data, pluginInstance->getBlockSize()))
        {
            clearHostOutputs (data);
            return kInvalidArgument;
        }
]=])

    corvane_replace_once(wrapper wrapper_changed juce_VST3_Wrapper.cpp
        "a processing set up for a negative block size"
[=[        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;
]=]
[=[        if (canProcessSampleSize (newSetup.symbolicSampleSize) != kResultTrue)
            return kResultFalse;

        if (! meetsSetupContract (newSetup))
            return kInvalidArgument;
]=])

    if(NOT common_changed AND NOT wrapper_changed)
        message(STATUS "Corvane: the installed JUCE VST3 wrapper needs no mending")
        return()
    endif()

    # The copy lives outside the module tree, so its includes must not be relative to it; the
    # mended header is found beside the copy, before the framework's own.
    string(REGEX REPLACE "#include \"\\.\\./utility/([A-Za-z_]+\\.h)\""
        "#include <juce_audio_plugin_client/utility/\\1>" wrapper "${wrapper}")
    if(wrapper MATCHES "#include \"\\.\\./")
        message(FATAL_ERROR "Corvane: juce_VST3_Wrapper.cpp has a relative include the copy cannot resolve")
    endif()

    set(common_include "#include <juce_audio_processors/format_types/juce_VST3Common.h>")
    if(common_changed)
        set(common_include "#include \"juce_VST3Common.h\"")
        corvane_write_if_changed("${corvane_vst3_patch_dir}/juce_VST3Common.h" "${common}")
    endif()

    set(ours_included FALSE)
    corvane_replace_once(wrapper ours_included juce_VST3_Wrapper.cpp
        "the include of the mended pieces"
        "#include <juce_audio_processors/format_types/juce_VST3Common.h>\n"
        "${common_include}\n#include \"core/StateRestoreReport.h\"\n#include \"core/Vst3ProcessContract.h\"\n#include \"core/WrapperStateTrailer.h\"\n")

    corvane_write_if_changed("${corvane_vst3_patch_dir}/juce_VST3_Wrapper.cpp" "${wrapper}")

    # The VST3 targets are the only users of this wrapper target: they compile the copy instead.
    get_target_property(sources juce::juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
    list(FIND sources "${client_source}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "Corvane: ${client_source} is not among the VST3 wrapper's sources")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources "${corvane_vst3_patch_dir}/juce_VST3_Wrapper.cpp")
    set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${sources}")
endfunction()
