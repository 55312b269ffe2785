// A CLAP plug-in that plays nothing and checks how its host calls it: which
// thread each call comes on (by the host's own thread-check and by the
// thread the plug-in was initialised on), that it is activated before it
// processes, that processing starts and stops inside an activation and that it
// is deactivated before it is destroyed, and that each block's events come in
// time order inside the block. When it is destroyed it appends what it saw to
// the file named by CORVANE_CLAP_PROBE_REPORT: one "broken RULE" line per
// rule broken, and a count of what it was given. The render tool's CLAP host
// is tested with it.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{

// The module's entry: initialised once until deinitialised, plug-ins made only
// while it is. Rules it sees broken go into every plug-in's report.
std::mutex entryLock;
// Set by the entry's init and cleared by its deinit; the factory checks it each time a plug-in is
// made.
bool entryInitialised = false;
// Module-wide and written under entryLock, so every report written after an entry rule breaks
// carries that rule too.
std::set<std::string> entryBroken;

// Records only failures; the set keeps one copy of each name, so a rule broken many times gives
// one line.
void entryRule(bool kept, const char* name)
{
    if (!kept)
    {
        const std::lock_guard<std::mutex> guard(entryLock);
        entryBroken.insert(name);
    }
}

// One per plug-in made, allocated in create and reached from the CLAP plug-in through plugin_data.
// destroy reports it and then deletes it.
struct Probe
{
    // Embedded so its address is what the host holds; of() turns that back into the Probe.
    clap_plugin_t plugin{};
    const clap_host_t* host = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    // Captured in init. Before init it holds the default id, which matches no thread, so a
    // main-thread call arriving before init is recorded as broken.
    std::thread::id mainThread;
    bool active = false, processing = false;
    // process compares each block's frames_count against this.
    uint32_t maxFrames = 0; // given at activation
    // Slot 0 holds parameter id 10 and slot 1 holds id 20. Both start at 0.5, the default get_info
    // reports, and state save and load copy these 16 bytes as they are.
    double values[2] = { 0.5, 0.5 };
    // Reset at each activation and advanced after each block, so a value event is stamped with its
    // absolute position. For example, after 58 blocks of 512 (29696 samples), an event at time 305
    // prints as "at 30001".
    long long sample = 0; // samples processed since activation
    // rule() takes this lock before inserting, since it runs from both main-thread and
    // audio-thread callbacks.
    std::mutex lock;
    std::set<std::string> broken;
    // Parameter changes, in the order they arrived, as the lines the report prints.
    std::vector<std::string> seen;
    // notes counts every CLAP note-on and every MIDI event, whatever the MIDI message.
    int blocks = 0, notes = 0;
    // Unlike sample, never reset, so it totals frames over the plug-in's whole life; the hosting
    // test expects 48000.
    long long framesInAll = 0;

