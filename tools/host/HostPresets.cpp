// The factory presets as each format offers them to its hosts: the LV2
// bundle's presets and the CLAP module's discovered presets (JUCE's LV2 host
// and ours list them as programs), and the VST3's preset files in the folders
// VST3 hosts search.

#include "PluginHost.h"

namespace corvane::host
{
namespace
{

bool isVst3(juce::AudioPluginInstance& instance) { return instance.getPluginDescription().pluginFormatName == "VST3"; }

/** The folders a VST3 host on Linux searches for a plug-in's preset files, in
    order: beside the bundle's folder (a user's ~/.vst3, or the build's), the
    user's, the system's. */
juce::Array<juce::File> vst3PresetFolders(const juce::File& bundle)
{
    const juce::String below = "presets/Olvenna/Corvane";
    juce::Array<juce::File> folders;
    for (const auto& folder : { bundle.getParentDirectory().getChildFile(below),
                                juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile(".vst3/" + below),
                                juce::File("/usr/share/vst3/" + below), juce::File("/usr/local/share/vst3/" + below) })
        folders.addIfNotAlreadyThere(folder);
    return folders;
}

/** Calls `use` with the VST3 side of an instance, when it has one. */
template <typename Use> void withVst3Client(juce::AudioPluginInstance& instance, Use&& use)
{
    struct Visitor final : juce::ExtensionsVisitor
    {
        explicit Visitor(Use& u) : useClient(u) {}
        void visitVST3Client(const VST3Client& client) override { useClient(client); }
        Use& useClient;
    } visitor{ use };
    instance.getExtensions(visitor);
}

} // namespace

juce::String vst3PresetName(const juce::String& label) { return label.replace(" / ", " - "); }

juce::StringArray hostPresets(juce::AudioPluginInstance& instance, const juce::File& pluginPath)
{
    juce::StringArray names;
    if (isVst3(instance))
    {
        for (const auto& folder : vst3PresetFolders(pluginPath))
            for (const auto& file : folder.findChildFiles(juce::File::findFiles, false, "*.vstpreset"))
                names.addIfNotAlreadyThere(file.getFileNameWithoutExtension());
        names.sortNatural();
        return names;
    }
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        if (const auto name = instance.getProgramName(i); name.isNotEmpty())
            names.add(name);
    return names;
}

bool applyHostPreset(juce::AudioPluginInstance& instance, const juce::File& pluginPath, const juce::String& label,
                     juce::String& error)
{
    if (isVst3(instance))
    {
        const auto fileName = vst3PresetName(label) + ".vstpreset";
        for (const auto& folder : vst3PresetFolders(pluginPath))
        {
            const auto file = folder.getChildFile(fileName);
            juce::MemoryBlock data;
            if (!file.existsAsFile())
                continue;
            bool applied = false;
            if (file.getSize() < 16 * 1024 * 1024 && file.loadFileAsData(data))
                withVst3Client(instance,
                               [&](const juce::ExtensionsVisitor::VST3Client& client) { applied = client.setPreset(data); });
            if (!applied)
                error = "the VST3 did not take the preset file " + file.getFullPathName();
            return applied;
        }
        error = "no VST3 preset file '" + fileName + "' in the folders VST3 hosts search";
        return false;
    }
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        if (instance.getProgramName(i) == label)
        {
            instance.setCurrentProgram(i);
            if (instance.getCurrentProgram() == i)
                return true;
            error = "the plug-in did not load its preset '" + label + "'";
            return false;
        }
    error = "the " + instance.getPluginDescription().pluginFormatName + " offers its host no preset '" + label + "'";
    return false;
}

bool vst3PresetFile(juce::AudioPluginInstance& instance, juce::MemoryBlock& file)
{
    file.reset();
    withVst3Client(instance, [&](const juce::ExtensionsVisitor::VST3Client& client) { file = client.getPreset(); });
    return file.getSize() > 0;
}

} // namespace corvane::host
