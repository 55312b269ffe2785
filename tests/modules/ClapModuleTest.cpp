// The CLAP module as CLAP hosts meet it: through its C interface (descriptor,
// ports, parameters, texts, state, activation at every rate and block size,
// damaged states), and through the render tool's CLAP host against the VST3.

#include "CorvaneIdentity.h"
#include "host/ClapPlumbing.h"
#include "host/PluginHost.h"
#include "model/Parameters.h"
#include "plugin/clap/ClapTail.h"
#include "support/AllocationCounter.h"
#include "support/PrivateDisplay.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

using namespace corvane;

namespace
{

juce::File builtClapModule()
{
    return host::defaultPluginPath().getParentDirectory().getParentDirectory().getChildFile("CLAP/Corvane.clap");
}

/** The module opened as a CLAP host opens it, and a host that offers nothing. */
struct ClapModule
{
    ClapModule()
    {
        handle = dlopen(builtClapModule().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
        if (entry != nullptr && entry->init(builtClapModule().getFullPathName().toRawUTF8()))
            factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        host.clap_version = CLAP_VERSION;
        host.name = "tests";
        host.vendor = "";
        host.url = "";
        host.version = "1";
        host.host_data = this;
        host.get_extension = [](const clap_host_t* h, const char* id) -> const void*
        {
            const auto& self = *static_cast<const ClapModule*>(h->host_data);
            if (self.offersThreadCheck && std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0)
                return &self.threadCheck;
            if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
                return &self.hostParams;
            if (std::strcmp(id, CLAP_EXT_STATE) == 0)
                return &self.hostState;
            return self.offersTimers && std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0 ? &self.timers : nullptr;
        };
        host.request_restart = [](const clap_host_t*) {};
        host.request_process = [](const clap_host_t*) {};
        host.request_callback = [](const clap_host_t* h) { ++static_cast<const ClapModule*>(h->host_data)->callbacksAsked; };
    }

    ~ClapModule()
    {
        if (factory != nullptr)
            entry->deinit();
        if (handle != nullptr)
            dlclose(handle);
    }

    /** A plug-in, destroyed when it goes (so that a failed check cannot leave
        it alive while the module closes). */
    using Plugin = std::unique_ptr<const clap_plugin_t, void (*)(const clap_plugin_t*)>;

    Plugin create() const
    {
        const auto* plugin = factory->create_plugin(factory, &host, factory->get_plugin_descriptor(factory, 0)->id);
        if (plugin != nullptr)
            plugin->init(plugin);
        return Plugin(plugin, [](const clap_plugin_t* p) { p->destroy(p); });
    }

    template <typename Extension> static const Extension* extension(const clap_plugin_t* plugin, const char* id)
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }

    mutable std::atomic<int> callbacksAsked{ 0 }; // main-thread callbacks the plug-in asked for

