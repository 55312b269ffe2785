#pragma once

#include "PluginHost.h"

namespace corvane::host
{

/** Loads the first plug-in of a CLAP module (a ".clap" file) as a
    juce::AudioPluginInstance: its parameters span the ranges the plug-in
    declares, linearly, as host parameters; its state is the plug-in's own. */
LoadedPlugin loadClapPlugin(const juce::File& file, double sampleRate, int blockSize, juce::String& error);

} // namespace corvane::host
