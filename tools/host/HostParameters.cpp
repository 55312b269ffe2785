// The plug-in's parameters as the host sees them: finding, setting, presets.

#include "PluginHost.h"

#include "model/FactoryPresets.h"
#include "model/Parameters.h"

namespace corvane::host
{

namespace
{
bool isHelperParameter(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* parameter)
{
    if (parameter == instance.getBypassParameter())
        return true;
    // The VST3 wrapper exposes MIDI controllers as parameters named "MIDI CC <channel>|<number>".
    return parameter->getName(64).startsWith("MIDI CC ");
}

const ParamSpec* specForName(const juce::String& name)
{
    for (const auto& spec : parameterSpecs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

/** The host's normalised value for a value in the parameter's own units. A VST3
    host passes the plug-in's own normalised value (its skew included). JUCE's
    LV2 host and our CLAP host map their 0..1 linearly onto the range the
    plug-in declares: the LV2's and a stepped CLAP parameter's in its own units,
    a continuous CLAP parameter's as that same 0..1 position. */
float hostValueFor(juce::AudioPluginInstance& instance, const ParamSpec& spec, float value)
{
    const auto format = instance.getPluginDescription().pluginFormatName;
    if (format == "LV2" || (format == "CLAP" && !isContinuous(spec)))
        return juce::jlimit(0.0f, 1.0f, (value - spec.minValue) / (spec.maxValue - spec.minValue));
    return makeRange(spec).convertTo0to1(value);
}

const ParamSpec* specForId(const juce::String& id)
{
    const int index = parameterIndexOf(id);
    return index < 0 ? nullptr : &parameterSpecs[static_cast<size_t>(index)];
}
} // namespace

std::vector<HostParameter> userParameters(juce::AudioPluginInstance& instance)
{
    std::vector<HostParameter> result;
    for (auto* parameter : instance.getParameters())
    {
        if (isHelperParameter(instance, parameter))
            continue;
        HostParameter entry;
        entry.parameter = parameter;
        // The host knows VST3 parameters by number; our modules' names are unique,
        // so the name leads back to the plug-in's own ID.
        if (const auto* spec = specForName(parameter->getName(128)))
            entry.id = spec->id;
        else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            entry.id = hosted->getParameterID();
        result.push_back(entry);
    }
    return result;
}

bool findParameterValue(juce::AudioPluginInstance& instance, const juce::String& id, double value,
                        juce::AudioProcessorParameter*& parameter, float& normalised, juce::String& error)
{
    const auto* spec = specForId(id);
    if (spec == nullptr)
    {
        error = "unknown parameter ID '" + id + "'";
        return false;
    }
    // The range is stored in floats: a value typed at a bound (0.001, 0.95)
    // is that bound once it is a float.
    const auto typed = static_cast<float>(value);
    if (!std::isfinite(value) || !std::isfinite(typed) || typed < spec->minValue || typed > spec->maxValue)
    {
        error = "value " + juce::String(value) + " for '" + id + "' is outside " + juce::String(spec->minValue) + " .. " +
                juce::String(spec->maxValue);
        return false;
    }
    for (const auto& entry : userParameters(instance))
    {
        if (entry.id == id)
        {
            parameter = entry.parameter;
            normalised = hostValueFor(instance, *spec, typed);
            return true;
        }
    }
    error = "the module has no parameter '" + id + "'";
    return false;
}

bool setParameter(juce::AudioPluginInstance& instance, const juce::String& id, double value, juce::String& error)
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
    if (!findParameterValue(instance, id, value, parameter, normalised, error))
        return false;
    parameter->setValueNotifyingHost(normalised);
    return true;
}

bool applyPreset(juce::AudioPluginInstance& instance, const juce::String& label, juce::String& error)
{
    std::vector<std::pair<juce::String, float>> values;
    if (!findPresetValues(factoryBankText(), label, values))
    {
        error = "no factory preset '" + label + "' (see --list-presets)";
        return false;
    }
    const auto parameters = userParameters(instance);
    for (const auto& entry : parameters)
        entry.parameter->setValueNotifyingHost(entry.parameter->getDefaultValue());
    for (const auto& [id, value] : values)
    {
        const auto* spec = specForId(id);
        if (spec == nullptr)
            continue;
        for (const auto& entry : parameters)
            if (entry.id == id)
                entry.parameter->setValueNotifyingHost(hostValueFor(instance, *spec, value));
    }
    return true;
}

} // namespace corvane::host