    // What the plug-in tells the host: value rescans, flush requests, a song changed.
    static ClapModule& self(const clap_host_t* h) { return *static_cast<ClapModule*>(h->host_data); }
    std::atomic<int> valueRescans{ 0 }, otherRescans{ 0 }, flushesAsked{ 0 }, dirtyMarks{ 0 };
    const clap_host_params_t hostParams{ [](const clap_host_t* h, clap_param_rescan_flags flags)
                                         { ++(flags == CLAP_PARAM_RESCAN_VALUES ? self(h).valueRescans : self(h).otherRescans); },
                                         [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
                                         [](const clap_host_t* h) { ++self(h).flushesAsked; } };
    const clap_host_state_t hostState{ [](const clap_host_t* h) { ++self(h).dirtyMarks; } };

    // Threads told apart: the main thread is the one the module was opened
    // on, any other is an audio thread.
    bool offersThreadCheck = false;
    const std::thread::id mainThread = std::this_thread::get_id();
    const clap_host_thread_check_t threadCheck{
        [](const clap_host_t* h)
        { return std::this_thread::get_id() == static_cast<const ClapModule*>(h->host_data)->mainThread; },
        [](const clap_host_t* h)
        { return std::this_thread::get_id() != static_cast<const ClapModule*>(h->host_data)->mainThread; }
    };

    // Timers for the window (the test calls them): one id, its period kept.
    bool offersTimers = false;
    clap_id timerId = CLAP_INVALID_ID;
    const clap_host_timer_support_t timers{ [](const clap_host_t* h, uint32_t period, clap_id* id)
                                            {
                                                auto& self = *static_cast<ClapModule*>(h->host_data);
                                                if (period == 0 || self.timerId != CLAP_INVALID_ID)
                                                    return false;
                                                *id = self.timerId = 7;
                                                return true;
                                            },
                                            [](const clap_host_t* h, clap_id id)
                                            {
                                                auto& self = *static_cast<ClapModule*>(h->host_data);
                                                if (id != self.timerId)
                                                    return false;
                                                self.timerId = CLAP_INVALID_ID;
                                                return true;
                                            } };

    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    clap_host_t host{};
};

/** Events in time order, as a host hands them over. */
struct Events
{
    void note(uint16_t type, uint32_t time, int16_t key, double velocity, int16_t channel = 0, int16_t port = 0)
    {
        clap_event_note_t e{};
        e.header = { sizeof(clap_event_note_t), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        e.note_id = -1;
        e.port_index = port;
        e.channel = channel;
        e.key = key;
        e.velocity = velocity;
        list.add(e.header);
    }

    void value(uint32_t time, clap_id id, double v) { list.add(host::valueEvent(time, id, v).header); }

    const clap_input_events_t* input() const { return list.get(); }

    host::InputEvents list;
};

const clap_output_events_t* ignoredOutput()
{
    static const clap_output_events_t out{ nullptr,
                                           [](const clap_output_events_t*, const clap_event_header_t*) { return true; } };
    return &out;
}

/** Runs one process call over frames samples into left and right. */
clap_process_status processBlock(const clap_plugin_t* plugin, std::vector<float>& left, std::vector<float>& right, Events& events)
{
    float* channels[2] = { left.data(), right.data() };
    clap_audio_buffer_t out{};
    out.data32 = channels;
    out.channel_count = 2;
    clap_process_t process{};
    process.steady_time = -1;
    process.frames_count = static_cast<uint32_t>(left.size());
    process.audio_outputs = &out;
    process.audio_outputs_count = 1;
    process.in_events = events.input();
    process.out_events = ignoredOutput();
    return plugin->process(plugin, &process);
}

std::vector<uint8_t> saveState(const clap_plugin_t* plugin)
{
    host::MemoryOutputStream out;
    EXPECT_TRUE(ClapModule::extension<clap_plugin_state_t>(plugin, CLAP_EXT_STATE)->save(plugin, &out.stream));
    return out.bytes;
}

bool loadState(const clap_plugin_t* plugin, const std::vector<uint8_t>& bytes)
{
    host::MemoryInputStream in(bytes.data(), bytes.size());
    return ClapModule::extension<clap_plugin_state_t>(plugin, CLAP_EXT_STATE)->load(plugin, &in.stream);
}

clap_id idOf(const clap_plugin_t* plugin, const char* name)
{
    const auto* params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
    for (uint32_t i = 0; i < params->count(plugin); ++i)
    {
        clap_param_info_t info{};
        params->get_info(plugin, i, &info);
        if (std::strcmp(info.name, name) == 0)
            return info.id;
    }
    return CLAP_INVALID_ID;
}

} // namespace

TEST(ClapModule, DescribesOneInstrumentWithItsPorts)
{
    const ClapModule module;
    ASSERT_NE(module.factory, nullptr) << builtClapModule().getFullPathName();
    ASSERT_EQ(module.factory->get_plugin_count(module.factory), 1u);
    const auto* d = module.factory->get_plugin_descriptor(module.factory, 0);
    // The id never changes with a version: a host's songs name the plug-in by it.
    EXPECT_STREQ(d->id, "example.olvenna.corvane");
    EXPECT_STREQ(d->name, CORVANE_NAME);
    EXPECT_STREQ(d->vendor, CORVANE_VENDOR);
    EXPECT_STREQ(d->version, CORVANE_VERSION);
    std::set<std::string> features;
    for (auto** f = d->features; *f != nullptr; ++f)
        features.insert(*f);
    EXPECT_EQ(features, (std::set<std::string>{ "instrument", "synthesizer", "stereo" }));

    const auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    ASSERT_NE(plugin, nullptr);
    const auto* audio = ClapModule::extension<clap_plugin_audio_ports_t>(plugin, CLAP_EXT_AUDIO_PORTS);
    const auto* notes = ClapModule::extension<clap_plugin_note_ports_t>(plugin, CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(audio->count(plugin, true), 0u);
    ASSERT_EQ(audio->count(plugin, false), 1u);
    clap_audio_port_info_t out{};
    ASSERT_TRUE(audio->get(plugin, 0, false, &out));
    EXPECT_EQ(out.channel_count, 2u);
    EXPECT_STREQ(out.port_type, CLAP_PORT_STEREO);
    EXPECT_EQ(notes->count(plugin, false), 0u);
    ASSERT_EQ(notes->count(plugin, true), 1u);
    clap_note_port_info_t in{};
    ASSERT_TRUE(notes->get(plugin, 0, true, &in));
    EXPECT_EQ(in.supported_dialects, static_cast<uint32_t>(CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI));
    EXPECT_EQ(ClapModule::extension<clap_plugin_latency_t>(plugin, CLAP_EXT_LATENCY)->get(plugin), 0u);
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));
    EXPECT_EQ(ClapModule::extension<clap_plugin_tail_t>(plugin, CLAP_EXT_TAIL)->get(plugin), 8u * 48000u);
    plugin->deactivate(plugin);
}

TEST(ClapModule, ParametersAreTheTablesWithStableIdsAndTextsThatReadBack)
{
    const ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    const auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);
    ASSERT_EQ(params->count(plugin), static_cast<uint32_t>(numParameters));
    const std::set<std::string> modules{ "Oscillators", "Filter", "Modulation", "Arp / Gate", "Effects", "Macros" };
    std::set<clap_id> ids;
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& spec = parameterSpecs[static_cast<size_t>(i)];
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(plugin, static_cast<uint32_t>(i), &info));
        SCOPED_TRACE(spec.id);
        ids.insert(info.id);
        EXPECT_STREQ(info.name, spec.name);
        // A continuous parameter as its knob's 0..1 position (as its VST3 lane
        // moves), a stepped one in its own units.
        const bool stepped = !isContinuous(spec);
        const double expectedDefault =
            stepped ? static_cast<double>(spec.defaultValue) : makeRange(spec).convertTo0to1(spec.defaultValue);
        EXPECT_EQ(info.min_value, stepped ? static_cast<double>(spec.minValue) : 0.0);
        EXPECT_EQ(info.max_value, stepped ? static_cast<double>(spec.maxValue) : 1.0);
        EXPECT_NEAR(info.default_value, expectedDefault, 1e-6);
        EXPECT_NE(info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, stepped);
        EXPECT_TRUE(modules.count(info.module) == 1) << info.module;
        double value = 0.0;
        ASSERT_TRUE(params->get_value(plugin, info.id, &value));
        EXPECT_NEAR(value, expectedDefault, 1e-6);

        // The default's text reads back as the default.
        char text[256]{};
        ASSERT_TRUE(params->value_to_text(plugin, info.id, info.default_value, text, sizeof text));
        double back = 0.0;
        ASSERT_TRUE(params->text_to_value(plugin, info.id, text, &back)) << text;
        EXPECT_NEAR(back, info.default_value, 0.01 * (info.max_value - info.min_value)) << text;
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(numParameters));
    // Ids made from the IDs: these are what saved songs' automation refers to,
    // in this version and every later one.
    EXPECT_EQ(idOf(plugin, "Cutoff"), 0x6b62f120u);
    EXPECT_EQ(idOf(plugin, "Osc 1 Wave"), 0xe2d89f0eu);
}

/** A continuous parameter's CLAP value for a value in its own units: its knob's 0..1 position. */
double positionOf(Param parameter, float value) { return makeRange(specOf(parameter)).convertTo0to1(value); }

/** What a host hears back from the plug-in: parameter events in order, as
    (type, id, value). */
struct Heard
{
    struct Event
    {
        uint16_t type;
        clap_id id;
        double value;
    };
    std::vector<Event> events;
    clap_output_events_t out{
        this,
        [](const clap_output_events_t* l, const clap_event_header_t* e)
        {
            auto& heard = *static_cast<Heard*>(l->ctx);
            if (e->type == CLAP_EVENT_PARAM_VALUE)
            {
                const auto& v = *reinterpret_cast<const clap_event_param_value_t*>(e);
                heard.events.push_back({ e->type, v.param_id, v.value });
            }
            else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
                heard.events.push_back({ e->type, reinterpret_cast<const clap_event_param_gesture_t*>(e)->param_id, 0.0 });
            return true;
        }
    };
};

