// Hosting a CLAP plug-in as JUCE's other formats are hosted: a module loaded
// from its file, its one plug-in behind juce::AudioPluginInstance, so that the
// render tool and the tests drive it as they drive the VST3 and the LV2.
//
// CLAP's rules kept here: the module's entry is initialised once per module
// (however many instances it has) and deinitialised before it is closed; the plug-in is initialised, activated
// before it processes and deactivated before it is destroyed; events go in
// sorted by time; a parameter the host sets reaches the plug-in as a value
// event at the start of the next block (or through flush while it does not
// process). The main thread is the one the plug-in was made on, and makes
// every main-thread call; the audio-thread calls (processing, its start and
// stop, flush while active) are made on an audio thread of the host's, never
// on the main thread; the host tells the plug-in which is which (thread-check).

#include "ClapHosting.h"

#include "ClapPlumbing.h"
#include "CorvaneIdentity.h"

#include "plugin/clap/ClapPresets.h"
#include "plugin/clap/ClapTail.h"

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace corvane::host
{
namespace
{

/** The host's audio thread: each audio-thread call is made there while the
    caller waits for it (the tool renders offline, one block after another). */
class AudioThread
{
public:
    AudioThread() = default;
    // Sets quit under the lock, wakes the loop, then joins it. The loop leaves only when nothing
    // is pending, so a job already handed over still runs before the thread ends.
    ~AudioThread()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    // Hands the call to the thread and blocks until it has run, so `call` and anything it captures
    // by reference stay alive for as long as they are used. The job is a captureless function
    // pointer that casts the context back to the callable's own type. A call made from the audio
    // thread itself would wait forever, because only that thread's loop clears pending.
    template <typename Call> void run(Call&& call)
    {
        using Callable = std::remove_reference_t<Call>;
        std::unique_lock<std::mutex> lock(mutex);
        job = [](void* callable) { (*static_cast<Callable*>(callable))(); };
        context = &call;
        pending = true;
        wake.notify_all();
        done.wait(lock, [this] { return !pending; });
    }

    bool isCurrent() const noexcept { return std::this_thread::get_id() == id; }

private:
    // Runs on the thread and holds the mutex except while it waits. The job runs with the lock
    // held, so the caller blocked in run can return only after pending is cleared here.
    void loop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return pending || quit; });
            if (!pending)
                return;
            job(context);
            pending = false;
            done.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake, done;
    void (*job)(void*) = nullptr;
    void* context = nullptr;
    bool pending = false, quit = false;
    // Declared after the mutex, the conditions and the flags, so they exist before loop starts
    // using them; id comes after the thread, so get_id reads the running thread.
    std::thread thread{ [this] { loop(); } };
    const std::thread::id id = thread.get_id();
};

/** A preset a module's preset discovery factory declares, as a host indexes it. */
struct ClapPreset
{
    // loadKey is what the plug-in's preset-load extension is given back, together with kind and
    // location, when this preset is chosen.
    juce::String name, loadKey;
    uint32_t kind = CLAP_PRESET_DISCOVERY_LOCATION_FILE;
    std::string location; // empty for the plug-in kind
};

/** The presets a module's discovery factory declares (the final id, else the
    draft's), location by location, in the order its providers report them. */
