// Loading a built module as a DAW does, and describing what it reports.

#include "ClapHosting.h"
#include "PluginHost.h"

#include "model/Parameters.h"

namespace corvane::host
{

juce::File defaultPluginPath()
{
    // The module of this build, found from the program's folder (the tool and
    // the tests sit one folder below the build tree's top); once installed (no
    // build tree), the one installed beside the tool (bin/../lib/vst3).
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    const auto built = folder.getParentDirectory().getChildFile(CORVANE_BUILT_PLUGIN);
    if (built.exists())
        return built;
    return folder.getSiblingFile("lib/vst3/Corvane.vst3");
}

LoadedPlugin loadPlugin(const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin result;
    if (!bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return result;
    }

    if (bundle.hasFileExtension(".clap"))
        return loadClapPlugin(bundle, sampleRate, blockSize, error);

    // A ".lv2" bundle is loaded as LV2, anything else as VST3. JUCE's LV2 host
    // first reads every bundle in ~/.lv2 and the system folders, and a plug-in
    // with the same URI found there first (an installed copy) would shadow this
    // bundle; so the user's folder is out of sight while it looks.
    const bool isLv2 = bundle.hasFileExtension(".lv2");
    std::unique_ptr<juce::LV2PluginFormat> lv2;
    if (isLv2)
    {
        const juce::TemporaryFile emptyHome;
        const auto home = juce::SystemStats::getEnvironmentVariable("HOME", {});
        emptyHome.getFile().createDirectory();
        setenv("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
        lv2 = std::make_unique<juce::LV2PluginFormat>();
        setenv("HOME", home.toRawUTF8(), 1);
        emptyHome.getFile().deleteRecursively();
    }
    juce::VST3PluginFormat vst3;
    juce::AudioPluginFormat& format = isLv2 ? static_cast<juce::AudioPluginFormat&>(*lv2) : vst3;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = juce::String("not a loadable ") + (isLv2 ? "LV2 bundle: " : "VST3 module: ") + bundle.getFullPathName();
        return result;
    }

    result.description = *types[0];
    result.instance = format.createInstanceFromDescription(result.description, sampleRate, blockSize, error);
    if (result.instance == nullptr && error.isEmpty())
        error = "the module refused to create an instance";
    return result;
}

juce::var describePlugin(const LoadedPlugin& plugin)
{
    auto& instance = *plugin.instance;
    auto* object = new juce::DynamicObject();
    const juce::var root(object);
    object->setProperty("name", plugin.description.name);
    object->setProperty("vendor", plugin.description.manufacturerName);
    object->setProperty("version", plugin.description.version);
    object->setProperty("category", plugin.description.category);
    object->setProperty("isInstrument", plugin.description.isInstrument);
    object->setProperty("inputChannels", instance.getTotalNumInputChannels());
    object->setProperty("outputChannels", instance.getTotalNumOutputChannels());
    object->setProperty("acceptsMidi", instance.acceptsMidi());
    object->setProperty("producesMidi", instance.producesMidi());
    object->setProperty("tailSeconds", instance.getTailLengthSeconds());

    juce::Array<juce::var> programs;
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        programs.add(instance.getProgramName(i));
    object->setProperty("programs", programs);

    juce::Array<juce::var> parameters;
    for (const auto& entry : userParameters(instance))
    {
        auto* p = new juce::DynamicObject();
        const float defaultValue = entry.parameter->getDefaultValue();
        p->setProperty("id", entry.id);
        p->setProperty("name", entry.parameter->getName(128));
        p->setProperty("default", defaultValue);
        p->setProperty("steps", entry.parameter->getNumSteps());
        p->setProperty("defaultText", entry.parameter->getText(defaultValue, 64));
        if (const int index = parameterIndexOf(entry.id); index >= 0)
        {
            // The range in the parameter's own units, as --set takes it.
            const auto& spec = parameterSpecs[static_cast<size_t>(index)];
            p->setProperty("min", juce::String(spec.minValue).getDoubleValue());
            p->setProperty("max", juce::String(spec.maxValue).getDoubleValue());
        }
        parameters.add(juce::var(p));
    }
    object->setProperty("parameters", parameters);
    return root;
}

} // namespace corvane::host