TEST(ClapModule, StateRoundTripsExactlyAndTellsTheHostOnlyToReadTheValuesAgain)
{
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    const auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
    Events changes;
    changes.value(0, idOf(plugin, "Cutoff"), positionOf(Param::cutoff, 812.5f));
    changes.value(0, idOf(plugin, "Osc 1 Wave"), 2.0);
    // A value whose position, converted once more, is not where it started.
    changes.value(0, idOf(plugin, "Osc 2 Cents"), positionOf(Param::osc2Cents, -6.0f));
    Heard whileSetting;
    params->flush(plugin, changes.input(), &whileSetting.out);
    EXPECT_TRUE(whileSetting.events.empty()) << "the host's own values came back";
    const auto saved = saveState(plugin);

    const auto otherOwned = module.create();
    const auto* other = otherOwned.get();
    module.valueRescans = 0;
    ASSERT_TRUE(loadState(other, saved));
    double cutoff = 0.0, wave = 0.0;
    params->get_value(other, idOf(other, "Cutoff"), &cutoff);
    params->get_value(other, idOf(other, "Osc 1 Wave"), &wave);
    EXPECT_NEAR(cutoff, positionOf(Param::cutoff, 812.5f), 1e-6);
    EXPECT_EQ(wave, 2.0);
    EXPECT_EQ(saveState(other), saved) << "the values moved on their first load";

    // A state the host loads is the host's own change: one rescan of the
    // values once the load is done (from the main-thread callback it asks
    // for), none of them echoed as events (a host writing automation would
    // record them), and the song not marked changed.
    EXPECT_EQ(module.valueRescans.load(), 0) << "a rescan during the load";
    ASSERT_GE(module.callbacksAsked.load(), 1);
    other->on_main_thread(other);
    EXPECT_EQ(module.valueRescans.load(), 1);
    EXPECT_EQ(module.otherRescans.load(), 0);
    EXPECT_EQ(module.dirtyMarks.load(), 0);
    Heard heard;
    Events none;
    params->flush(other, none.input(), &heard.out);
    params->flush(plugin, none.input(), &heard.out);
    EXPECT_TRUE(heard.events.empty()) << "the host's own changes came back later";
}

TEST(ClapModule, StatesThatRestoreNothingAreRefusedAndTheSoundIsKept)
{
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    const auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
    const auto* state = ClapModule::extension<clap_plugin_state_t>(plugin, CLAP_EXT_STATE);
    Events changes;
    changes.value(0, idOf(plugin, "Cutoff"), positionOf(Param::cutoff, 812.5f));
    params->flush(plugin, changes.input(), ignoredOutput());
    const auto good = saveState(plugin);
    const auto sourceOwned = module.create();
    const auto other = saveState(sourceOwned.get()); // the defaults

    // A stream as hosts hand them over: chunks of at most `most` bytes, an
    // error after `failAfter` bytes, or a claim of more bytes than asked for.
    struct Stream
    {
        const std::vector<uint8_t>* bytes;
        size_t at, most, failAfter;
        bool overclaims;
    };
    const auto load = [&](const std::vector<uint8_t>& bytes, size_t most, size_t failAfter, bool overclaims)
    {
        Stream reader{ &bytes, 0, most, failAfter, overclaims };
        clap_istream_t stream{ &reader,
                               [](const clap_istream_t* s, void* into, uint64_t size) -> int64_t
                               {
                                   auto& r = *static_cast<Stream*>(s->ctx);
                                   if (r.at >= r.failAfter)
                                       return -1;
                                   const auto n = std::min({ static_cast<size_t>(size), r.bytes->size() - r.at, r.most });
                                   std::memcpy(into, r.bytes->data() + r.at, n);
                                   r.at += n;
                                   return static_cast<int64_t>(r.overclaims && n > 0 ? size + 1 : n);
                               } };
        return state->load(plugin, &stream);
    };
    const size_t whole = SIZE_MAX;
    auto notOurs = good;
    const std::string root = "<PARAMETERS";
    const auto tag = std::search(notOurs.begin(), notOurs.end(), root.begin(), root.end());
    ASSERT_NE(tag, notOurs.end());
    tag[1] = 'Q'; // another root element: not a state of ours
    const struct
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        size_t most, failAfter;
        bool overclaims, restores;
    } cases[] = {
        { "a whole state", &good, whole, whole, false, true },
        { "a byte at a time", &other, 1, whole, false, true },
        { "seven bytes at a time", &good, 7, whole, false, true },
        { "an error half-way", &other, 64, other.size() / 2, false, false },
        { "more bytes claimed than asked for", &other, whole, whole, true, false },
        { "not a state of ours", &notOurs, whole, whole, false, false },
        { "nothing", nullptr, whole, whole, false, false },
    };
    const std::vector<uint8_t> empty;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load(good, whole, whole, false));
        EXPECT_EQ(load(c.bytes != nullptr ? *c.bytes : empty, c.most, c.failAfter, c.overclaims), c.restores);
        if (!c.restores)
            EXPECT_EQ(saveState(plugin), good) << "a refused state changed the sound";
        else
            EXPECT_EQ(saveState(plugin), *c.bytes);
    }
}