std::vector<ClapPreset> discoverPresets(const clap_plugin_entry_t& entry)
{
    // Asks for the final preset discovery factory first and falls back to the draft id; with
    // neither, the module has no presets.
    auto* factory = static_cast<const clap_preset_discovery_factory_t*>(entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    if (factory == nullptr)
        factory = static_cast<const clap_preset_discovery_factory_t*>(entry.get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID_DRAFT));
    std::vector<ClapPreset> found;
    if (factory == nullptr)
        return found;

    // Holds the locations a provider declares while it is created and initialised, so that
    // metadata can be asked for each of them afterwards.
    struct Locations
    {
        std::vector<std::pair<uint32_t, std::string>> declared;
    } locations;
    clap_preset_discovery_indexer_t indexer{};
    indexer.clap_version = CLAP_VERSION;
    indexer.name = "corvane-render";
    indexer.vendor = CORVANE_VENDOR;
    indexer.url = "";
    indexer.version = CORVANE_VERSION;
    indexer.indexer_data = &locations;
    // File types and soundpacks are accepted and ignored; only the declared locations are used to
    // find presets.
    indexer.declare_filetype = [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_filetype_t*)
    { return true; };
    indexer.declare_location = [](const clap_preset_discovery_indexer_t* i, const clap_preset_discovery_location_t* l)
    {
        static_cast<Locations*>(i->indexer_data)->declared.emplace_back(l->kind, l->location != nullptr ? l->location : "");
        return true;
    };
    indexer.declare_soundpack = [](const clap_preset_discovery_indexer_t*, const clap_preset_discovery_soundpack_t*)
    { return true; };
    // The indexer offers no extensions to providers.
    indexer.get_extension = [](const clap_preset_discovery_indexer_t*, const char*) -> const void* { return nullptr; };

    // Holds the location now being read, so each preset the provider begins is stored with the
    // kind and location it came from.
    struct Receiving
    {
        std::vector<ClapPreset>* into;
        uint32_t kind;
        std::string location;
    };
    clap_preset_discovery_metadata_receiver_t receiver{};
    // Errors and every piece of metadata other than name and load key are accepted and dropped.
    receiver.on_error = [](const clap_preset_discovery_metadata_receiver_t*, int32_t, const char*) {};
    receiver.begin_preset = [](const clap_preset_discovery_metadata_receiver_t* r, const char* name, const char* key)
    {
        auto& receiving = *static_cast<Receiving*>(r->receiver_data);
        receiving.into->push_back({ juce::String::fromUTF8(name != nullptr ? name : ""),
                                    juce::String::fromUTF8(key != nullptr ? key : ""), receiving.kind, receiving.location });
        return true;
    };
    receiver.add_plugin_id = [](const clap_preset_discovery_metadata_receiver_t*, const clap_universal_plugin_id_t*) {};
    receiver.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_flags = [](const clap_preset_discovery_metadata_receiver_t*, uint32_t) {};
    receiver.add_creator = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_description = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.set_timestamps = [](const clap_preset_discovery_metadata_receiver_t*, clap_timestamp_t, clap_timestamp_t) {};
    receiver.add_feature = [](const clap_preset_discovery_metadata_receiver_t*, const char*) {};
    receiver.add_extra_info = [](const clap_preset_discovery_metadata_receiver_t*, const char*, const char*) {};

    // Each provider is created, initialised, asked for the presets of every location it declared,
    // then destroyed. A provider is destroyed even when its init fails, and a provider that cannot
    // be created is skipped.
    for (uint32_t p = 0; p < factory->count(factory); ++p)
    {
        const auto* descriptor = factory->get_descriptor(factory, p);
        if (descriptor == nullptr)
            continue;
        // Cleared before each provider is created, so locations that an earlier provider declared
        // are not read again for this one.
        locations.declared.clear();
        const auto* provider = factory->create(factory, &indexer, descriptor->id);
        if (provider == nullptr)
            continue;
        if (provider->init(provider))
            for (const auto& [kind, location] : locations.declared)
            {
                Receiving receiving{ &found, kind, location };
                // Repointed for each location, so begin_preset tags presets with the location now
                // being read.
                receiver.receiver_data = &receiving;
                // An empty location goes as null, as it does for the plug-in kind.
                provider->get_metadata(provider, kind, location.empty() ? nullptr : location.c_str(), &receiver);
            }
        provider->destroy(provider);
    }
    return found;
}

/** The module: opened once per file, its entry initialised once while any
    instance of it lives (CLAP allows nothing else), deinitialised and closed
    when the last one goes. Opened and closed on the main thread. */
class ClapModule
{
public:
    // Keeps one module per full path. The map holds weak pointers, so it never keeps a module open
    // by itself: two loads of the same file while the first instance lives share one initialised
    // entry, and a load after the last instance has gone opens and initialises the module afresh.
    static std::shared_ptr<ClapModule> open(const juce::File& file, juce::String& error)
    {
        static std::map<juce::String, std::weak_ptr<ClapModule>> opened;
        const auto path = file.getFullPathName();
        // operator[] inserts an empty weak pointer for a new path, and lock gives null both for
        // that and for a module that has expired.
        if (auto alive = opened[path].lock())
            return alive;
        auto module = openAnew(file, error);
        if (module != nullptr)
            opened[path] = module;
        return module;
    }

    // Also runs when openAnew gives up part way, because dropping its shared pointer destroys the
    // half-opened module; that is what closes the handle on each failure path.
    ~ClapModule()
    {
        if (entry != nullptr)
            entry->deinit();
        if (handle != nullptr)
            dlclose(handle);
    }

    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;

private:
    ClapModule() = default;