    void rule(bool kept, const char* name)
    {
        if (!kept)
        {
            const std::lock_guard<std::mutex> guard(lock);
            broken.insert(name);
        }
    }
    // Two independent checks: the same thread that called init, and the host's own is_main_thread.
    // Without thread-check, the second check is always recorded as broken.
    void onMainThread(const char* call)
    {
        rule(std::this_thread::get_id() == mainThread, (std::string(call) + " on the thread the plug-in began on").c_str());
        rule(threadCheck != nullptr && threadCheck->is_main_thread(host), (std::string(call) + " on the main thread").c_str());
    }
    // The audio thread must differ from the thread that called init and must be confirmed by the
    // host's is_audio_thread.
    void onAudioThread(const char* call)
    {
        rule(std::this_thread::get_id() != mainThread, (std::string(call) + " off the main thread").c_str());
        rule(threadCheck != nullptr && threadCheck->is_audio_thread(host), (std::string(call) + " on an audio thread").c_str());
    }
    // Shared by process (inBlock true, frames is the block length) and params.flush (inBlock
    // false, frames 0). For flush, the in-block check is skipped and values are stamped -1.
    void take(const clap_input_events_t* in, uint32_t frames, bool inBlock)
    {
        const uint32_t count = in != nullptr ? in->size(in) : 0;
        uint32_t last = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto* event = in->get(in, i);
            // Events outside the core space are skipped and do not move last, so they never take
            // part in the ordering check.
            if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
                continue;
            // Equal times pass; only a time earlier than the previous core event counts as out of
            // order.
            rule(event->time >= last, "events in time order");
            rule(!inBlock || event->time < frames, "events inside their block");
            last = event->time;
            if (event->type == CLAP_EVENT_NOTE_ON || event->type == CLAP_EVENT_MIDI)
                ++notes;
            if (event->type == CLAP_EVENT_PARAM_VALUE)
            {
                const auto& change = *reinterpret_cast<const clap_event_param_value_t*>(event);
                // Other ids are still logged below, but they change no stored value.
                if (change.param_id == 10 || change.param_id == 20)
                    values[change.param_id == 10 ? 0 : 1] = change.value;
                char line[96];
                // Produces lines such as "value 10 0.750000 at 30001", the exact text the hosting
                // test searches for.
                std::snprintf(line, sizeof line, "value %u %.6f at %lld", change.param_id, change.value,
                              inBlock ? sample + event->time : -1);
                seen.emplace_back(line);
            }
        }
    }
    // Writes nothing when the variable is unset or the file cannot be opened. The file is opened
    // for appending, so the reports of several instances accumulate in one file.
    void report()
    {
        const char* path = std::getenv("CORVANE_CLAP_PROBE_REPORT");
        FILE* file = path != nullptr ? std::fopen(path, "a") : nullptr;
        if (file == nullptr)
            return;
        for (const auto& name : broken)
            std::fprintf(file, "broken %s\n", name.c_str());
        {
            const std::lock_guard<std::mutex> guard(entryLock);
            for (const auto& name : entryBroken)
                std::fprintf(file, "broken %s\n", name.c_str());
        }
        for (const auto& line : seen)
            std::fprintf(file, "%s\n", line.c_str());
        // The counts come last, so "notes N" is the final line, which the hosting test reads for
        // the note count.
        std::fprintf(file, "frames %lld\nblocks %d\nnotes %d\n", framesInAll, blocks, notes);
        std::fclose(file);
    }
    static Probe& of(const clap_plugin_t* p) { return *static_cast<Probe*>(p->plugin_data); }
};