TEST(ClapModule, TextsShowUnitsAndReadBackAtEveryValue)
{
    const ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    const auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
    const auto text = [&](clap_id id, double value)
    {
        char buffer[256]{};
        EXPECT_TRUE(params->value_to_text(plugin, id, value, buffer, sizeof buffer));
        return std::string(buffer);
    };

    // Text, value, text again: the same text, for every parameter at 1,000
    // values across its range (as a host's generic control round-trips them).
    std::mt19937 random(91);
    for (uint32_t i = 0; i < params->count(plugin); ++i)
    {
        clap_param_info_t info{};
        ASSERT_TRUE(params->get_info(plugin, i, &info));
        SCOPED_TRACE(info.name);
        for (int k = 0; k < 1000; ++k)
        {
            const double jitter = std::uniform_real_distribution<double>(0.0, 1.0 / 999.0)(random);
            const double value = info.min_value + (info.max_value - info.min_value) * std::min(1.0, k / 999.0 + jitter);
            const auto first = text(info.id, value);
            double back = 0.0;
            ASSERT_TRUE(params->text_to_value(plugin, info.id, first.c_str(), &back)) << first;
            ASSERT_EQ(text(info.id, back), first) << "at " << value;
        }
    }

    // What a host shows, and what it may read: the shown text, the bare number
    // in the parameter's own units, the number with either unit.
    const auto position = [](Param p, float units) { return positionOf(p, units); };
    const struct
    {
        const char* name;
        double value;
        const char* shown;
    } shown[] = {
        { "Cutoff", position(Param::cutoff, 4000.0f), "4.00 kHz" },
        { "Cutoff", position(Param::cutoff, 483.0f), "483 Hz" },
        { "Delay High Pass", position(Param::delayLow, 27.5439f), "27.5 Hz" },
        { "Output", position(Param::outputGain, 0.8f), "-1.94 dB" },
        { "Output", 0.0, "-inf dB" },
        { "Amp Attack", position(Param::ampA, 0.12f), "120 ms" },
        { "Amp Release", position(Param::ampR, 2.2f), "2.20 s" },
        { "Reverb Pre Delay", position(Param::reverbPreDelay, 20.0f), "20.0 ms" },
        { "Osc 2 Cents", position(Param::osc2Cents, -6.0f), "-6.00 cents" },
        { "Osc 2 Semitones", 7.0, "7 semitones" },
        { "Unison Voices", 3.0, "3 voices" },
        { "Resonance", position(Param::resonance, 0.2f), "0.20" },
        { "Osc 1 Wave", 2.0, specOf(Param::osc1Wave).choices[2] },
        { "Arpeggiator", 1.0, "On" },
    };
    for (const auto& c : shown)
        EXPECT_EQ(text(idOf(plugin, c.name), c.value), c.shown) << c.name;

    const struct
    {
        const char* name;
        const char* typed;
        Param parameter;
        float units; // NaN: not a value of this parameter
    } read[] = {
        { "Cutoff", "4.00 kHz", Param::cutoff, 4000.0f },
        { "Cutoff", "4000", Param::cutoff, 4000.0f },
        { "Cutoff", " 812.5 hz ", Param::cutoff, 812.5f },
        { "Cutoff", "99 kHz", Param::cutoff, 20000.0f },
        { "Output", "0 dB", Param::outputGain, 1.0f },
        { "Output", "-inf dB", Param::outputGain, 0.0f },
        { "Output", "1.5", Param::outputGain, 1.5f },
        { "Amp Attack", "120 ms", Param::ampA, 0.12f },
        { "Amp Attack", "0.12", Param::ampA, 0.12f },
        { "Amp Attack", "0.12 s", Param::ampA, 0.12f },
        { "Osc 2 Semitones", "-7 semitones", Param::osc2Semis, -7.0f },
        { "Osc 1 Wave", specOf(Param::osc1Wave).choices[2], Param::osc1Wave, 2.0f },
        { "Osc 1 Wave", "1", Param::osc1Wave, 1.0f },
        { "Arpeggiator", "off", Param::arpOn, 0.0f },
        { "Cutoff", "loud", Param::cutoff, NAN },
        { "Cutoff", "4 parsecs", Param::cutoff, NAN },
        { "Cutoff", "", Param::cutoff, NAN },
        { "Osc 1 Wave", "Kazoo", Param::osc1Wave, NAN },
    };
    for (const auto& c : read)
    {
        double value = -1.0;
        const bool taken = params->text_to_value(plugin, idOf(plugin, c.name), c.typed, &value);
        ASSERT_EQ(taken, !std::isnan(c.units)) << c.name << " \"" << c.typed << "\"";
        if (!taken)
            continue;
        const auto& spec = specOf(c.parameter);
        const bool stepped = !isContinuous(spec);
        const double units = stepped ? value : makeRange(spec).convertFrom0to1(static_cast<float>(value));
        EXPECT_NEAR(units, c.units, 1e-4 * (1.0 + std::abs(c.units))) << c.name << " \"" << c.typed << "\"";
    }
}

/** A host's start of play: the plug-in activated at a rate for blocks of up
    to maxBlock samples, and processing; and its end. */
void startPlaying(const clap_plugin_t* plugin, double rate, uint32_t maxBlock)
{
    EXPECT_TRUE(plugin->activate(plugin, rate, 1, maxBlock));
    EXPECT_TRUE(plugin->start_processing(plugin));
}

void stopPlaying(const clap_plugin_t* plugin)
{
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
}

/** A plug-in playing for the lifetime of this object. */
struct Playing
{
    Playing(const clap_plugin_t* p, double rate, uint32_t maxBlock) : plugin(p) { startPlaying(plugin, rate, maxBlock); }
    ~Playing() { stopPlaying(plugin); }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;
    const clap_plugin_t* plugin;
};

/** A plug-in playing as a host plays it: one block of 256 at 48 kHz at a time,
    its left channel kept. */
struct Player
{
    explicit Player(const ClapModule& module) : owned(module.create()), plugin(owned.get())
    {
        params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);
        activate();
    }
    ~Player() { stopPlaying(plugin); }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    void activate() { startPlaying(plugin, 48000.0, 256); }
    void set(const char* name, double value)
    {
        Events e;
        e.value(0, idOf(plugin, name), value);
        params->flush(plugin, e.input(), ignoredOutput());
    }
    std::vector<float> play(Events& events)
    {
        std::vector<float> left(256), right(256);
        EXPECT_EQ(processBlock(plugin, left, right, events), CLAP_PROCESS_CONTINUE);
        taken.insert(taken.end(), left.begin(), left.end());
        return left;
    }
    std::vector<float> play()
    {
        Events none;
        return play(none);
    }

    ClapModule::Plugin owned;
    const clap_plugin_t* plugin;
    const clap_plugin_params_t* params = nullptr;
    std::vector<float> taken;
};

float loudest(const std::vector<float>& samples, size_t from = 0)
{
    float most = 0.0f;
    for (size_t i = from; i < samples.size(); ++i)
        most = std::isnan(samples[i]) ? INFINITY : std::max(most, std::abs(samples[i]));
    return most;
}

