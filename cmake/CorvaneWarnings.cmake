# Warnings for our own code only: JUCE's sources warn on their own under g++ 12.
add_library(corvane_warnings INTERFACE)
target_link_libraries(corvane_warnings INTERFACE juce::juce_recommended_warning_flags)

if(MSVC)
    target_compile_options(corvane_warnings INTERFACE /WX)
else()
    target_compile_options(corvane_warnings INTERFACE
        -Werror -Wconversion -Wnon-virtual-dtor -Wold-style-cast)
endif()
