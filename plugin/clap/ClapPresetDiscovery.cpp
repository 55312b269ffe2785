// The factory bank as CLAP hosts index it: a preset discovery provider whose
// one location is the module itself (the bank is compiled into it).

#include "ClapPresetDiscovery.h"

#include "CorvaneIdentity.h"

#include "model/FactoryPresets.h"

#include <clap/plugin-features.h>

#include <cstring>
#include <string>

namespace corvane::clap
{
namespace
{

// Written once by the entry's init, before any factory call; read only after.
std::string modulePath;

// The id is the module's CLAP id with ".factory-presets" appended. createProvider compares against
// this exact string.
const clap_preset_discovery_provider_descriptor_t providerDescriptor{ CLAP_VERSION_INIT, CORVANE_CLAP_ID ".factory-presets",
                                                                      CORVANE_NAME " factory presets", CORVANE_VENDOR };

/** Whether a location is the module's own file, as declared or as the same
    file by another path. */
bool isModuleFile(uint32_t kind, const char* location)
{
    // Only a file location can be the module. An empty modulePath, meaning setModulePath was not
    // called or was given null, matches nothing.
    if (kind != CLAP_PRESET_DISCOVERY_LOCATION_FILE || location == nullptr || modulePath.empty())
        return false;
    if (modulePath == location)
        return true;
    // Relative paths are refused. Otherwise both paths are resolved through symbolic links and
    // compared, so a module reached through a link still matches.
    const auto asked = juce::String::fromUTF8(location);
    return juce::File::isAbsolutePath(asked) &&
           juce::File(asked).getLinkedTarget() == juce::File(juce::String::fromUTF8(modulePath.c_str())).getLinkedTarget();
}

/** The category of a bank label ("Lead / Anthem Horizon" -> "lead"). */
juce::String featureOf(const juce::String& label)
{
    // Takes the text before the first " / ", trimmed and lower-cased. A label without the
    // separator yields the whole label, so "Pad" gives "pad".
    return label.upToFirstOccurrenceOf(" / ", false, false).trim().toLowerCase();
}

// One instance is made per createProvider call. Its provider_data points back at itself, which is
// how the C callbacks recover it.
struct Provider
{
    clap_preset_discovery_provider_t clap{};
    const clap_preset_discovery_indexer_t* indexer = nullptr;

    static Provider& of(const clap_preset_discovery_provider_t* p) { return *static_cast<Provider*>(p->provider_data); }

    // Declares a filetype with extension "clap" and one factory-content location at the module
    // path. Because of the short-circuit &&, the location is declared only if the indexer accepted
    // the filetype.
    bool init() const
    {
        if (modulePath.empty())
            return false;
        const clap_preset_discovery_filetype_t bankFile{ "Corvane factory bank", "The presets inside Corvane's CLAP module",
                                                         "clap" };
        const clap_preset_discovery_location_t bank{ CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, "Corvane factory presets",
                                                     CLAP_PRESET_DISCOVERY_LOCATION_FILE, modulePath.c_str() };
        return indexer->declare_filetype(indexer, &bankFile) && indexer->declare_location(indexer, &bank);
    }

    // Each label serves as both preset name and load key, so factoryPresetAt can return a host's
    // load key as the label.
    static bool metadata(uint32_t kind, const char* location, const clap_preset_discovery_metadata_receiver_t* receiver)
    {
        if (receiver == nullptr || !isModuleFile(kind, location))
            return false;
        const clap_universal_plugin_id_t corvane{ "clap", CORVANE_CLAP_ID };
        for (const auto& label : presetLabels(factoryBankText()))
        {
            const auto text = label.toStdString();
            // A false from begin_preset means the receiver wants no more presets. The loop stops,
            // but the call still reports success.
            if (!receiver->begin_preset(receiver, text.c_str(), text.c_str()))
                break;
            receiver->add_plugin_id(receiver, &corvane);
            receiver->set_flags(receiver, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
            receiver->add_creator(receiver, CORVANE_VENDOR);
            receiver->add_feature(receiver, CLAP_PLUGIN_FEATURE_INSTRUMENT);
            receiver->add_feature(receiver, featureOf(label).toRawUTF8());
        }
        return true;
    }
};

const clap_preset_discovery_provider_t* createProvider(const clap_preset_discovery_indexer_t* indexer, const char* id)
{
    // Null arguments, or any id other than the single descriptor's, yield no provider.
    if (indexer == nullptr || id == nullptr || std::strcmp(id, providerDescriptor.id) != 0)
        return nullptr;
    auto* provider = new Provider();
    provider->indexer = indexer;
    provider->clap.desc = &providerDescriptor;
    provider->clap.provider_data = provider;
    provider->clap.init = [](const clap_preset_discovery_provider_t* p) { return Provider::of(p).init(); };
    // destroy deletes the Provider that owns this struct, so the pointer is dead afterwards.
    provider->clap.destroy = [](const clap_preset_discovery_provider_t* p) { delete &Provider::of(p); };
    provider->clap.get_metadata = [](const clap_preset_discovery_provider_t*, uint32_t kind, const char* location,
                                     const clap_preset_discovery_metadata_receiver_t* receiver)
    { return Provider::metadata(kind, location, receiver); };
    provider->clap.get_extension = [](const clap_preset_discovery_provider_t*, const char*) -> const void* { return nullptr; };
    return &provider->clap;
}

// Count is 1 and only index 0 yields a descriptor, so exactly one provider exists.
const clap_preset_discovery_factory_t factory{
    [](const clap_preset_discovery_factory_t*) -> uint32_t { return 1; },
    [](const clap_preset_discovery_factory_t*, uint32_t index) -> const clap_preset_discovery_provider_descriptor_t*
    { return index == 0 ? &providerDescriptor : nullptr; },
    [](const clap_preset_discovery_factory_t*, const clap_preset_discovery_indexer_t* indexer, const char* id)
    { return createProvider(indexer, id); }
};

} // namespace

// A null path becomes empty, which makes init fail and disables every location match.
void setModulePath(const char* path) { modulePath = path != nullptr ? path : ""; }

const clap_preset_discovery_factory_t& presetDiscoveryFactory() noexcept { return factory; }

// The load key is returned unchanged when the location is the module's file. Whether it names a
// preset is not checked here.
juce::String factoryPresetAt(uint32_t locationKind, const char* location, const char* loadKey)
{
    if (loadKey == nullptr || !isModuleFile(locationKind, location))
        return {};
    return juce::String::fromUTF8(loadKey);
}

} // namespace corvane::clap