TEST(ClapModule, ResetSilencesAtOnceAndTheNextNoteSoundsAsAfterActivation)
{
    const ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    // Two instances with the same history: a chord into long tails (delay,
    // reverb, a slow release, the arpeggiator's steps), let go.
    std::vector<std::unique_ptr<Player>> players;
    for (int n = 0; n < 2; ++n)
    {
        players.push_back(std::make_unique<Player>(module));
        auto& p = *players.back();
        p.set("Delay Mix", positionOf(Param::delayMix, 0.5f));
        p.set("Reverb Mix", positionOf(Param::reverbMix, 0.6f));
        p.set("Amp Release", positionOf(Param::ampR, 3.0f));
        p.set("Phaser Mix", positionOf(Param::phaserMix, 0.5f));
        p.set("Trance Gate", 1.0);
        Events chord;
        for (const int16_t key : { 57, 60, 64 })
            chord.note(CLAP_EVENT_NOTE_ON, 0, key, 0.9);
        p.play(chord);
        for (int b = 0; b < 20; ++b)
            p.play();
        Events release;
        for (const int16_t key : { 57, 60, 64 })
            release.note(CLAP_EVENT_NOTE_OFF, 0, key, 0.0);
        p.play(release);
        EXPECT_GT(loudest(p.play()), 1e-3f) << "the tails ring";
    }
    auto& reset = *players[0];
    auto& reactivated = *players[1];
    reset.plugin->reset(reset.plugin);
    EXPECT_EQ(loudest(reset.play()), 0.0f) << "sound after the reset";
    stopPlaying(reactivated.plugin);
    reactivated.activate();
    reactivated.play();

    // Values untouched: a note sounds with them as after a fresh activation.
    std::vector<float> afterReset, afterActivation;
    for (auto* p : { &reset, &reactivated })
    {
        auto& into = p == &reset ? afterReset : afterActivation;
        Events note;
        note.note(CLAP_EVENT_NOTE_ON, 0, 62, 0.8);
        into = p->play(note);
        for (int b = 0; b < 30; ++b)
        {
            const auto block = p->play();
            into.insert(into.end(), block.begin(), block.end());
        }
    }
    EXPECT_GT(loudest(afterReset), 1e-3f);
    ASSERT_EQ(afterReset.size(), afterActivation.size());
    size_t differing = 0;
    for (size_t i = 0; i < afterReset.size(); ++i)
        differing += std::equal_to<float>()(afterReset[i], afterActivation[i]) ? 0u : 1u;
    EXPECT_EQ(differing, 0u);
}

TEST(ClapModule, ChokesEndNotesAtOnceAndWildcardsMatchEveryNote)
{
    const ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    // Two notes held, then at sample 100 of the fifth block one of the ends
    // below; a slow release keeps a released note sounding.
    const auto take = [&](const std::function<void(Events&)>& ending)
    {
        Player p(module);
        p.set("Amp Release", positionOf(Param::ampR, 2.0f));
        Events start;
        start.note(CLAP_EVENT_NOTE_ON, 0, 60, 0.9);
        start.note(CLAP_EVENT_NOTE_ON, 0, 67, 0.9);
        p.play(start);
        for (int b = 0; b < 3; ++b)
            p.play();
        Events end;
        ending(end);
        p.play(end);
        for (int b = 0; b < 4; ++b)
            p.play();
        return p.taken;
    };
    const auto releasedBoth = take(
        [](Events& e)
        {
            e.note(CLAP_EVENT_NOTE_OFF, 100, 60, 0.0);
            e.note(CLAP_EVENT_NOTE_OFF, 100, 67, 0.0);
        });
    // 5 ms on: the voices' own sound ends at the choke, the output's filters
    // ring out within a few milliseconds.
    const auto afterEnd = size_t{ 4 * 256 + 100 + 256 };
    EXPECT_GT(loudest(releasedBoth, afterEnd), 1e-3f) << "a release sounds on";

    // Key, channel and port -1: every note, as one note-off per note would.
    const auto wildcardOff = take([](Events& e) { e.note(CLAP_EVENT_NOTE_OFF, 100, -1, 0.0, -1, -1); });
    EXPECT_TRUE(wildcardOff == releasedBoth) << "a note-off for every key";
    const auto anyChannel = take(
        [](Events& e)
        {
            e.note(CLAP_EVENT_NOTE_OFF, 100, 60, 0.0, -1, -1);
            e.note(CLAP_EVENT_NOTE_OFF, 100, 67, 0.0, -1, 0);
        });
    EXPECT_TRUE(anyChannel == releasedBoth) << "a note-off on any channel and port";

    // A choke ends its note at once, no release: the other note sounds on.
    const auto chokedOne = take([](Events& e) { e.note(CLAP_EVENT_NOTE_CHOKE, 100, 67, 0.0); });
    const auto releasedOne = take([](Events& e) { e.note(CLAP_EVENT_NOTE_OFF, 100, 67, 0.0); });
    EXPECT_GT(loudest(chokedOne, afterEnd), 1e-3f) << "the other note";
    EXPECT_FALSE(chokedOne == releasedOne) << "a choke released its note";
    const auto chokedAll = take([](Events& e) { e.note(CLAP_EVENT_NOTE_CHOKE, 100, -1, 0.0, -1, -1); });
    EXPECT_LT(loudest(chokedAll, afterEnd), 1e-6f) << "every note choked";
    EXPECT_GT(loudest(chokedAll), 1e-3f);
    for (size_t i = 0; i < 4 * 256 + 100; ++i)
        ASSERT_EQ(chokedAll[i], releasedBoth[i]) << "before the choke, at " << i;
}

TEST(ClapModule, PlaysAtEveryRateAndBlockSizeWithEventsAtTheEdges)
{
    const ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (uint32_t block : { 1u, 64u, 4096u })
        {
            SCOPED_TRACE(juce::String(rate) + " Hz, blocks of " + juce::String(block));
            const auto pluginOwned = module.create();
            const auto* plugin = pluginOwned.get();
            const Playing playing(plugin, rate, block);
            std::vector<float> left(block), right(block), played;
            // The note held for 0.1 s (its note-off on a block's last sample),
            // then half a second of its release.
            const int blocks = static_cast<int>(std::ceil(0.1 * rate / block));
            const int releaseBlocks = static_cast<int>(std::ceil(0.5 * rate / block));
            for (int b = 0; b < blocks + releaseBlocks; ++b)
            {
                Events events;
                if (b == 0)
                    events.note(CLAP_EVENT_NOTE_ON, 0, 57, 0.8);
                if (b == blocks - 1)
                    events.note(CLAP_EVENT_NOTE_OFF, block - 1, 57, 0.0);
                ASSERT_NE(processBlock(plugin, left, right, events), CLAP_PROCESS_ERROR);
                played.insert(played.end(), left.begin(), left.end());
            }
            // While the note is held it sounds throughout: the output stage
            // silences a non-finite sample, which would leave a run of exact
            // zeros here (a saw crosses zero between samples, not on a run).
            const auto held = static_cast<size_t>(blocks) * block;
            int zeros = 0, longest = 0;
            double energy = 0.0;
            for (size_t i = static_cast<size_t>(0.005 * rate); i < held; ++i)
            {
                zeros = played[i] == 0.0f ? zeros + 1 : 0;
                longest = std::max(longest, zeros);
                energy += static_cast<double>(played[i]) * played[i];
            }
            EXPECT_GT(energy, 1e-3);
            EXPECT_LT(longest, 8) << "a run of exact zeros in a held note";
            // The note-off on the last sample took effect: the release has ended.
            float tail = 0.0f;
            for (size_t i = played.size() - static_cast<size_t>(0.05 * rate); i < played.size(); ++i)
                tail = std::max(tail, std::abs(played[i]));
            EXPECT_LT(tail, 1e-3f) << "the note did not end";
        }
}

