// corvane-bank-files: writes the factory bank in the forms hosts list presets
// in, from the built VST3 itself, so that each file holds exactly the state the
// window's chooser gives: the LV2 bundle's presets (presets.ttl, declared in
// its manifest) and one .vstpreset file per preset. Run by the build.
//
// usage: corvane-bank-files VST3_BUNDLE LV2_BUNDLE VST3_PRESET_FOLDER LV2_URI

#include "host/PluginHost.h"
#include "model/FactoryPresets.h"
#include "tools/common/AtomicFile.h"

#include <cstdlib>
#include <iostream>

using namespace corvane::host;

namespace
{

// Marks the manifest's lines this tool adds, so a second run replaces them.
const juce::String manifestMark = "# Factory presets (written by corvane-bank-files)";

/** A preset's LV2 URI: the plug-in's, then a path made of its label
    ("Lead / Anthem Horizon" -> .../presets/lead-anthem-horizon). */
juce::String presetUri(const juce::String& pluginUri, const juce::String& label)
{
    juce::String slug;
    for (const auto c : label.toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit(c) && c < 128)
            slug << juce::String::charToString(c);
        else if (slug.isNotEmpty() && !slug.endsWithChar('-'))
            slug << "-";
    return pluginUri + "/presets/" + slug.trimCharactersAtEnd("-");
}

juce::String turtleString(const juce::String& text) { return "\"" + text.replace("\\", "\\\\").replace("\"", "\\\"") + "\""; }

bool writeText(const juce::File& file, const juce::String& text)
{
    return corvane::tools::writeFileAtomically(file, [&](const juce::File& temporary)
                                               { return temporary.replaceWithText(text, false, false, "\n"); });
}

int fail(const juce::String& message)
{
    std::cerr << "corvane-bank-files: error: " << message << std::endl;
    return 1;
}

int run(const juce::File& vst3, const juce::File& lv2, const juce::File& presetFolder, const juce::String& pluginUri)
{
    juce::String error;
    auto plugin = loadPlugin(vst3, 48000.0, 512, error);
    if (plugin.instance == nullptr)
        return fail(error);
    auto& instance = *plugin.instance;

    const auto labels = corvane::presetLabels(corvane::factoryBankText());
    juce::StringArray uris;
    juce::String presetsTtl = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "\n"
                              "<" +
                              pluginUri +
                              ":StateString>\n"
                              "\ta rdf:Property ;\n"
                              "\trdfs:label \"Corvane state\" ;\n"
                              "\trdfs:comment \"The plug-in's whole sound, as its state holds it.\" .\n";
    if (!presetFolder.createDirectory())
        return fail("cannot make " + presetFolder.getFullPathName());
    for (const auto& file : presetFolder.findChildFiles(juce::File::findFiles, false, "*.vstpreset"))
        file.deleteFile();

    for (const auto& label : labels)
    {
        if (!applyPreset(instance, label, error))
            return fail(error);
        juce::MemoryBlock hostState, state, vstPreset;
        instance.getStateInformation(hostState);
        if (!pluginStateOf(hostState, state, error))
            return fail(label + ": " + error);
        if (!vst3PresetFile(instance, vstPreset))
            return fail(label + ": the VST3 gave no preset file");

        const auto uri = presetUri(pluginUri, label);
        if (uris.contains(uri))
            return fail("two presets share the URI " + uri);
        uris.add(uri);
        // The state under the key JUCE's LV2 plug-in stores and restores it by.
        presetsTtl << "\n<" << uri << ">\n"
                   << "\ta pset:Preset ;\n"
                   << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                   << "\trdfs:label " << turtleString(label) << " ;\n"
                   << "\tstate:state [\n"
                   << "\t\t<" << pluginUri << ":StateString> " << turtleString(state.toBase64Encoding()) << "\n"
                   << "\t] .\n";

        const auto presetFile = presetFolder.getChildFile(vst3PresetName(label) + ".vstpreset");
        if (!corvane::tools::writeFileAtomically(presetFile, [&](const juce::File& temporary)
                                                 { return temporary.replaceWithData(vstPreset.getData(), vstPreset.getSize()); }))
            return fail("cannot write " + presetFile.getFullPathName());
    }
    if (!writeText(lv2.getChildFile("presets.ttl"), presetsTtl))
        return fail("cannot write presets.ttl in " + lv2.getFullPathName());

    // The manifest names each preset, so hosts find them without reading every
    // file of every bundle; its other lines (JUCE's) stay as they are.
    const auto manifest = lv2.getChildFile("manifest.ttl");
    auto text = manifest.loadFileAsString();
    if (text.isEmpty())
        return fail("no manifest.ttl in " + lv2.getFullPathName());
    text = text.upToFirstOccurrenceOf(manifestMark, false, false).trimEnd() + "\n\n" + manifestMark + "\n";
    for (const auto& uri : uris)
        text << "\n<" << uri << ">\n"
             << "\ta pset:Preset ;\n"
             << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
             << "\trdfs:seeAlso <presets.ttl> .\n";
    if (!writeText(manifest, text))
        return fail("cannot write " + manifest.getFullPathName());
    std::cout << "corvane-bank-files: " << labels.size() << " presets for LV2 and VST3" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 5)
    {
        std::cerr << "usage: corvane-bank-files VST3_BUNDLE LV2_BUNDLE VST3_PRESET_FOLDER LV2_URI" << std::endl;
        return 2;
    }
    // No window is shown: JUCE must not connect to an X server (see corvane-render).
    setenv("DISPLAY", "unix:65535", 1);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return run(cwd.getChildFile(argv[1]), cwd.getChildFile(argv[2]), cwd.getChildFile(argv[3]), juce::String::fromUTF8(argv[4]));
}
