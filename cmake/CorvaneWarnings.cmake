# Warnings for our own code only: JUCE's sources warn on their own under g++ 12.
add_library(corvane_warnings INTERFACE)

# Applied after JUCE's recommended set, so that they can refine it.
add_library(corvane_warning_refinements INTERFACE)

if(MSVC)
    # C4324: padding from the cache-line alignment the lock-free rings ask for on purpose.
    target_compile_options(corvane_warning_refinements INTERFACE /WX /wd4324)
else()
    target_compile_options(corvane_warning_refinements INTERFACE
        -Werror -Wconversion -Wnon-virtual-dtor -Wold-style-cast
        # The editor keeps its own typed reference to the processor beside the base class's.
        $<$<CXX_COMPILER_ID:Clang>:-Wno-shadow-field>)
endif()

target_link_libraries(corvane_warnings INTERFACE juce::juce_recommended_warning_flags corvane_warning_refinements)