TEST(ClapModule, AsksForTheHostsMainThreadWhileItPlaysAndRunsNoTimerWithoutItsWindow)
{
    // JUCE's messages are dispatched on the host's main thread: from callbacks
    // asked for while playing (one outstanding at a time, about ten a second),
    // and from the host's timer only while the window is open, so that an
    // idle instance costs the host nothing.
    for (const bool offersTimers : { false, true })
    {
        SCOPED_TRACE(offersTimers ? "with timers" : "without timers");
        ClapModule module;
        ASSERT_NE(module.factory, nullptr);
        module.offersTimers = offersTimers;
        const auto pluginOwned = module.create();
        const auto* plugin = pluginOwned.get();
        startPlaying(plugin, 48000.0, 256);
        std::vector<float> left(256), right(256);
        Events events;
        int served = 0;
        for (int block = 0; block < 375; ++block) // 2 s
        {
            processBlock(plugin, left, right, events);
            if (module.callbacksAsked > served)
            {
                ++served;
                plugin->on_main_thread(plugin);
            }
        }
        stopPlaying(plugin);
        EXPECT_EQ(module.timerId, CLAP_INVALID_ID) << "a timer with the window closed";
        EXPECT_GE(module.callbacksAsked.load(), 18);
        EXPECT_LE(module.callbacksAsked.load(), 21);
    }
}

TEST(ClapModule, RefusesMainThreadCallsOnTheWrongThreadButNeverAudio)
{
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    module.offersThreadCheck = true;
    const auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* state = ClapModule::extension<clap_plugin_state_t>(plugin, CLAP_EXT_STATE);
    const auto onAudioThread = [](auto&& call)
    {
        std::thread thread(call);
        thread.join();
    };
    std::vector<float> left(256), right(256);
    Events events;
    events.note(CLAP_EVENT_NOTE_ON, 0, 57, 1.0);

    bool activated = true;
    onAudioThread([&] { activated = plugin->activate(plugin, 48000.0, 1, 256); });
    EXPECT_FALSE(activated) << "activation off the main thread";
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 256));
    // Thread-check is the host's debugging aid: a host that marks its threads
    // wrongly still gets its sound.
    EXPECT_EQ(processBlock(plugin, left, right, events), CLAP_PROCESS_CONTINUE) << "processing on the main thread";
    EXPECT_GT(std::abs(left.back()), 1e-4f) << "the note sounds";
    clap_process_status status = CLAP_PROCESS_ERROR;
    onAudioThread([&] { status = processBlock(plugin, left, right, events); });
    EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);

    const auto saved = saveState(plugin);
    bool loaded = true;
    onAudioThread([&] { loaded = loadState(plugin, saved); });
    EXPECT_FALSE(loaded) << "a state loaded off the main thread";
    EXPECT_TRUE(loadState(plugin, saved));
    onAudioThread(
        [&]
        {
            clap_ostream_t discard{ nullptr, [](const clap_ostream_t*, const void*, uint64_t size)
                                    { return static_cast<int64_t>(size); } };
            EXPECT_FALSE(state->save(plugin, &discard)) << "a state saved off the main thread";
        });

    onAudioThread([&] { plugin->deactivate(plugin); });
    EXPECT_FALSE(plugin->activate(plugin, 48000.0, 1, 256)) << "still active: deactivation off the main thread refused";
    plugin->deactivate(plugin);
    EXPECT_TRUE(plugin->activate(plugin, 44100.0, 1, 512));
    plugin->deactivate(plugin);
}

