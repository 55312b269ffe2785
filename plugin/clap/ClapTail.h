#pragma once

// CLAP's tail extension ("clap.tail"), declared here from the CLAP 1.1 ABI:
// the header set the build takes CLAP from does not carry it.

#include <clap/plugin.h>

#include <cstdint>

extern "C"
{

    static const char CLAP_EXT_TAIL[] = "clap.tail";

    typedef struct clap_plugin_tail
    {
        // The tail's length in samples; INT32_MAX for an endless one. [main-thread, audio-thread]
        uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
    } clap_plugin_tail_t;

} // extern "C"
