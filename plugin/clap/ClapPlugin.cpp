// Corvane as a CLAP plug-in: the same processor, parameters and state as the
// VST3, behind CLAP's C interface. One plug-in per module; its parameters carry
// ids made from their IDs (stable across versions), their values in their own
// units; notes (CLAP or MIDI) and parameter changes apply at their sample.

#include "ClapMessageLoop.h"
#include "ClapPresetDiscovery.h"
#include "ClapTail.h"
#include "ClapWindow.h"
#include "CorvaneIdentity.h"

#include "model/Parameters.h"
#include "model/SavedState.h"
#include "model/ValueText.h"
#include "processor/PluginProcessor.h"
#include "processor/TempoPlayHead.h"
#include "ui/EditorControls.h"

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
#include <clap/plugin-features.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace corvane::clap
{
namespace
{

/** A parameter's CLAP id: the FNV-1a hash of its ID, so that it never depends
    on the parameter's place in the table. */
constexpr clap_id idOfParameter(const char* id) noexcept
{
    uint32_t hash = 2166136261u;
    for (; *id != '\0'; ++id)
        hash = (hash ^ static_cast<uint8_t>(*id)) * 16777619u;
    return hash;
}

/** Every parameter's CLAP id, in table order, made when compiling. */
constexpr std::array<clap_id, numParameters> clapIds = []
{
    std::array<clap_id, numParameters> ids{};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = idOfParameter(parameterSpecs[i].id);
    return ids;
}();

constexpr bool idsAreDistinct() noexcept
{
    for (size_t i = 0; i < clapIds.size(); ++i)
    {
        if (clapIds[i] == CLAP_INVALID_ID)
            return false;
        for (size_t j = i + 1; j < clapIds.size(); ++j)
            if (clapIds[i] == clapIds[j])
                return false;
    }
    return true;
}
static_assert(idsAreDistinct(), "every parameter needs a CLAP id of its own");

/** The table's index of a CLAP id, or -1. */
int indexOfClapId(clap_id id) noexcept
{
    for (size_t i = 0; i < clapIds.size(); ++i)
        if (clapIds[i] == id)
            return static_cast<int>(i);
    return -1;
}

/** Copies a text into a fixed CLAP field, cut to fit. */
template <size_t N> void copyText(char (&into)[N], const juce::String& text)
{
    std::strncpy(into, text.toRawUTF8(), N - 1);
    into[N - 1] = '\0';
}

/** A continuous parameter reaches the host as its 0..1 knob position, as its
    knob and its VST3 lane move (a skewed range is drawn and automated as the
    musician hears it); switches, choices and whole numbers as their values. */
constexpr bool hostSeesPosition(const ParamSpec& spec) noexcept { return isContinuous(spec); }

/** The group a host lists a parameter under: the window's panel that shows
    it, or would. */
const char* moduleOf(int index) noexcept { return ui::panelName(ui::panelOf(static_cast<Param>(index))); }

/** What the plug-in owes the host about one parameter, gathered between two
    reports: a gesture begun, a new value, a gesture ended. */
enum PendingBits : uint8_t
{
    pendingBegin = 1,
    pendingValue = 2,
    pendingEnd = 4
};

/** One instance: the processor and what CLAP asks of it. */
class Instance final : private juce::AudioProcessorListener
{
public:
    Instance(const clap_host_t* clapHost, const clap_plugin_descriptor_t* descriptor) : host(clapHost)
    {
        plugin.desc = descriptor;
        plugin.plugin_data = this;
        plugin.init = [](const clap_plugin_t* p) { return of(p).init(); };
        plugin.destroy = [](const clap_plugin_t* p) { delete &of(p); };
        plugin.activate = [](const clap_plugin_t* p, double rate, uint32_t, uint32_t maxFrames)
        { return of(p).activate(rate, maxFrames); };
        plugin.deactivate = [](const clap_plugin_t* p) { of(p).deactivate(); };
        plugin.start_processing = [](const clap_plugin_t*) { return true; };
        plugin.stop_processing = [](const clap_plugin_t*) {};
        plugin.reset = [](const clap_plugin_t* p)
        {
            if (of(p).active)
                of(p).processor->reset();
        };
        plugin.process = [](const clap_plugin_t* p, const clap_process_t* process) { return of(p).process(*process); };
        plugin.get_extension = [](const clap_plugin_t* p, const char* id) { return of(p).extension(id); };
        plugin.on_main_thread = [](const clap_plugin_t* p) { of(p).onMainThreadCallback(); };
    }

    ~Instance() override
    {
        // The window before the processor, the processor before the loop
        // that dispatches its messages.
        window.reset();
        if (processor != nullptr)
            processor->removeListener(this);
        processor.reset();
        messageLoop.reset();
    }

    clap_plugin_t plugin{};

    static Instance& of(const clap_plugin_t* p) { return *static_cast<Instance*>(p->plugin_data); }

    bool init()
    {
        messageLoop = std::make_unique<MessageLoop>(*host);
        processor = std::make_unique<CorvaneAudioProcessor>();
        processor->setPlayHead(&playHead);
        processor->addListener(this);
        for (int i = 0; i < numParameters; ++i)
            parameters[static_cast<size_t>(i)] =
                dynamic_cast<juce::RangedAudioParameter*>(processor->getParameterState().getParameter(parameterIdAt(i)));
        hostParams = static_cast<const clap_host_params_t*>(host->get_extension(host, CLAP_EXT_PARAMS));
        hostState = static_cast<const clap_host_state_t*>(host->get_extension(host, CLAP_EXT_STATE));
        threadCheck = static_cast<const clap_host_thread_check_t*>(host->get_extension(host, CLAP_EXT_THREAD_CHECK));
        hostPresetLoad = static_cast<const clap_host_preset_load_t*>(host->get_extension(host, CLAP_EXT_PRESET_LOAD));
        if (hostPresetLoad == nullptr)
            hostPresetLoad = static_cast<const clap_host_preset_load_t*>(host->get_extension(host, CLAP_EXT_PRESET_LOAD_DRAFT));
        return true;
    }

    // Where the host tells its threads apart, a main-thread call made on
    // another thread is refused, rather than left to race the audio thread.
    // Audio is never refused for it: thread-check is a host's debugging aid.
    bool onMainThread() const { return threadCheck == nullptr || threadCheck->is_main_thread(host); }
    bool onAudioThread() const { return threadCheck == nullptr || threadCheck->is_audio_thread(host); }
    /** The open window, to a caller on the main thread. */
    ClapWindow* shownWindow() const { return onMainThread() ? window.get() : nullptr; }

    bool activate(double rate, uint32_t maxFrames)
    {
        if (!(rate > 0.0) || maxFrames == 0 || active || !onMainThread())
            return false;
        sampleRate = rate;
        maxBlock = maxFrames;
        processor->setPlayConfigDetails(0, 2, rate, static_cast<int>(maxFrames));
        processor->prepareToPlay(rate, static_cast<int>(maxFrames));
        // Room for a block's notes, so that gathering them never allocates on
        // the audio thread: every event a block can carry becomes at most one
        // MIDI message (a wildcard note-off one per key), each stored with its
        // sample position and size.
        midi.ensureSize(maxMidiBytes);
        active = true;
        return true;
    }

    void deactivate()
    {
        if (!active || !onMainThread())
            return;
        processor->releaseResources();
        active = false;
    }

    // ---------------------------------------------------------------- process

    clap_process_status process(const clap_process_t& p)
    {
        if (!active || p.audio_outputs_count < 1 || p.audio_outputs[0].channel_count < 2 || p.audio_outputs[0].data32 == nullptr)
            return CLAP_PROCESS_ERROR;
        if (p.transport != nullptr && (p.transport->flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
            playHead.bpm = p.transport->tempo;
        float* const channels[2] = { p.audio_outputs[0].data32[0], p.audio_outputs[0].data32[1] };
        const auto frames = static_cast<int>(p.frames_count);

        // The block in pieces split at each parameter change and choke, so
        // that they act from their sample on; the notes go into the piece
        // they fall in.
        int start = 0;
        midi.clear();
        const uint32_t count = p.in_events != nullptr ? p.in_events->size(p.in_events) : 0;
        for (uint32_t e = 0; e < count; ++e)
        {
            const auto* event = p.in_events->get(p.in_events, e);
            if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
                continue;
            const int at = std::clamp(static_cast<int>(event->time), start, frames);
            if (event->type == CLAP_EVENT_PARAM_VALUE || event->type == CLAP_EVENT_NOTE_CHOKE)
            {
                renderPiece(channels, start, at);
                start = at;
                if (event->type == CLAP_EVENT_PARAM_VALUE)
                    applyParameter(*reinterpret_cast<const clap_event_param_value_t*>(event));
                else
                    choke(*reinterpret_cast<const clap_event_note_t*>(event));
            }
            else
                addNote(*event, at - start);
        }
        renderPiece(channels, start, frames);
        reportChanges(p.out_events);
        messageLoop->played(p.frames_count, sampleRate);
        return CLAP_PROCESS_CONTINUE;
    }

    /** Renders [from, to) with the notes gathered for it, in blocks no longer
        than the processor was prepared for; an empty piece keeps its notes
        (all at its start) for the next one, which starts there too. */
    void renderPiece(float* const* channels, int from, int to)
    {
        while (to > from)
        {
            const int length = std::min(to - from, static_cast<int>(maxBlock));
            juce::AudioBuffer<float> piece(channels, 2, from, length);
            processor->processBlock(piece, midi);
            midi.clear();
            from += length;
        }
    }

    /** A note event's key: 0..127, or -1 for every key (CLAP's wildcard);
        anything else matches no key. */
    static bool isKeyOrWildcard(int16_t key) noexcept { return key >= -1 && key <= 127; }

    void addNote(const clap_event_header_t& event, int at)
    {
        if (event.type == CLAP_EVENT_MIDI)
        {
            const auto& m = reinterpret_cast<const clap_event_midi_t&>(event);
            midi.addEvent(juce::MidiMessage(m.data[0], m.data[1], m.data[2]), at);
            return;
        }
        if (event.type != CLAP_EVENT_NOTE_ON && event.type != CLAP_EVENT_NOTE_OFF)
            return;
        // Notes on every channel and port play alike, so a channel or port of
        // -1 ("all") matches as any other does.
        const auto& note = reinterpret_cast<const clap_event_note_t&>(event);
        const int channel = note.channel >= 0 && note.channel < 16 ? note.channel + 1 : 1;
        if (event.type == CLAP_EVENT_NOTE_ON)
        {
            if (note.key >= 0 && note.key <= 127)
                midi.addEvent(
                    juce::MidiMessage::noteOn(channel, note.key, static_cast<float>(std::clamp(note.velocity, 0.0, 1.0))), at);
        }
        else if (note.key >= 0 && note.key <= 127)
            midi.addEvent(juce::MidiMessage::noteOff(channel, note.key), at);
        else if (note.key == -1)
            for (int key = 0; key < 128; ++key)
                midi.addEvent(juce::MidiMessage::noteOff(channel, key), at);
    }

    /** A choke ends its key's notes at once, without a release; key -1 every note. */
    void choke(const clap_event_note_t& note)
    {
        if (isKeyOrWildcard(note.key))
            processor->chokeNote(note.key);
    }

    /** A value the host sets. On the audio thread (while active) it takes
        effect at once, but JUCE's listeners of the parameter (the window's
        controls) hear of it on the main thread: told there, they would post
        messages from the audio thread, which allocates. */
    void applyParameter(const clap_event_param_value_t& change)
    {
        const int index = indexOfClapId(change.param_id);
        if (index < 0 || !std::isfinite(change.value))
            return;
        const auto i = static_cast<size_t>(index);
        auto& parameter = *parameters[i];
        const float normalised = normalisedOf(index, change.value);
        if (juce::approximatelyEqual(parameter.getValue(), normalised))
            return;
        if (!active)
        {
            const ScopedHostChange hostChange;
            parameter.setValueNotifyingHost(normalised);
            return;
        }
        parameter.setValue(normalised);
        // What the value tree state holds for it, as its own listener would store it.
        processor->getRawParameters()[i]->store(parameter.convertFrom0to1(parameter.getValue()), std::memory_order_relaxed);
        hostChanged[i].store(true, std::memory_order_relaxed);
        anyHostChanged.store(true, std::memory_order_release);
    }

    /** Main thread: the parameters' listeners hear of the host's changes. */
    void tellListenersOfHostChanges()
    {
        if (!anyHostChanged.exchange(false, std::memory_order_acquire))
            return;
        const ScopedHostChange hostChange;
        for (size_t i = 0; i < hostChanged.size(); ++i)
            if (hostChanged[i].exchange(false, std::memory_order_relaxed))
                parameters[i]->sendValueChangedMessageToListeners(parameters[i]->getValue());
    }

    // --------------------------------------------- values as the host sees them

    /** The parameter's 0..1 position for a value in the host's terms. */
    float normalisedOf(int index, double hostValue) const
    {
        const auto& parameter = *parameters[static_cast<size_t>(index)];
        if (hostSeesPosition(parameterSpecs[static_cast<size_t>(index)]))
            return static_cast<float>(std::clamp(hostValue, 0.0, 1.0));
        return parameter.convertTo0to1(static_cast<float>(hostValue));
    }

    /** A 0..1 position in the host's terms. */
    double hostValueOf(int index, float normalised) const
    {
        if (hostSeesPosition(parameterSpecs[static_cast<size_t>(index)]))
            return static_cast<double>(normalised);
        return static_cast<double>(parameters[static_cast<size_t>(index)]->convertFrom0to1(normalised));
    }

    /** The value now, in the host's terms. */
    double currentHostValue(int index) const
    {
        if (hostSeesPosition(parameterSpecs[static_cast<size_t>(index)]))
            return static_cast<double>(parameters[static_cast<size_t>(index)]->getValue());
        return static_cast<double>(processor->rawValue(index));
    }

    // --------------------------------------------- the plug-in's own changes

    /** Marks, on the thread that makes it, a change the host made itself
        (its events, its state), so that it is not reported back. */
    struct ScopedHostChange
    {
        ScopedHostChange() noexcept { applyingHostChange = true; }
        ~ScopedHostChange() { applyingHostChange = false; }
        ScopedHostChange(const ScopedHostChange&) = delete;
        ScopedHostChange& operator=(const ScopedHostChange&) = delete;
    };

    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        if (applyingHostChange || index < 0 || index >= numParameters)
            return;
        inGesture[static_cast<size_t>(index)] = true;
        owe(index, pendingBegin);
    }

    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        if (applyingHostChange || index < 0 || index >= numParameters)
            return;
        inGesture[static_cast<size_t>(index)] = false;
        owe(index, pendingEnd);
    }

    // A change the host did not make: the musician's, in the window, reaches
    // the host as a value inside its gesture at the next process or flush.
    // Values the plug-in sets many at a time on the main thread (a preset)
    // reach it as one rescan instead, which hosts do not record as automation.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        if (applyingHostChange || index < 0 || index >= numParameters)
            return;
        if (juce::MessageManager::existsAndIsCurrentThread() && !inGesture[static_cast<size_t>(index)])
        {
            rescanOwed.store(true, std::memory_order_relaxed);
            messageLoop->dispatchSoon();
            return;
        }
        owe(index, pendingValue);
    }

    // The musician changed what a save holds (an edit ended, a preset): the
    // host's song is no longer what it saved.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (!details.nonParameterStateChanged || applyingHostChange)
            return;
        dirtyOwed.store(true, std::memory_order_relaxed);
        if (juce::MessageManager::existsAndIsCurrentThread())
            tellMainThreadNews();
        else
            messageLoop->dispatchSoon();
    }

    void owe(int index, uint8_t bits)
    {
        pending[static_cast<size_t>(index)].fetch_or(bits, std::memory_order_relaxed);
        anyPending.store(true, std::memory_order_release);
        if (hostParams != nullptr && juce::MessageManager::existsAndIsCurrentThread())
            hostParams->request_flush(host);
    }

    /** Main thread: a rescan and a dirty mark owed, told. */
    void tellMainThreadNews()
    {
        if (rescanOwed.exchange(false, std::memory_order_relaxed) && hostParams != nullptr)
            hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
        if (dirtyOwed.exchange(false, std::memory_order_relaxed) && hostState != nullptr)
            hostState->mark_dirty(host);
    }

    void onMainThreadCallback()
    {
        if (messageLoop == nullptr)
            return;
        tellListenersOfHostChanges();
        messageLoop->onMainThread();
        tellMainThreadNews();
    }

    void onTimer(clap_id id)
    {
        if (messageLoop == nullptr)
            return;
        tellListenersOfHostChanges();
        messageLoop->onTimer(id);
        tellMainThreadNews();
    }

    static void push(const clap_output_events_t* out, uint16_t type, int index, double value)
    {
        if (type == CLAP_EVENT_PARAM_VALUE)
        {
            clap_event_param_value_t event{};
            event.header = { sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
            event.param_id = clapIds[static_cast<size_t>(index)];
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = value;
            out->try_push(out, &event.header);
            return;
        }
        clap_event_param_gesture_t event{};
        event.header = { sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.param_id = clapIds[static_cast<size_t>(index)];
        out->try_push(out, &event.header);
    }

    void reportChanges(const clap_output_events_t* out)
    {
        if (out == nullptr || !anyPending.exchange(false, std::memory_order_acquire))
            return;
        for (int i = 0; i < numParameters; ++i)
        {
            const auto bits = pending[static_cast<size_t>(i)].exchange(0, std::memory_order_relaxed);
            if ((bits & pendingBegin) != 0)
                push(out, CLAP_EVENT_PARAM_GESTURE_BEGIN, i, 0.0);
            if ((bits & pendingValue) != 0)
                push(out, CLAP_EVENT_PARAM_VALUE, i, currentHostValue(i));
            if ((bits & pendingEnd) != 0)
                push(out, CLAP_EVENT_PARAM_GESTURE_END, i, 0.0);
        }
    }

    void flush(const clap_input_events_t* in, const clap_output_events_t* out)
    {
        if (active ? !onAudioThread() : !onMainThread())
            return;
        const uint32_t count = in != nullptr ? in->size(in) : 0;
        for (uint32_t e = 0; e < count; ++e)
            if (const auto* event = in->get(in, e);
                event != nullptr && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE)
                applyParameter(*reinterpret_cast<const clap_event_param_value_t*>(event));
        reportChanges(out);
    }

    // ------------------------------------------------------------- extensions

    const void* extension(const char* id) const;

    bool parameterInfo(uint32_t index, clap_param_info_t& info) const
    {
        if (index >= static_cast<uint32_t>(numParameters))
            return false;
        const auto& spec = parameterSpecs[index];
        const auto& parameter = *parameters[index];
        info = {};
        info.id = clapIds[index];
        info.flags = CLAP_PARAM_IS_AUTOMATABLE;
        if (!hostSeesPosition(spec))
            info.flags |= CLAP_PARAM_IS_STEPPED;
        info.cookie = nullptr;
        copyText(info.name, spec.name);
        copyText(info.module, moduleOf(static_cast<int>(index)));
        info.min_value = hostSeesPosition(spec) ? 0.0 : static_cast<double>(spec.minValue);
        info.max_value = hostSeesPosition(spec) ? 1.0 : static_cast<double>(spec.maxValue);
        info.default_value = hostValueOf(static_cast<int>(index), parameter.getDefaultValue());
        return true;
    }

    bool valueToText(clap_id id, double value, char* display, uint32_t size) const
    {
        const int index = indexOfClapId(id);
        if (index < 0 || display == nullptr || size == 0 || !std::isfinite(value))
            return false;
        const auto& parameter = *parameters[static_cast<size_t>(index)];
        const float units = parameter.convertFrom0to1(normalisedOf(index, value));
        const auto text = valueText(parameterSpecs[static_cast<size_t>(index)], units);
        std::strncpy(display, text.toRawUTF8(), size - 1);
        display[size - 1] = '\0';
        return true;
    }

    bool textToValue(clap_id id, const char* display, double& value) const
    {
        const int index = indexOfClapId(id);
        if (index < 0 || display == nullptr)
            return false;
        const auto units = valueFromText(parameterSpecs[static_cast<size_t>(index)], juce::String::fromUTF8(display));
        if (!units.has_value())
            return false;
        value = hostValueOf(index, parameters[static_cast<size_t>(index)]->convertTo0to1(*units));
        return std::isfinite(value);
    }

    bool save(const clap_ostream_t& stream) const
    {
        if (!onMainThread())
            return false;
        juce::MemoryBlock data;
        processor->getStateInformation(data);
        const auto* bytes = static_cast<const char*>(data.getData());
        for (size_t written = 0; written < data.getSize();)
        {
            const auto n = stream.write(&stream, bytes + written, data.getSize() - written);
            if (n <= 0 || static_cast<uint64_t>(n) > data.getSize() - written)
                return false;
            written += static_cast<size_t>(n);
        }
        return true;
    }

    bool load(const clap_istream_t& stream)
    {
        if (!onMainThread())
            return false;
        // Read no more than a state of ours can be (the parser's own limit, and
        // the binary wrapping), so a hostile stream cannot make us allocate;
        // a stream that claims more bytes than it was asked for is broken.
        constexpr size_t limit = maxStateTextBytes + 64;
        juce::MemoryBlock data;
        char chunk[4096];
        for (;;)
        {
            const auto n = stream.read(&stream, chunk, sizeof chunk);
            if (n < 0 || static_cast<uint64_t>(n) > sizeof chunk)
                return false;
            if (n == 0)
                break;
            if (data.getSize() + static_cast<size_t>(n) > limit)
                return false;
            data.append(chunk, static_cast<size_t>(n));
        }
        if (data.getSize() == 0)
            return false;
        bool restored = false;
        {
            // The host's own change: no values echoed, the song not dirty.
            const ScopedHostChange hostChange;
            restored = processor->restoreState(data.getData(), static_cast<int>(data.getSize()));
        }
        // The host reads the values again once it is done: a rescan during
        // the load would find a host (Qtractor) still holding the values it
        // has not restored yet, and it would take the difference for an edit.
        if (restored)
            rescanOwed.store(true, std::memory_order_relaxed);
        messageLoop->dispatchSoon();
        return restored;
    }

    /** Main thread: applies a factory preset a host found through the preset
        discovery factory, as the window's chooser would; the host hears of the
        new values as after a state load, and of the outcome. */
    bool loadPreset(uint32_t kind, const char* location, const char* loadKey)
    {
        if (!onMainThread())
            return false;
        const auto label = factoryPresetAt(kind, location, loadKey);
        bool applied = false;
        if (label.isNotEmpty())
        {
            // The host's own change: it knows the song changed.
            const ScopedHostChange hostChange;
            applied = processor->applyFactoryPreset(label);
        }
        if (hostPresetLoad != nullptr)
        {
            if (applied)
                hostPresetLoad->loaded(host, kind, location, loadKey);
            else
                hostPresetLoad->on_error(host, kind, location, loadKey, 0, "Corvane has no such factory preset");
        }
        if (applied)
        {
            rescanOwed.store(true, std::memory_order_relaxed);
            messageLoop->dispatchSoon();
        }
        return applied;
    }

    // Set on the thread that applies a host's change while it does, so that the
    // change is not reported back (another thread's changes still are).
    static inline thread_local bool applyingHostChange = false;

    const juce::ScopedJuceInitialiser_GUI juceRunning; // JUCE and its message manager, on the host's main thread
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr; // where the host offers it
    const clap_host_preset_load_t* hostPresetLoad = nullptr;
    bool active = false;   // between activate and deactivate
    uint32_t maxBlock = 1; // the longest block activation prepared for
    std::unique_ptr<MessageLoop> messageLoop;
    std::unique_ptr<CorvaneAudioProcessor> processor;
    std::unique_ptr<ClapWindow> window; // while the host shows the editor
    std::array<juce::RangedAudioParameter*, numParameters> parameters{};
    TempoPlayHead playHead; // the tempo of the host's transport, when it gives one
    juce::MidiBuffer midi;
    // A block's events become at most 128 MIDI messages each (a wildcard
    // note-off), 16 bytes apiece with their position and size: room for 32
    // such events or 4,096 single notes a block.
    static constexpr size_t maxMidiBytes = 4096 * 16;
    double sampleRate = 44100.0;
    std::array<bool, numParameters> inGesture{}; // main thread: the window's gestures under way
    std::array<std::atomic<uint8_t>, numParameters> pending{};
    std::atomic<bool> anyPending{ false };
    std::array<std::atomic<bool>, numParameters> hostChanged{}; // set on the audio thread, told on the main thread
    std::atomic<bool> anyHostChanged{ false };
    std::atomic<bool> rescanOwed{ false };
    std::atomic<bool> dirtyOwed{ false };
};

const clap_plugin_audio_ports_t audioPorts{ [](const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 0 : 1; },
                                            [](const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
                                            {
                                                if (isInput || index != 0)
                                                    return false;
                                                info->id = 0;
                                                copyText(info->name, "Output");
                                                info->flags = CLAP_AUDIO_PORT_IS_MAIN;
                                                info->channel_count = 2;
                                                info->port_type = CLAP_PORT_STEREO;
                                                info->in_place_pair = CLAP_INVALID_ID;
                                                return true;
                                            } };

const clap_plugin_note_ports_t notePorts{ [](const clap_plugin_t*, bool isInput) -> uint32_t { return isInput ? 1 : 0; },
                                          [](const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
                                          {
                                              if (!isInput || index != 0)
                                                  return false;
                                              info->id = 0;
                                              info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
                                              info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
                                              copyText(info->name, "Notes");
                                              return true;
                                          } };

const clap_plugin_params_t params{ [](const clap_plugin_t*) -> uint32_t { return static_cast<uint32_t>(numParameters); },
                                   [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
                                   { return Instance::of(p).parameterInfo(index, *info); },
                                   [](const clap_plugin_t* p, clap_id id, double* value)
                                   {
                                       const int index = indexOfClapId(id);
                                       if (index < 0)
                                           return false;
                                       *value = Instance::of(p).currentHostValue(index);
                                       return true;
                                   },
                                   [](const clap_plugin_t* p, clap_id id, double value, char* display, uint32_t size)
                                   { return Instance::of(p).valueToText(id, value, display, size); },
                                   [](const clap_plugin_t* p, clap_id id, const char* display, double* value)
                                   { return Instance::of(p).textToValue(id, display, *value); },
                                   [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
                                   { Instance::of(p).flush(in, out); } };

const clap_plugin_state_t state{ [](const clap_plugin_t* p, const clap_ostream_t* stream)
                                 { return Instance::of(p).save(*stream); },
                                 [](const clap_plugin_t* p, const clap_istream_t* stream)
                                 { return Instance::of(p).load(*stream); } };

const clap_plugin_latency_t latency{ [](const clap_plugin_t*) -> uint32_t { return 0; } };

const clap_plugin_tail_t tail{ [](const clap_plugin_t* p) -> uint32_t
                               {
                                   const auto& self = Instance::of(p);
                                   return static_cast<uint32_t>(
                                       std::ceil(self.processor->getTailLengthSeconds() * self.sampleRate));
                               } };

/** The window: X11, embedded in the host's window, on the host's main thread. */
bool isX11Embedded(const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp(api, CLAP_WINDOW_API_X11) == 0 && !isFloating;
}

const clap_plugin_gui_t gui{
    [](const clap_plugin_t*, const char* api, bool isFloating) { return isX11Embedded(api, isFloating); },
    [](const clap_plugin_t*, const char** api, bool* isFloating)
    {
        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    },
    [](const clap_plugin_t* p, const char* api, bool isFloating)
    {
        // The window's messages run on the host's timer while it is open.
        auto& self = Instance::of(p);
        if (!isX11Embedded(api, isFloating) || self.window != nullptr || !self.onMainThread() || !self.messageLoop->startTimer())
            return false;
        self.window = std::make_unique<ClapWindow>(*self.processor);
        return true;
    },
    [](const clap_plugin_t* p)
    {
        auto& self = Instance::of(p);
        if (!self.onMainThread() || self.window == nullptr)
            return;
        self.window.reset();
        self.messageLoop->stopTimer();
    },
    [](const clap_plugin_t*, double) { return false; }, // JUCE follows the display's scale itself
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* window = Instance::of(p).shownWindow();
        if (window != nullptr)
            window->getSize(*width, *height);
        return window != nullptr;
    },
    [](const clap_plugin_t*) { return true; },
    [](const clap_plugin_t*, clap_gui_resize_hints_t* hints)
    {
        *hints = { true, true, false, 0, 0 };
        return true;
    },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    {
        auto* window = Instance::of(p).shownWindow();
        if (window != nullptr)
            window->adjustSize(*width, *height);
        return window != nullptr;
    },
    [](const clap_plugin_t* p, uint32_t width, uint32_t height)
    {
        auto* window = Instance::of(p).shownWindow();
        return window != nullptr && window->setSize(width, height);
    },
    [](const clap_plugin_t* p, const clap_window_t* parent)
    {
        auto* window = Instance::of(p).shownWindow();
        return window != nullptr && parent != nullptr && isX11Embedded(parent->api, false) && window->setParent(parent->x11);
    },
    [](const clap_plugin_t*, const clap_window_t*) { return false; },
    [](const clap_plugin_t*, const char*) {},
    [](const clap_plugin_t* p)
    {
        auto* window = Instance::of(p).shownWindow();
        return window != nullptr && window->setVisible(true);
    },
    [](const clap_plugin_t* p)
    {
        auto* window = Instance::of(p).shownWindow();
        return window != nullptr && window->setVisible(false);
    }
};

const clap_plugin_timer_support_t timerSupport{ [](const clap_plugin_t* p, clap_id id) { Instance::of(p).onTimer(id); } };

const clap_plugin_preset_load_t presetLoad{ [](const clap_plugin_t* p, uint32_t kind, const char* location, const char* key)
                                            { return Instance::of(p).loadPreset(kind, location, key); } };

const void* Instance::extension(const char* id) const
{
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0)
        return &audioPorts;
    if (std::strcmp(id, CLAP_EXT_NOTE_PORTS) == 0)
        return &notePorts;
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0)
        return &latency;
    if (std::strcmp(id, CLAP_EXT_TAIL) == 0)
        return &tail;
    // Always listed (hosts' scanners list a window by it), though the window
    // opens only where the host offers timers to drive it.
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return &gui;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timerSupport;
    if (std::strcmp(id, CLAP_EXT_PRESET_LOAD) == 0 || std::strcmp(id, CLAP_EXT_PRESET_LOAD_DRAFT) == 0)
        return &presetLoad;
    return nullptr;
}

const char* const features[] = { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER, CLAP_PLUGIN_FEATURE_STEREO,
                                 nullptr };

const clap_plugin_descriptor_t descriptor{ CLAP_VERSION_INIT,
                                           CORVANE_CLAP_ID,
                                           CORVANE_NAME,
                                           CORVANE_VENDOR,
                                           CORVANE_WEBSITE,
                                           "",
                                           "",
                                           CORVANE_VERSION,
                                           "Polyphonic virtual-analogue synthesizer",
                                           const_cast<const char**>(features) };

const clap_plugin_factory_t factory{ [](const clap_plugin_factory_t*) -> uint32_t { return 1; },
                                     [](const clap_plugin_factory_t*, uint32_t index) -> const clap_plugin_descriptor_t*
                                     { return index == 0 ? &descriptor : nullptr; },
                                     [](const clap_plugin_factory_t*, const clap_host_t* host,
                                        const char* id) -> const clap_plugin_t*
                                     {
                                         if (host == nullptr || id == nullptr || std::strcmp(id, descriptor.id) != 0 ||
                                             !clap_version_is_compatible(host->clap_version))
                                             return nullptr;
                                         return &(new Instance(host, &descriptor))->plugin;
                                     } };

} // namespace
} // namespace corvane::clap

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{ CLAP_VERSION_INIT,
                                                             [](const char* path)
                                                             {
                                                                 corvane::clap::setModulePath(path);
                                                                 return true;
                                                             },
                                                             []() {},
                                                             [](const char* id) -> const void*
                                                             {
                                                                 if (id == nullptr)
                                                                     return nullptr;
                                                                 if (std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0)
                                                                     return &corvane::clap::factory;
                                                                 if (std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID) == 0 ||
                                                                     std::strcmp(id, CLAP_PRESET_DISCOVERY_FACTORY_ID_DRAFT) == 0)
                                                                     return &corvane::clap::presetDiscoveryFactory();
                                                                 return nullptr;
                                                             } };