TEST(ClapModule, TheWindowOpensInTheHostsWindowAgainAndAgainWhileItPlays)
{
    ASSERT_TRUE(corvane::test::usePrivateDisplay()) << "no Xvfb";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // As a host's toolkit does: X errors are reported, not fatal (JUCE sets
    // properties whose atoms a bare X server may lack).
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    {
        // Listed (as scanners look for it), but not opened: nothing would drive it.
        const auto withoutTimersOwned = module.create();
        const auto* withoutTimers = withoutTimersOwned.get();
        const auto* undriven = ClapModule::extension<clap_plugin_gui_t>(withoutTimers, CLAP_EXT_GUI);
        ASSERT_NE(undriven, nullptr);
        EXPECT_FALSE(undriven->create(withoutTimers, CLAP_WINDOW_API_X11, false));
    }
    module.offersTimers = true;
    auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* gui = ClapModule::extension<clap_plugin_gui_t>(plugin, CLAP_EXT_GUI);
    const auto* timer = ClapModule::extension<clap_plugin_timer_support_t>(plugin, CLAP_EXT_TIMER_SUPPORT);
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_WAYLAND, false));

    // Sound plays on an audio thread all along.
    startPlaying(plugin, 48000.0, 256);
    std::atomic<bool> playing{ true };
    std::atomic<int> blocks{ 0 };
    std::thread audio;
    const auto stopAudio = [&]
    {
        playing = false;
        if (audio.joinable())
            audio.join();
    };
    const std::unique_ptr<void, std::function<void(void*)>> audioStops(&playing, [&](void*) { stopAudio(); });
    audio = std::thread(
        [&]
        {
            // Paced as a sound card paces it: a block of 256 samples every 5.3 ms.
            std::vector<float> left(256), right(256);
            Events events;
            events.note(CLAP_EVENT_NOTE_ON, 0, 57, 0.9);
            auto due = std::chrono::steady_clock::now();
            while (playing)
            {
                processBlock(plugin, left, right, events);
                events.list.clear();
                ++blocks;
                due += std::chrono::microseconds(256 * 1000000 / 48000);
                std::this_thread::sleep_until(due);
            }
        });

    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1400, 1000, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    const auto children = [&]
    {
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        XQueryTree(display, parent, &root, &up, &list, &count);
        if (list != nullptr)
            XFree(list);
        return count;
    };
    const auto pump = [&]
    {
        for (int t = 0; t < 30; ++t)
        {
            timer->on_timer(plugin, module.timerId);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XSync(display, False);
    };
    // What the window shows: the colours of a grid of its pixels (a window
    // that is never drawn shows one, the host window's black).
    const auto coloursShown = [&]
    {
        XImage* image = XGetImage(display, parent, 0, 0, 1200, 900, AllPlanes, ZPixmap);
        if (image == nullptr)
            return size_t{ 0 };
        std::set<unsigned long> colours;
        for (int y = 0; y < 900; y += 9)
            for (int x = 0; x < 1200; x += 9)
                colours.insert(image->f.get_pixel(image, x, y));
        image->f.destroy_image(image);
        return colours.size();
    };
    EXPECT_EQ(module.timerId, CLAP_INVALID_ID) << "a timer before the window opens";
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("opening " + std::to_string(round + 1));
        ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = parent;
        ASSERT_TRUE(gui->set_parent(plugin, &window));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(gui->get_size(plugin, &width, &height));
        EXPECT_EQ(width, 1400u);
        EXPECT_EQ(height, 1000u);
        uint32_t small = 100, tiny = 100;
        ASSERT_TRUE(gui->adjust_size(plugin, &small, &tiny));
        EXPECT_EQ(small, 1000u);
        EXPECT_EQ(tiny, 760u);
        ASSERT_TRUE(gui->set_size(plugin, 1200, 900));
        ASSERT_TRUE(gui->get_size(plugin, &width, &height));
        EXPECT_EQ(width, 1200u);
        EXPECT_EQ(height, 900u);
        ASSERT_TRUE(gui->show(plugin));
        size_t colours = 0;
        for (int wait = 0; wait < 20 && colours < 100; ++wait)
        {
            pump();
            colours = coloursShown();
        }
        EXPECT_EQ(children(), 1u) << "the window sits in the host's";
        EXPECT_GE(colours, 100u) << "the window is drawn";
        ASSERT_TRUE(gui->hide(plugin));
        const auto lastTimer = module.timerId;
        gui->destroy(plugin);
        for (int t = 0; t < 30; ++t) // a late tick of the timer gone is ignored
        {
            timer->on_timer(plugin, lastTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        XSync(display, False);
        EXPECT_EQ(children(), 0u) << "the window went with the editor";
        EXPECT_EQ(module.timerId, CLAP_INVALID_ID) << "the timer outlived the window";
    }
    stopAudio();
    EXPECT_GT(blocks.load(), 0);
    stopPlaying(plugin);
    pluginOwned.reset();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

/** A host's window at the screen's corner, at the editor's first size (1400 x
    1000: its layout scaled by 1000/1100), with the plug-in's window in it,
    shown; false when the plug-in refused. */
bool showWindowIn(Display* display, const clap_plugin_t* plugin, Window& parent)
{
    const auto* gui = ClapModule::extension<clap_plugin_gui_t>(plugin, CLAP_EXT_GUI);
    parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1400, 1000, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = parent;
    return gui->create(plugin, CLAP_WINDOW_API_X11, false) && gui->set_parent(plugin, &window) && gui->show(plugin);
}

TEST(ClapModule, TheWindowsEditsReachTheHostAsGesturesAndAPresetAsOneRescan)
{
    ASSERT_TRUE(corvane::test::usePrivateDisplay()) << "no Xvfb";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    if (std::system("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "no xdotool to move the mouse";
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    module.offersTimers = true;
    auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* gui = ClapModule::extension<clap_plugin_gui_t>(plugin, CLAP_EXT_GUI);
    const auto* timer = ClapModule::extension<clap_plugin_timer_support_t>(plugin, CLAP_EXT_TIMER_SUPPORT);
    const auto* params = ClapModule::extension<clap_plugin_params_t>(plugin, CLAP_EXT_PARAMS);

    Window parent = 0;
    ASSERT_TRUE(showWindowIn(display, plugin, parent));

    // The host's main thread: its timer ticks, the callbacks the plug-in asks for.
    int served = 0;
    const auto pump = [&](int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            XSync(display, False);
            timer->on_timer(plugin, module.timerId);
            for (; served < module.callbacksAsked; ++served)
                plugin->on_main_thread(plugin);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    pump(100);
    // The mouse, as the musician moves it (xdotool, through the X server).
    const auto mouse = [&](const std::string& actions)
    {
        EXPECT_EQ(std::system(("xdotool " + actions + " > /dev/null 2>&1").c_str()), 0) << actions;
        pump(10);
    };
    // What the host hears while the plug-in is inactive: it asks for a flush.
    Heard heard;
    const auto hear = [&]
    {
        Events none;
        params->flush(plugin, none.input(), &heard.out);
    };

    const auto expectGesture = [&](const char* name, bool risingValues)
    {
        SCOPED_TRACE(name);
        const auto id = idOf(plugin, name);
        ASSERT_GE(heard.events.size(), 3u);
        EXPECT_EQ(heard.events.front().type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        EXPECT_EQ(heard.events.back().type, CLAP_EVENT_PARAM_GESTURE_END);
        double last = -1.0;
        for (size_t i = 0; i < heard.events.size(); ++i)
        {
            EXPECT_EQ(heard.events[i].id, id);
            if (i > 0 && i + 1 < heard.events.size())
            {
                EXPECT_EQ(heard.events[i].type, CLAP_EVENT_PARAM_VALUE);
                if (risingValues)
                {
                    EXPECT_GT(heard.events[i].value, last);
                }
                last = heard.events[i].value;
            }
        }
        EXPECT_GE(module.dirtyMarks.load(), 1) << "the song was not marked changed";
    };

    // A knob dragged up (OSC 1's level): begin, the values as they rise, end.
    module.flushesAsked = 0;
    module.dirtyMarks = 0;
    mouse("mousemove 94 439 mousedown 1");
    for (int step = 1; step <= 5; ++step)
    {
        mouse("mousemove 94 " + std::to_string(439 - 10 * step));
        hear();
    }
    mouse("mouseup 1");
    hear();
    EXPECT_GT(module.flushesAsked.load(), 0);
    expectGesture("Osc 1 Level", true);

    // A switch clicked (ARP): begin, on, end.
    heard.events.clear();
    module.dirtyMarks = 0;
    mouse("mousemove 94 655 click 1");
    hear();
    expectGesture("Arpeggiator", false);
    if (heard.events.size() == 3)
    {
        EXPECT_EQ(heard.events[1].value, 1.0);
    }

    // The gate's first step slider dragged down.
    heard.events.clear();
    module.dirtyMarks = 0;
    mouse("mousemove 35 900 mousedown 1");
    for (int step = 1; step <= 3; ++step)
    {
        mouse("mousemove 35 " + std::to_string(900 + 8 * step));
        hear();
    }
    mouse("mouseup 1");
    hear();
    expectGesture("Step 1 Gate", false);

    // The next preset: the host reads every value again once (no value
    // events, which a host writing automation would record) and the song is
    // marked changed.
    heard.events.clear();
    module.dirtyMarks = 0;
    module.valueRescans = 0;
    double cutoffBefore = 0.0, cutoffAfter = 0.0;
    params->get_value(plugin, idOf(plugin, "Cutoff"), &cutoffBefore);
    mouse("mousemove 1377 27 click 1");
    pump(10);
    hear();
    params->get_value(plugin, idOf(plugin, "Cutoff"), &cutoffAfter);
    EXPECT_NE(cutoffAfter, cutoffBefore) << "no preset was applied";
    EXPECT_EQ(module.valueRescans.load(), 1);
    EXPECT_TRUE(heard.events.empty()) << heard.events.size() << " events for a preset";
    EXPECT_GE(module.dirtyMarks.load(), 1);

    // The host's automation while playing: the window's knob (OSC 1's level)
    // follows it, its controls told on the main thread at the next tick.
    const auto knobPixels = [&]
    {
        std::vector<unsigned long> pixels;
        XSync(display, False);
        if (XImage* image = XGetImage(display, parent, 22, 391, 144, 101, AllPlanes, ZPixmap))
        {
            for (int y = 0; y < 101; ++y)
                for (int x = 0; x < 144; ++x)
                    pixels.push_back(image->f.get_pixel(image, x, y));
            image->f.destroy_image(image);
        }
        return pixels;
    };
    startPlaying(plugin, 48000.0, 256);
    const auto knobBefore = knobPixels();
    Events automation;
    automation.value(10, idOf(plugin, "Osc 1 Level"), 0.05);
    std::vector<float> left(256), right(256);
    processBlock(plugin, left, right, automation);
    double level = 0.0;
    params->get_value(plugin, idOf(plugin, "Osc 1 Level"), &level);
    EXPECT_NEAR(level, 0.05, 1e-6) << "the host's value at once";
    pump(20);
    EXPECT_FALSE(knobPixels() == knobBefore) << "the window's knob did not follow the host's automation";
    stopPlaying(plugin);

    gui->destroy(plugin);
    pump(5);
    pluginOwned.reset();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
}

TEST(ClapModule, ProcessNeverAllocatesWithParameterEventsAndTheWindowOpen)
{
    if (!allocatorReplaced)
        GTEST_SKIP() << "the sanitizer owns the allocator";
    ClapModule module;
    ASSERT_NE(module.factory, nullptr);
    module.offersTimers = true;
    auto pluginOwned = module.create();
    const auto* plugin = pluginOwned.get();
    const auto* gui = ClapModule::extension<clap_plugin_gui_t>(plugin, CLAP_EXT_GUI);
    const auto* timer = ClapModule::extension<clap_plugin_timer_support_t>(plugin, CLAP_EXT_TIMER_SUPPORT);
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 512));

    // The window open and drawn from the host's timer.
    ASSERT_TRUE(corvane::test::usePrivateDisplay()) << "no Xvfb";
    Display* display = XOpenDisplay(nullptr);
    Window parent = 0;
    if (display != nullptr)
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        ASSERT_TRUE(showWindowIn(display, plugin, parent));
    }

    // A busy run, prepared before it plays: chords, their ends, chokes, and
    // parameter changes (knob positions and choices) inside the blocks.
    std::vector<Events> blocks(300);
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        auto& e = blocks[b];
        if (b % 20 == 0)
            for (const int16_t key : { 48, 55, 60, 64, 67, 72 })
                e.note(CLAP_EVENT_NOTE_ON, static_cast<uint32_t>(key), key, 0.8);
        e.value(100, idOf(plugin, "Cutoff"), static_cast<double>(b % 50) / 50.0);
        e.value(200, idOf(plugin, "Reverb Mix"), 0.3);
        e.value(300, idOf(plugin, "Filter Type"), static_cast<double>(b % 2));
        if (b % 20 == 10)
            e.note(CLAP_EVENT_NOTE_OFF, 400, -1, 0.0, -1, -1);
        if (b % 20 == 15)
            e.note(CLAP_EVENT_NOTE_CHOKE, 450, 60, 0.0);
    }
    std::atomic<bool> done{ false };
    int allocated = -1, locked = -1, quietLocks = -1;
    std::thread audio(
        [&]
        {
            std::vector<float> left(512), right(512);
            Events quiet;
            plugin->start_processing(plugin);
            allocations = 0;
            locks = 0;
            for (auto& e : blocks)
            {
                const CountAllocations scope;
                processBlock(plugin, left, right, e);
            }
            allocated = allocations.load();
            locked = locks.load();
            locks = 0;
            for (int b = 0; b < 100; ++b)
            {
                const CountAllocations scope;
                processBlock(plugin, left, right, quiet);
            }
            quietLocks = locks.load();
            plugin->stop_processing(plugin);
            done = true;
        });
    while (!done)
    {
        if (display != nullptr)
            timer->on_timer(plugin, module.timerId);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    audio.join();
    // The window's controls hear of the host's changes on the main thread, so
    // that the audio thread neither posts to them (which allocates) nor takes
    // their listeners' lock.
    EXPECT_EQ(allocated, 0) << "allocations while processing";
    EXPECT_EQ(locked, 0) << "locks taken while processing changes";
    EXPECT_EQ(quietLocks, 0) << "locks taken while processing";
    if (display != nullptr)
    {
        gui->destroy(plugin);
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    plugin->deactivate(plugin);
}
