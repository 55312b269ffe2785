# Shared JUCE settings for every Corvane target.

# Debian's JUCE source drops the bundled zlib, libpng, libjpeg, FLAC and Ogg:
# the system's libraries stand in and the codecs we do not need are switched off.
set(CORVANE_JUCE_DEFINITIONS
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_INCLUDE_PNGLIB_CODE=0
    JUCE_INCLUDE_JPEGLIB_CODE=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
set(CORVANE_SYSTEM_LIBS z png jpeg)

add_library(corvane_optimise INTERFACE)
target_link_libraries(corvane_optimise INTERFACE juce::juce_recommended_config_flags)
# No contraction of a * b + c into one fused step: the variants built for
# AVX-512 or FMA must give the same bits as the plain x86-64 ones.
target_compile_options(corvane_optimise INTERFACE $<$<CONFIG:Release>:-O3> -ffp-contract=off)

# Each compiled JUCE has a target of its own that carries exactly the include
# paths and definitions it was compiled with: NAME_headers for code whose
# objects join the target that compiles it (reading its headers any other way
# could give a class another layout than the compiled one), NAME for a binary
# that links that target. corvane_juce_of(NAME TARGET), TARGET compiling JUCE.
function(corvane_juce_of name target)
    add_library(${name}_headers INTERFACE)
    target_include_directories(${name}_headers INTERFACE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name}_headers INTERFACE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${name}_headers ${target})
endfunction()

# JUCE's recommended GCC warnings, applied to our own sources only (JUCE's
# sources compiled into the same targets keep their own settings).
set(CORVANE_WARNING_FLAGS
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
    -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align
    -Wno-implicit-fallthrough -Wno-maybe-uninitialized -Wno-ignored-qualifiers
    -Wno-multichar -Wswitch-enum -Wredundant-decls -Wno-strict-overflow -Wshadow
    -Wfloat-equal -Wmissing-field-initializers -Woverloaded-virtual -Wreorder
    -Wzero-as-null-pointer-constant -Werror
    # Wide vectors (dsp/FastMath.h) pass only between inlined functions, so the
    # note that their calling convention differs without AVX does not apply.
    -Wno-psabi)

function(corvane_strict_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${CORVANE_WARNING_FLAGS}")
endfunction()

# Tests compare samples and values exactly on purpose.
function(corvane_test_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${CORVANE_WARNING_FLAGS};-Wno-float-equal")
endfunction()

# A library of ours whose objects join one compiled JUCE (JUCE: one of the
# targets corvane_juce_of made), compiled with that JUCE's headers and flags:
# corvane_add_juce_object_library(TARGET JUCE SOURCES...). A library that
# joins two JUCEs is made once for each.
function(corvane_add_juce_object_library target juce)
    add_library(${target} OBJECT ${ARGN})
    corvane_strict_sources(${ARGN})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${juce}_headers corvane_optimise)
endfunction()