    static std::shared_ptr<ClapModule> openAnew(const juce::File& file, juce::String& error)
    {
        auto module = std::shared_ptr<ClapModule>(new ClapModule());
        // RTLD_NOW resolves every symbol at once, so a module with missing symbols fails here.
        // RTLD_LOCAL keeps its symbols out of later lookups for other libraries.
        module->handle = dlopen(file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (module->handle == nullptr)
        {
            error = "cannot open " + file.getFullPathName() + ": " + juce::String(dlerror());
            return nullptr;
        }
        module->entry = static_cast<const clap_plugin_entry_t*>(dlsym(module->handle, "clap_entry"));
        if (module->entry == nullptr || !clap_version_is_compatible(module->entry->clap_version))
        {
            error = "not a CLAP module: " + file.getFullPathName();
            return nullptr;
        }
        if (!module->entry->init(file.getFullPathName().toRawUTF8()))
        {
            // Cleared so that the destructor does not deinitialise an entry whose init failed; the
            // handle is still closed.
            module->entry = nullptr;
            error = "the module refused to start: " + file.getFullPathName();
            return nullptr;
        }
        module->factory = static_cast<const clap_plugin_factory_t*>(module->entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        // A failure here comes after init succeeded, so the destructor both deinitialises the
        // entry and closes the handle.
        if (module->factory == nullptr || module->factory->get_plugin_count(module->factory) == 0)
        {
            error = "the module offers no plug-in: " + file.getFullPathName();
            return nullptr;
        }
        return module;
    }
};

/** Events a plug-in hands back: its own parameter changes, taken in. */
class OutputEvents
{
public:
    // ctx points at this object, so the list handed to the plug-in is valid only while this object
    // stays where it was built.
    explicit OutputEvents(std::function<void(const clap_event_param_value_t&)> onValue) : valueChanged(std::move(onValue))
    {
        list.ctx = this;
        // Accepts every event, so the plug-in never sees a full queue. Only core parameter-value
        // events are passed on; all others are dropped.
        list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* event)
        {
            auto& out = *static_cast<OutputEvents*>(l->ctx);
            if (event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE)
                out.valueChanged(*reinterpret_cast<const clap_event_param_value_t*>(event));
            return true;
        };
    }

    const clap_output_events_t* get() const noexcept { return &list; }

private:
    clap_output_events_t list{};
    std::function<void(const clap_event_param_value_t&)> valueChanged;
};

class ClapInstance;

/** A CLAP parameter as JUCE's hosts see a parameter: 0..1 spanning the range
    the plug-in declares, linearly (as JUCE's LV2 host does). */
class ClapParameter final : public juce::HostedAudioProcessorParameter
{
public:
    // The info is kept by value, so the name and range stay valid after the plug-in's query
    // returns.
    ClapParameter(ClapInstance& owner, const clap_param_info_t& parameterInfo) : instance(owner), info(parameterInfo) {}

