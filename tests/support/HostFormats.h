#pragma once

#include "host/PluginHost.h"
#include "model/Parameters.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace corvane::test
{

/** A plug-in format of this build, as a host loads it. */
struct HostFormat
{
    const char* name; // "vst3", "lv2" or "clap"
    juce::File bundle;

    bool isLv2() const { return juce::String(name) == "lv2"; }
    bool isClap() const { return juce::String(name) == "clap"; }

    /** A parameter's value in its own units from the host's 0..1: a VST3 host
        sees the plug-in's own (skewed) ranges, an LV2 host spans the declared
        range linearly, a CLAP host spans a stepped parameter's range
        linearly and a continuous one's knob position. */
    double ownValue(const ParamSpec& spec, float normalised) const
    {
        if (isLv2() || (isClap() && !isContinuous(spec)))
            return spec.minValue + static_cast<double>(normalised) * (spec.maxValue - spec.minValue);
        return makeRange(spec).convertFrom0to1(normalised);
    }

    /** Loads a fresh instance at 48 kHz, blocks of 512. */
    host::LoadedPlugin load() const
    {
        juce::String error;
        auto plugin = host::loadPlugin(bundle, 48000.0, 512, error);
        EXPECT_NE(plugin.instance, nullptr) << name << ": " << error;
        return plugin;
    }
};

/** The VST3 module, the LV2 bundle and the CLAP module of this build. */
inline std::vector<HostFormat> hostFormats()
{
    const auto vst3 = host::defaultPluginPath();
    const auto artefacts = vst3.getParentDirectory().getParentDirectory();
    return { { "vst3", vst3 },
             { "lv2", artefacts.getChildFile("LV2/Corvane.lv2") },
             { "clap", artefacts.getChildFile("CLAP/Corvane.clap") } };
}

/** Every parameter's value in its own units, as the host reads it, by ID. */
inline std::map<juce::String, double> hostValues(const HostFormat& format, juce::AudioPluginInstance& instance)
{
    std::map<juce::String, double> values;
    for (const auto& entry : host::userParameters(instance))
        if (const int index = parameterIndexOf(entry.id); index >= 0)
            values[entry.id] = format.ownValue(parameterSpecs[static_cast<size_t>(index)], entry.parameter->getValue());
    return values;
}

/** One oscillator's sine, nothing else in the voice, the filter open, no drift. */
inline const std::vector<std::pair<juce::String, double>>& sinePatch()
{
    static const std::vector<std::pair<juce::String, double>> patch = {
        { "osc1Wave", 3 }, { "osc2Level", 0 }, { "subLevel", 0 }, { "noiseLevel", 0 }, { "cutoff", 20000 }, { "drift", 0 },
    };
    return patch;
}

/** Sets parameters by ID in their own units, as a host would. */
inline void setAll(juce::AudioPluginInstance& instance, const std::vector<std::pair<juce::String, double>>& values)
{
    for (const auto& [id, value] : values)
    {
        juce::String error;
        EXPECT_TRUE(host::setParameter(instance, id, value, error)) << error;
    }
}

} // namespace corvane::test
