// The LV2 bundle as a bare LV2 host meets it: the shared object opened by
// hand, the atom messages on its ports read byte by byte. This is what a host
// that knows nothing of JUCE sees of the parameters' values.

#include "host/PluginHost.h"
#include "model/Parameters.h"

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace corvane;

namespace
{
// The URI never changes with a version: a host's songs name the plug-in by it.
const std::string pluginUri = "https://olvenna.example/plugins/corvane";

/** The host's URI table. */
class UridMap
{
public:
    LV2_URID map(const char* uri)
    {
        const auto [it, added] = ids.emplace(uri, static_cast<LV2_URID>(uris.size() + 1));
        if (added)
            uris.emplace_back(uri);
        return it->second;
    }
    const std::string& unmap(LV2_URID id) const { return uris.at(id - 1); }

    LV2_URID_Map feature{ this, [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/** A value the plug-in sent for a parameter, with the atom type it came in. */
struct SentValue
{
    std::string type;
    double value;
};

/** One instance of the bundle's plug-in, run 512 samples at a time. */
class BareLv2Host
{
public:
    static constexpr uint32_t blockSize = 512;

    BareLv2Host()
    {
        const auto bundle = host::defaultPluginPath().getParentDirectory().getParentDirectory().getChildFile("LV2/Corvane.lv2");
        library = dlopen(bundle.getChildFile("libCorvane.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr)
            return;

        const std::string bundlePath = bundle.getFullPathName().toStdString() + "/";
        instance = descriptor->instantiate(descriptor, 48000.0, bundlePath.c_str(), features.data());
        if (instance == nullptr)
            return;

        // Ports: two audio outputs, then the event input and output, latency,
        // free-wheeling and enabled (the order the description gives them).
        descriptor->connect_port(instance, 0, left.data());
        descriptor->connect_port(instance, 1, right.data());
        descriptor->connect_port(instance, 2, input.data());
        descriptor->connect_port(instance, 3, output.data());
        descriptor->connect_port(instance, 4, &latency);
        descriptor->connect_port(instance, 5, &freeWheeling);
        descriptor->connect_port(instance, 6, &enabled);
        descriptor->activate(instance);
        lv2_atom_forge_init(&forge, &uris.feature);
    }

    ~BareLv2Host()
    {
        if (instance != nullptr)
        {
            descriptor->deactivate(instance);
            descriptor->cleanup(instance);
        }
        // The library stays loaded: JUCE inside it keeps threads and statics
        // that outlive one instance, as in any host that scans once.
    }

    bool isReady() const { return instance != nullptr; }

    LV2_URID urid(const std::string& uri) { return uris.map(uri.c_str()); }

    /** Runs one block with the given messages (written by the callback into
        the input sequence) and returns every patch:Set it sent, by parameter ID. */
    template <typename WriteMessages> std::map<std::string, SentValue> run(WriteMessages&& write)
    {
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(input.data()), input.size() * sizeof(uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        write(*this);
        lv2_atom_forge_pop(&forge, &sequence);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*>(output.data());
        out->atom.type = urid(LV2_ATOM__Chunk);
        out->atom.size = static_cast<uint32_t>(output.size() * sizeof(uint64_t) - sizeof(LV2_Atom));
        descriptor->run(instance, blockSize);

        std::map<std::string, SentValue> sent;
        LV2_ATOM_SEQUENCE_FOREACH(out, event)
        {
            if (event->body.type != urid(LV2_ATOM__Object))
                continue;
            const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event->body);
            if (object->body.otype != urid(LV2_PATCH__Set))
                continue;
            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get(object, urid(LV2_PATCH__property), &property, urid(LV2_PATCH__value), &value, 0);
            if (property == nullptr || value == nullptr || property->type != urid(LV2_ATOM__URID))
                continue;
            const auto& uri = uris.unmap(reinterpret_cast<const LV2_Atom_URID*>(property)->body);
            const auto id = uri.substr(uri.rfind(':') + 1);
            const auto& type = uris.unmap(value->type);
            const auto* body = LV2_ATOM_BODY_CONST(value);
            double number = 0.0;
            if (value->type == urid(LV2_ATOM__Float))
                number = *static_cast<const float*>(body);
            else if (value->type == urid(LV2_ATOM__Int) || value->type == urid(LV2_ATOM__Bool))
                number = *static_cast<const int32_t*>(body);
            sent[id] = { type.substr(type.rfind('#') + 1), number };
        }
        return sent;
    }

    std::map<std::string, SentValue> run()
    {
        return run([](BareLv2Host&) {});
    }

    /** Writes a patch:Get, for one parameter or (empty ID) for all. */
    void patchGet(const std::string& id)
    {
        lv2_atom_forge_frame_time(&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, urid(LV2_PATCH__Get));
        if (!id.empty())
        {
            lv2_atom_forge_key(&forge, urid(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, urid(pluginUri + ":" + id));
        }
        lv2_atom_forge_pop(&forge, &object);
    }

    /** Writes a patch:Set of a float parameter, in its own units. */
    void patchSet(const std::string& id, float value)
    {
        lv2_atom_forge_frame_time(&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object(&forge, &object, 0, urid(LV2_PATCH__Set));
        lv2_atom_forge_key(&forge, urid(LV2_PATCH__property));
        lv2_atom_forge_urid(&forge, urid(pluginUri + ":" + id));
        lv2_atom_forge_key(&forge, urid(LV2_PATCH__value));
        lv2_atom_forge_float(&forge, value);
        lv2_atom_forge_pop(&forge, &object);
    }

    /** The plug-in's state through its state interface, as a host saves it: values by key URI. */
    using SavedState = std::map<std::string, std::vector<char>>;

    SavedState saveState()
    {
        struct Context
        {
            SavedState saved;
            UridMap* uris;
        } context{ {}, &uris };
        const auto* state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
        state->save(
            instance,
            [](LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t, uint32_t)
            {
                auto& c = *static_cast<Context*>(handle);
                const auto* bytes = static_cast<const char*>(value);
                c.saved[c.uris->unmap(key)].assign(bytes, bytes + size);
                return LV2_STATE_SUCCESS;
            },
            &context, 0, nullptr);
        return context.saved;
    }

    /** Restores a state saved by saveState (string values), in this host's URIDs. */
    void restoreState(const SavedState& saved)
    {
        struct Context
        {
            const SavedState* saved;
            UridMap* uris;
        } context{ &saved, &uris };
        const auto* state = static_cast<const LV2_State_Interface*>(descriptor->extension_data(LV2_STATE__interface));
        state->restore(
            instance,
            [](LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                auto& c = *static_cast<Context*>(handle);
                const auto it = c.saved->find(c.uris->unmap(key));
                if (it == c.saved->end())
                    return nullptr;
                *size = it->second.size();
                *type = c.uris->map(LV2_ATOM__String);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return it->second.data();
            },
            &context, 0, nullptr);
    }

private:
    UridMap uris;
    LV2_Options_Option options[2]{ { LV2_OPTIONS_INSTANCE, 0, uris.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                                     uris.map(LV2_ATOM__Int), &maxBlock },
                                   { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    int32_t maxBlock = blockSize;
    LV2_Feature mapFeature{ LV2_URID__map, &uris.feature };
    LV2_Feature optionsFeature{ LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    std::vector<const LV2_Feature*> features{ &mapFeature, &optionsFeature, &boundedFeature, nullptr };

    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle instance = nullptr;
    LV2_Atom_Forge forge{};
    std::vector<float> left = std::vector<float>(blockSize), right = std::vector<float>(blockSize);
    std::vector<uint64_t> input = std::vector<uint64_t>(1024), output = std::vector<uint64_t>(2048);
    float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
};

/** The atom type a parameter's value is declared and sent in. */
std::string expectedType(const ParamSpec& spec)
{
    switch (spec.kind)
    {
        case ParamKind::Bool: return "Bool";
        case ParamKind::Choice: return "Int";
        case ParamKind::Float: break;
    }
    return "Float";
}
} // namespace

TEST(Lv2Messages, EveryValueIsAnnouncedAfterInstantiationInItsDeclaredType)
{
    BareLv2Host host;
    ASSERT_TRUE(host.isReady());
    const auto sent = host.run();
    ASSERT_EQ(sent.size(), static_cast<size_t>(numParameters));
    for (const auto& spec : parameterSpecs)
    {
        SCOPED_TRACE(spec.id);
        const auto it = sent.find(spec.id);
        ASSERT_NE(it, sent.end());
        EXPECT_EQ(it->second.type, expectedType(spec));
        EXPECT_NEAR(it->second.value, spec.defaultValue, 1e-4 * std::max(1.0f, std::abs(spec.defaultValue)));
    }
    // Announced once: a quiet block sends nothing.
    EXPECT_TRUE(host.run().empty());
}

TEST(Lv2Messages, PatchGetIsAnsweredForOneParameterOrForAll)
{
    BareLv2Host host;
    ASSERT_TRUE(host.isReady());
    host.run();

    const auto one = host.run([](BareLv2Host& h) { h.patchGet("cutoff"); });
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(one.at("cutoff").value), 4000.0f);

    // A value the host sets is not echoed back, and is what a later request reads.
    EXPECT_TRUE(host.run([](BareLv2Host& h) { h.patchSet("cutoff", 799.73f); }).empty());
    const auto all = host.run([](BareLv2Host& h) { h.patchGet(""); });
    EXPECT_EQ(all.size(), static_cast<size_t>(numParameters));
    EXPECT_NEAR(all.at("cutoff").value, 799.73, 1e-3);
    EXPECT_FLOAT_EQ(static_cast<float>(all.at("resonance").value), 0.2f);

    // A request for a property the plug-in does not have is not answered with values.
    EXPECT_TRUE(host.run([](BareLv2Host& h) { h.patchGet("noSuchParameter"); }).empty());
}

TEST(Lv2Messages, RestoredValuesAreAnnouncedAfterAStateRestore)
{
    BareLv2Host::SavedState saved;
    {
        BareLv2Host first;
        ASSERT_TRUE(first.isReady());
        first.run(
            [](BareLv2Host& h)
            {
                h.patchSet("cutoff", 750.0f);
                h.patchSet("ampR", 2.5f);
            });
        saved = first.saveState();
        ASSERT_FALSE(saved.empty());
    }

    BareLv2Host second;
    ASSERT_TRUE(second.isReady());
    second.run();
    second.restoreState(saved);
    const auto sent = second.run();
    ASSERT_EQ(sent.size(), static_cast<size_t>(numParameters));
    EXPECT_NEAR(sent.at("cutoff").value, 750.0, 1e-3);
    EXPECT_NEAR(sent.at("ampR").value, 2.5, 1e-5);
    EXPECT_EQ(sent.at("arpOn").type, "Bool");
    EXPECT_EQ(sent.at("arpOn").value, 0.0);
}
