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

# Give a plain library JUCE's headers (include path and module flags) without
# compiling any JUCE module into it: the final binary (plug-in, host tool or
# test) brings the one compiled copy of JUCE. The modules whose headers it
# reads follow the target (core and audio basics when none are named).
function(corvane_use_juce_headers target)
    set(modules ${ARGN})
    if(NOT modules)
        set(modules juce_core juce_audio_basics)
    endif()
    list(TRANSFORM modules PREPEND "JUCE_MODULE_AVAILABLE_")
    list(TRANSFORM modules APPEND "=1")
    target_include_directories(${target} PRIVATE "${CORVANE_JUCE_DIR}/modules")
    target_compile_definitions(${target} PRIVATE
        ${CORVANE_JUCE_DEFINITIONS}
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        ${modules}
        JUCE_STANDALONE_APPLICATION=0
        $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
        $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1 _NDEBUG=1>)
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

# Make a target see the headers and flags of a JUCE-carrying static library
# without compiling JUCE again.
function(corvane_use_juce_of target lib)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${lib},COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE ${lib})
endfunction()

# Tests compare samples and values exactly on purpose.
function(corvane_test_sources)
    set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "${CORVANE_WARNING_FLAGS};-Wno-float-equal")
endfunction()

# A library of ours on JUCE's audio-processors headers (and the GUI headers they
# include), compiled once into objects that join each binary bringing a
# compiled JUCE. Used by model/ and ui/.
function(corvane_add_juce_object_library target)
    add_library(${target} OBJECT ${ARGN})
    corvane_strict_sources(${ARGN})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    corvane_use_juce_headers(${target} juce_core juce_audio_basics juce_events juce_data_structures juce_graphics
        juce_gui_basics juce_gui_extra juce_audio_processors)
    target_link_libraries(${target} PRIVATE corvane_optimise)
endfunction()
