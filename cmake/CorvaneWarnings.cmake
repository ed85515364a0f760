# Warnings for our own code only: JUCE's sources warn on their own under g++ 12.
add_library(corvane_warnings INTERFACE)
target_link_libraries(corvane_warnings INTERFACE juce::juce_recommended_warning_flags)

if(MSVC)
    # C4324: padding from the cache-line alignment the lock-free rings ask for on purpose.
    target_compile_options(corvane_warnings INTERFACE /WX /wd4324)
else()
    target_compile_options(corvane_warnings INTERFACE
        -Werror -Wconversion -Wnon-virtual-dtor -Wold-style-cast
        # The editor keeps its own typed reference to the processor beside the base class's.
        $<$<CXX_COMPILER_ID:Clang>:-Wno-shadow-field>)
endif()