    float getValue() const override { return normalised(plain); }
    void setValue(float newValue) override;
    float getDefaultValue() const override { return normalised(info.default_value); }
    juce::String getName(int maximumLength) const override { return juce::String(info.name).substring(0, maximumLength); }
    juce::String getLabel() const override { return {}; }
    juce::String getText(float value, int maximumLength) const override;
    float getValueForText(const juce::String& text) const override;
    // A stepped parameter from 0 to 3 gives (3 - 0) + 1 = 4 steps. A continuous one gets JUCE's
    // default count.
    int getNumSteps() const override
    {
        return (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? static_cast<int>(info.max_value - info.min_value) + 1
                                                         : juce::AudioProcessor::getDefaultNumParameterSteps();
    }
    bool isDiscrete() const override { return (info.flags & CLAP_PARAM_IS_STEPPED) != 0; }
    bool isAutomatable() const override { return (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }
    juce::String getParameterID() const override { return juce::String(info.id); }

    // Maps 0..1 onto the declared range. With a range of 0 to 3, a stepped parameter at 0.5 gives
    // 1.5, which rounds to 2; a continuous one stays at 1.5.
    double plainFrom(float value) const noexcept
    {
        const double v = info.min_value + static_cast<double>(value) * (info.max_value - info.min_value);
        return (info.flags & CLAP_PARAM_IS_STEPPED) != 0 ? std::round(v) : v;
    }
    // Inverse of plainFrom, clamped to 0..1. With a range of 20 to 20000, the value 10010 gives
    // 9990 / 19980 = 0.5. A range whose max is not above its min always gives 0.
    float normalised(double value) const noexcept
    {
        return info.max_value > info.min_value
                   ? static_cast<float>(std::clamp((value - info.min_value) / (info.max_value - info.min_value), 0.0, 1.0))
                   : 0.0f;
    }

    ClapInstance& instance;
    clap_param_info_t info;
    double plain = 0.0; // the value the plug-in last had from us or told us
};

/** One plug-in of a module behind JUCE's AudioPluginInstance. */
class ClapInstance final : public juce::AudioPluginInstance
{
public:
    // Builds the host record, creates and initialises the plug-in, looks up its extensions,
    // indexes the module's presets and wraps each parameter. When the plug-in is missing or
    // refuses init, the constructor stops early and created() reports false.
    ClapInstance(std::shared_ptr<ClapModule> clapModule, const clap_plugin_descriptor_t& descriptor)
        : juce::AudioPluginInstance(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
          module(std::move(clapModule)), output([this](const clap_event_param_value_t& e) { takeValue(e); })
    {
        host.clap_version = CLAP_VERSION;
        host.host_data = this;
        host.name = "corvane-render";
        host.vendor = CORVANE_VENDOR;
        host.url = "";
        host.version = CORVANE_VERSION;
        // The only host extension offered is thread-check; every other id gets null.
        host.get_extension = [](const clap_host_t* h, const char* id) -> const void*
        {
            const auto& self = *static_cast<const ClapInstance*>(h->host_data);
            return std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0 ? &self.threadCheck : nullptr;
        };
        // Requests for restart, processing or a main-thread callback are ignored, because this
        // host starts, stops and drives processing itself.
        host.request_restart = [](const clap_host_t*) {};
        host.request_process = [](const clap_host_t*) {};
        host.request_callback = [](const clap_host_t*) {};
        plugin = module->factory->create_plugin(module->factory, &host, descriptor.id);
        if (plugin != nullptr && !plugin->init(plugin))
        {
            plugin->destroy(plugin);
            plugin = nullptr;
        }
        if (plugin == nullptr)
            return;
        description = descriptor;
        // Each extension is looked up once and stays null when the plug-in does not offer it.
        params = static_cast<const clap_plugin_params_t*>(plugin->get_extension(plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state_t*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
        presetLoad = static_cast<const clap_plugin_preset_load_t*>(plugin->get_extension(plugin, CLAP_EXT_PRESET_LOAD));
        if (presetLoad == nullptr)
            presetLoad = static_cast<const clap_plugin_preset_load_t*>(plugin->get_extension(plugin, CLAP_EXT_PRESET_LOAD_DRAFT));
        // Presets come from the module's entry, not from the plug-in, so each instance of one
        // module indexes the same list.
        presets = discoverPresets(*module->entry);
        const uint32_t count = params != nullptr ? params->count(plugin) : 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            clap_param_info_t info{};
            // A parameter whose info cannot be read is left out.
            if (!params->get_info(plugin, i, &info))
                continue;
            auto parameter = std::make_unique<ClapParameter>(*this, info);
            // Starts plain at the plug-in's own current value rather than at its default.
            params->get_value(plugin, info.id, &parameter->plain);
            // byId keeps a raw pointer; after addHostedParameter the processor owns the parameter,
            // which lives as long as this instance.
            byId[info.id] = parameter.get();
            addHostedParameter(std::move(parameter));
        }
    }

    // Keeps CLAP's order: processing stops and the plug-in is deactivated before it is destroyed.
    ~ClapInstance() override
    {
        if (plugin == nullptr)
            return;
        deactivate();
        plugin->destroy(plugin);
    }

    bool created() const noexcept { return plugin != nullptr; }

    // ------------------------------------------------------------- identity

    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = description.name;
        d.descriptiveName = description.description != nullptr ? description.description : "";
        d.pluginFormatName = "CLAP";
        // Category, instrument flag and the two output channels are fixed here, not read from the
        // descriptor.
        d.category = "Synth";
        d.manufacturerName = description.vendor != nullptr ? description.vendor : "";
        d.version = description.version != nullptr ? description.version : "";
        d.fileOrIdentifier = description.id;
        d.isInstrument = true;
        d.numInputChannels = 0;
        d.numOutputChannels = 2;
    }
    const juce::String getName() const override { return description.name; }
    // Converts the plug-in's tail from samples to seconds: 24000 samples at 48000 Hz is 0.5 s. The
    // result is 0 while inactive, when a tail in samples has no rate to go by.
    double getTailLengthSeconds() const override
    {
        const auto* tail = static_cast<const clap_plugin_tail_t*>(plugin->get_extension(plugin, CLAP_EXT_TAIL));
        return tail != nullptr && active ? static_cast<double>(tail->get(plugin)) / rate : 0.0;
    }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // The programs are the presets the module's discovery factory declares;
    // choosing one loads it through the plug-in's preset-load extension.
    int getNumPrograms() override { return std::max(1, static_cast<int>(presets.size())); }
    int getCurrentProgram() override { return currentPreset; }
    // Ignores an index outside the list, and ignores every index when the plug-in cannot load
    // presets.
    void setCurrentProgram(int index) override
    {
        if (index < 0 || index >= static_cast<int>(presets.size()) || presetLoad == nullptr)
            return;
        // Pending host values reach the plug-in first, so the preset loaded after them decides the
        // result. readValues then brings each parameter's plain value into line with the preset.
        flushPending();
        const auto& preset = presets[static_cast<size_t>(index)];
        const auto key = preset.loadKey.toStdString();
        if (!presetLoad->from_location(plugin, preset.kind, preset.location.empty() ? nullptr : preset.location.c_str(),
                                       key.c_str()))
            return;
        currentPreset = index;
        readValues();
    }
    const juce::String getProgramName(int index) override
    {
        return index >= 0 && index < static_cast<int>(presets.size()) ? presets[static_cast<size_t>(index)].name : juce::String();
    }
    // Program names come from the presets and cannot be changed.
    void changeProgramName(int, const juce::String&) override {}

    // ------------------------------------------------------------ lifecycle

    void prepareToPlay(double sampleRate, int maximumBlock) override
    {
        // CLAP activates only an inactive plug-in, so a repeated prepareToPlay first stops
        // processing and deactivates.
        deactivate();
        // Values set before playing are the plug-in's before it starts, as a
        // VST3 host's are (its smoothing starts from them).
        flushPending();
        inputs.reserve(4096);
        maxBlock = std::max(1, maximumBlock);
        // Activated for blocks of 1 to maxBlock frames, which is why processBlock cuts longer
        // buffers into pieces.
        active = plugin->activate(plugin, sampleRate, 1, static_cast<uint32_t>(maxBlock));
        if (active)
            audio.run([this] { processing = plugin->start_processing(plugin); });
        // The rate is kept for getTailLengthSeconds.
        rate = sampleRate;
    }
    void releaseResources() override { deactivate(); }

    using juce::AudioPluginInstance::processBlock;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // Cleared first, so an instance that is not processing, or a buffer with fewer than two
        // channels, yields silence rather than leftover samples.
        buffer.clear();
        if (!processing || buffer.getNumChannels() < 2)
            return;
        // The transport carries only a tempo, flagged as present when the play head gives a BPM;
        // no other transport fields are set.
        clap_event_transport_t transport{};
        transport.header = { sizeof(transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        if (auto* head = getPlayHead())
            if (const auto position = head->getPosition())
                if (const auto bpm = position->getBpm())
                {
                    transport.flags = CLAP_TRANSPORT_HAS_TEMPO;
                    transport.tempo = *bpm;
                }

        // No block longer than the plug-in was activated for: a longer one
        // goes in pieces, each with its own events.
        const int length = buffer.getNumSamples();
        // A buffer of 1000 samples with maxBlock 256 goes as pieces of 256, 256, 256 and 232. A
        // MIDI event at sample 600 lands in the third piece (from 512), at time 88.
        for (int from = 0; from < length; from += maxBlock)
        {
            const int frames = std::min(maxBlock, length - from);
            inputs.clear();
            // Pending values go only into the first piece, at time 0, ahead of the MIDI.
            // MidiBuffer iterates in sample order, so each piece's events reach the plug-in sorted
            // by time.
            if (from == 0)
                takePending();
            for (const auto metadata : midi)
            {
                const auto message = metadata.getMessage();
                // Messages longer than three bytes, such as SysEx, are skipped because a CLAP MIDI
                // event carries exactly three bytes.
                if (metadata.samplePosition < from || metadata.samplePosition >= from + frames || message.getRawDataSize() > 3)
                    continue;
                clap_event_midi_t event{};
                event.header = { sizeof(event), static_cast<uint32_t>(metadata.samplePosition - from), CLAP_CORE_EVENT_SPACE_ID,
                                 CLAP_EVENT_MIDI, 0 };
                std::memcpy(event.data, message.getRawData(), static_cast<size_t>(message.getRawDataSize()));
                inputs.add(event.header);
            }
            // The plug-in writes straight into the buffer at the piece's offset. No audio inputs
            // are given, because the instance is a synth with outputs only.
            float* channels[2] = { buffer.getWritePointer(0, from), buffer.getWritePointer(1, from) };
            clap_audio_buffer_t out{};
            out.data32 = channels;
            out.channel_count = 2;
            clap_process_t process{};
            // A steady time of -1 tells the plug-in that no sample counter is available.
            process.steady_time = -1;
            process.frames_count = static_cast<uint32_t>(frames);
            process.transport = &transport;
            process.audio_outputs = &out;
            process.audio_outputs_count = 1;
            process.in_events = inputs.get();
            process.out_events = output.get();
            // Runs on the audio thread while this thread waits. Any parameter changes the plug-in
            // reports arrive in takeValue on that thread.
            audio.run([&] { plugin->process(plugin, &process); });
        }
    }

    // ---------------------------------------------------------------- state

    void getStateInformation(juce::MemoryBlock& data) override
    {
        // Left empty when the plug-in has no state extension or its save fails.
        data.reset();
        if (state == nullptr)
            return;
        // Pending values reach the plug-in first, so the saved state includes them.
        flushPending();
        MemoryOutputStream out;
        if (state->save(plugin, &out.stream))
            data.append(out.bytes.data(), out.bytes.size());
    }

    void setStateInformation(const void* data, int size) override
    {
        if (state == nullptr || data == nullptr || size <= 0)
            return;
        flushPending();
        MemoryInputStream in(data, static_cast<size_t>(size));
        // The load's result is not checked; readValues afterwards takes whatever values the
        // plug-in now holds.
        state->load(plugin, &in.stream);
        readValues();
    }

    // ----------------------------------------------------------- parameters

    /** A value the host sets: sent with the next block, or at once while inactive. */
    void send(ClapParameter& parameter, double value)
    {
        // plain is updated at once, so getValue reflects the new value before the plug-in has
        // received it.
        parameter.plain = value;
        const std::lock_guard<std::mutex> lock(pendingLock);
        pending.emplace_back(parameter.info.id, value);
        // While not processing, the value goes out at once through flush; during processing it
        // waits for the next block.
        if (!processing)
            flushPendingLocked();
    }

    juce::String textOf(const ClapParameter& parameter, double value) const
    {
        // A zeroed 256-byte buffer. When the plug-in cannot give text, the number itself is shown.
        char text[256]{};
        if (params == nullptr || params->value_to_text == nullptr ||
            !params->value_to_text(plugin, parameter.info.id, value, text, sizeof text))
            return juce::String(value);
        return juce::String::fromUTF8(text);
    }

    // On false, value is left as it was and getValueForText keeps the parameter's current value.
    bool valueOf(const ClapParameter& parameter, const juce::String& text, double& value) const
    {
        return params != nullptr && params->text_to_value != nullptr &&
               params->text_to_value(plugin, parameter.info.id, text.toRawUTF8(), &value);
    }

private:
    /** The values as the plug-in now has them (after a state or a preset). */
    void readValues()
    {
        // Overwrites each plain value with the plug-in's own, without notifying listeners.
        for (auto& [id, parameter] : byId)
            params->get_value(plugin, id, &parameter->plain);
    }

    // Called through the output list during process or flush, on whichever thread made that call.
    // Unknown ids are ignored; listeners hear the normalised value.
    void takeValue(const clap_event_param_value_t& event)
    {
        if (const auto found = byId.find(event.param_id); found != byId.end())
        {
            found->second->plain = event.value;
            found->second->sendValueChangedMessageToListeners(found->second->getValue());
        }
    }

    void flushPending()
    {
        const std::lock_guard<std::mutex> lock(pendingLock);
        flushPendingLocked();
    }

    /** The values set since the last block, into the block's events at its
        start; the lock is let go before the plug-in processes. */
    void takePending()
    {
        const std::lock_guard<std::mutex> lock(pendingLock);
        for (const auto& [id, value] : pending)
            inputs.add(valueEvent(0, id, value).header);
        pending.clear();
    }

    // The caller must hold pendingLock. Without a flush function, the values stay queued and
    // takePending sends them at the start of the next block.
    void flushPendingLocked()
    {
        if (params == nullptr || params->flush == nullptr)
            return;
        // inputs is shared with processBlock; it is cleared so that the events of an earlier block
        // are not sent again.
        inputs.clear();
        for (const auto& [id, value] : pending)
            inputs.add(valueEvent(0, id, value).header);
        pending.clear();
        auto flush = [this] { params->flush(plugin, inputs.get(), output.get()); };
        // Flush runs on the audio thread while active and on the calling thread otherwise, as CLAP
        // requires.
        if (active)
            audio.run(flush);
        else
            flush();
    }

    // Stops processing on the audio thread, then deactivates on this one. Both flags are reset, so
    // a second call does nothing.
    void deactivate()
    {
        if (processing)
            audio.run([this] { plugin->stop_processing(plugin); });
        if (active)
            plugin->deactivate(plugin);
        processing = active = false;
    }

    bool isMainThread() const noexcept { return std::this_thread::get_id() == mainThread; }

    std::shared_ptr<ClapModule> module;
    // Captured on the thread that builds the instance, which is the thread the plug-in is created
    // on and the one thread-check reports as main.
    const std::thread::id mainThread = std::this_thread::get_id();
    AudioThread audio;
    // Answers the plug-in's thread-check queries: main means the constructing thread, and audio
    // means this instance's own AudioThread.
    const clap_host_thread_check_t threadCheck{ [](const clap_host_t* h)
                                                { return static_cast<const ClapInstance*>(h->host_data)->isMainThread(); },
                                                [](const clap_host_t* h)
                                                { return static_cast<const ClapInstance*>(h->host_data)->audio.isCurrent(); } };
    clap_host_t host{};
    const clap_plugin_t* plugin = nullptr;
    clap_plugin_descriptor_t description{};
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_preset_load_t* presetLoad = nullptr;
    std::vector<ClapPreset> presets;
    int currentPreset = 0;
    std::map<clap_id, ClapParameter*> byId;
    InputEvents inputs;
    OutputEvents output;
    std::mutex pendingLock;
    std::vector<std::pair<clap_id, double>> pending;
    bool active = false, processing = false;
    int maxBlock = 1; // the longest block the plug-in was activated for
    double rate = 48000.0;
};

// Maps the host's 0..1 onto the plug-in's range before sending it.
void ClapParameter::setValue(float newValue) { instance.send(*this, plainFrom(newValue)); }

juce::String ClapParameter::getText(float value, int maximumLength) const
{
    return instance.textOf(*this, plainFrom(value)).substring(0, maximumLength);
}

// Text the plug-in cannot parse leaves the parameter where it is.
float ClapParameter::getValueForText(const juce::String& text) const
{
    double value = 0.0;
    return instance.valueOf(*this, text, value) ? normalised(value) : getValue();
}

} // namespace

// Opens, or reuses, the module, makes an instance of its first plug-in and leaves it activated and
// processing at the given rate and block size. On failure, error explains why and the result holds
// no instance.
LoadedPlugin loadClapPlugin(const juce::File& file, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin result;
    auto module = ClapModule::open(file, error);
    if (module == nullptr)
        return result;
    // Only the module's first plug-in is ever loaded.
    const auto* descriptor = module->factory->get_plugin_descriptor(module->factory, 0);
    if (descriptor == nullptr || descriptor->id == nullptr || descriptor->name == nullptr)
    {
        error = "the module describes no plug-in: " + file.getFullPathName();
        return result;
    }
    // If creation fails, the instance is destroyed here, and the module closes with it when no
    // other instance holds it.
    auto instance = std::make_unique<ClapInstance>(module, *descriptor);
    if (!instance->created())
    {
        error = "the module refused to create an instance";
        return result;
    }
    // Active from the start, as a host's instance is ready to play: the tail,
    // in samples, means something only at a sample rate.
    instance->setRateAndBufferSizeDetails(sampleRate, blockSize);
    instance->prepareToPlay(sampleRate, blockSize);
    instance->fillInPluginDescription(result.description);
    // Replaces the plug-in id that fillInPluginDescription put here with the module's file path.
    result.description.fileOrIdentifier = file.getFullPathName();
    result.instance = std::move(instance);
    return result;
}

} // namespace corvane::host