// No audio inputs, and one main stereo output. process zeroes every channel of that output.
const clap_plugin_audio_ports_t audioPorts{ [](const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
                                            [](const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
                                            {
                                                if (isInput || index != 0)
                                                    return false;
                                                *info = {};
                                                std::strcpy(info->name, "Output");
                                                info->flags = CLAP_AUDIO_PORT_IS_MAIN;
                                                info->channel_count = 2;
                                                info->port_type = CLAP_PORT_STEREO;
                                                info->in_place_pair = CLAP_INVALID_ID;
                                                return true;
                                            } };

// One note input, accepting both CLAP and MIDI dialects and preferring MIDI.
const clap_plugin_note_ports_t notePorts{ [](const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
                                          [](const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
                                          {
                                              if (!isInput || index != 0)
                                                  return false;
                                              *info = {};
                                              info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
                                              info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
                                              std::strcpy(info->name, "Notes");
                                              return true;
                                          } };

// Two automatable parameters: index 0 has id 10 and index 1 has id 20, with range 0 to 1 and
// default 0.5. Only get_info and get_value check their thread.
const clap_plugin_params_t params{ [](const clap_plugin_t*) -> uint32_t { return 2; },
                                   [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
                                   {
                                       Probe::of(p).onMainThread("params.get_info");
                                       if (index > 1)
                                           return false;
                                       *info = {};
                                       info->id = index == 0 ? 10 : 20;
                                       info->flags = CLAP_PARAM_IS_AUTOMATABLE;
                                       std::strcpy(info->name, index == 0 ? "first" : "second");
                                       info->max_value = 1.0;
                                       info->default_value = 0.5;
                                       return true;
                                   },
                                   [](const clap_plugin_t* p, clap_id id, double* value)
                                   {
                                       Probe::of(p).onMainThread("params.get_value");
                                       if (id != 10 && id != 20)
                                           return false;
                                       *value = Probe::of(p).values[id == 10 ? 0 : 1];
                                       return true;
                                   },
                                   [](const clap_plugin_t*, clap_id, double value, char* display, uint32_t size)
                                   {
                                       // Three decimals; snprintf truncates to the host's buffer
                                       // size.
                                       std::snprintf(display, size, "%.3f", value);
                                       return true;
                                   },
                                   [](const clap_plugin_t*, clap_id, const char* display, double* value)
                                   {
                                       *value = std::atof(display);
                                       return true;
                                   },
                                   [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t*)
                                   {
                                       auto& self = Probe::of(p);
                                       if (self.active)
                                           self.onAudioThread("params.flush while active");
                                       else
                                           self.onMainThread("params.flush while inactive");
                                       self.take(in, 0, false);
                                   } };

// Saves the two doubles raw; load accepts only a read of exactly those 16 bytes.
const clap_plugin_state_t state{ [](const clap_plugin_t* p, const clap_ostream_t* stream)
                                 {
                                     auto& self = Probe::of(p);
                                     self.onMainThread("state.save");
                                     return stream->write(stream, self.values, sizeof self.values) ==
                                            static_cast<int64_t>(sizeof self.values);
                                 },
                                 [](const clap_plugin_t* p, const clap_istream_t* stream)
                                 {
                                     auto& self = Probe::of(p);
                                     self.onMainThread("state.load");
                                     double read[2];
                                     // On a short read the stored values are left unchanged.
                                     if (stream->read(stream, read, sizeof read) != static_cast<int64_t>(sizeof read))
                                         return false;
                                     self.values[0] = read[0];
                                     self.values[1] = read[1];
                                     return true;
                                 } };

// Its id is the one create_plugin compares against, and it is the factory's only descriptor.
const clap_plugin_descriptor_t descriptor{ CLAP_VERSION_INIT, "example.olvenna.clap-probe",        "Probe", "Olvenna", "", "", "",
                                           "1.0.0",           "checks how a host calls a plug-in", nullptr };

// Only allocates and wires the callbacks; no rule is checked until the host calls them.
const clap_plugin_t* create(const clap_host_t* host)
{
    auto* self = new Probe();
    self->host = host;
    auto& plugin = self->plugin;
    plugin.desc = &descriptor;
    plugin.plugin_data = self;
    plugin.init = [](const clap_plugin_t* p)
    {
        auto& probe = Probe::of(p);
        // Main-thread checks compare against the thread that calls init, not the one that called
        // create.
        probe.mainThread = std::this_thread::get_id();
        probe.threadCheck =
            static_cast<const clap_host_thread_check_t*>(probe.host->get_extension(probe.host, CLAP_EXT_THREAD_CHECK));
        probe.rule(probe.threadCheck != nullptr, "the host offers thread-check");
        return true;
    };
    // Checks run first, then the report, then the delete, since the report reads the Probe and
    // nothing may touch it afterwards.
    plugin.destroy = [](const clap_plugin_t* p)
    {
        auto* probe = &Probe::of(p);
        probe->onMainThread("destroy");
        probe->rule(!probe->active, "deactivated before destroyed");
        probe->report();
        delete probe;
    };
    // The minimum frame count is ignored. sample restarts at 0 so event stamps count from this
    // activation.
    plugin.activate = [](const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames)
    {
        auto& probe = Probe::of(p);
        probe.onMainThread("activate");
        probe.rule(!probe.active, "activated once between deactivations");
        probe.rule(rate > 0.0 && maxFrames > 0, "activated at a rate and a block size");
        probe.maxFrames = maxFrames;
        probe.active = true;
        probe.sample = 0;
        return true;
    };
    plugin.deactivate = [](const clap_plugin_t* p)
    {
        auto& probe = Probe::of(p);
        probe.onMainThread("deactivate");
        probe.rule(probe.active, "deactivated while active");
        // Deactivation must come after stop_processing, or the rule is recorded as broken.
        probe.rule(!probe.processing, "processing stopped before deactivation");
        probe.active = false;
    };
    plugin.start_processing = [](const clap_plugin_t* p)
    {
        auto& probe = Probe::of(p);
        probe.onAudioThread("start_processing");
        // A second start without a stop, or a start while inactive, breaks this rule.
        probe.rule(probe.active && !probe.processing, "processing started once, while active");
        probe.processing = true;
        return true;
    };
    plugin.stop_processing = [](const clap_plugin_t* p)
    {
        auto& probe = Probe::of(p);
        probe.onAudioThread("stop_processing");
        probe.rule(probe.processing, "processing stopped after it started");
        probe.processing = false;
    };
    // Only the thread is checked.
    plugin.reset = [](const clap_plugin_t* p) { Probe::of(p).onAudioThread("reset"); };
    plugin.process = [](const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
    {
        auto& probe = Probe::of(p);
        probe.onAudioThread("process");
        probe.rule(probe.active && probe.processing, "processes only while active and processing");
        // With activation at 512 frames, a 2048-frame host block must reach here split into pieces
        // of at most 512.
        probe.rule(process->frames_count <= probe.maxFrames, "blocks no longer than activation allowed");
        probe.take(process->in_events, process->frames_count, true);
        for (uint32_t c = 0; c < process->audio_outputs[0].channel_count; ++c)
            std::memset(process->audio_outputs[0].data32[c], 0, process->frames_count * sizeof(float));
        // Advanced after take, so events in this block are stamped relative to the block's first
        // sample.
        probe.sample += process->frames_count;
        probe.framesInAll += process->frames_count;
        ++probe.blocks;
        return CLAP_PROCESS_CONTINUE;
    };
    // Offers four extensions; any other id, including ones this plug-in does not offer, returns
    // null.
    plugin.get_extension = [](const clap_plugin_t*, const char* id) -> const void*
    {
        if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0)
            return &audioPorts;
        if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0)
            return &notePorts;
        if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
            return &params;
        if (std::strcmp(id, CLAP_EXT_STATE) == 0)
            return &state;
        return nullptr;
    };
    // Only the thread is checked.
    plugin.on_main_thread = [](const clap_plugin_t* p) { Probe::of(p).onMainThread("on_main_thread"); };
    return &plugin;
}

// Lists one plug-in.
const clap_plugin_factory_t factory{
    [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [](const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [](const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        // Records a break when no entry init is in effect, but still makes the plug-in.
        entryRule(entryInitialised, "plug-ins made while the entry is initialised");
        return std::strcmp(id, descriptor.id) == 0 ? create(host) : nullptr;
    }
};

} // namespace

// init records a break if the entry is already initialised and deinit records one if it is not.
// With two instances alive, a host that initialises the module twice breaks "the entry initialised
// once".
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{ CLAP_VERSION_INIT,
                                                             [](const char*)
                                                             {
                                                                 entryRule(!entryInitialised, "the entry initialised once");
                                                                 entryInitialised = true;
                                                                 return true;
                                                             },
                                                             []()
                                                             {
                                                                 entryRule(entryInitialised, "deinitialised after init");
                                                                 entryInitialised = false;
                                                             },
                                                             [](const char* id) -> const void* {
                                                                 // Any other factory id returns null.
                                                                 return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory
                                                                                                                     : nullptr;
                                                             } };
