// Corvane as a CLAP plug-in: the same processor, parameters and state as the
// VST3, behind CLAP's C interface. One plug-in per module; its parameters carry
// ids made from their IDs (stable across versions), their values in their own
// units; notes (CLAP or MIDI) and parameter changes apply at their sample.

#include "ClapMessageLoop.h"
#include "ClapTail.h"
#include "ClapWindow.h"

#include "model/Parameters.h"
#include "model/SavedState.h"
#include "plugin/PluginProcessor.h"
#include "plugin/TempoPlayHead.h"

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
            if (of(p).onAudioThread())
                of(p).processor->reset();
        };
        plugin.process = [](const clap_plugin_t* p, const clap_process_t* process) { return of(p).process(*process); };
        plugin.get_extension = [](const clap_plugin_t* p, const char* id) { return of(p).extension(id); };
        plugin.on_main_thread = [](const clap_plugin_t* p)
        {
            if (auto& loop = of(p).messageLoop)
                loop->onMainThread();
        };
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
        threadCheck = static_cast<const clap_host_thread_check_t*>(host->get_extension(host, CLAP_EXT_THREAD_CHECK));
        return true;
    }

    // Where the host tells its threads apart, a call made on a thread CLAP does
    // not allow for it is refused, rather than left to race the other thread.
    bool onMainThread() const { return threadCheck == nullptr || threadCheck->is_main_thread(host); }
    bool onAudioThread() const { return threadCheck == nullptr || threadCheck->is_audio_thread(host); }
    /** The open window, to a caller on the main thread. */
    ClapWindow* shownWindow() const { return onMainThread() ? window.get() : nullptr; }

    bool activate(double rate, uint32_t maxFrames)
    {
        if (!(rate > 0.0) || maxFrames == 0 || active || !onMainThread())
            return false;
        sampleRate = rate;
        processor->setPlayConfigDetails(0, 2, rate, static_cast<int>(maxFrames));
        processor->prepareToPlay(rate, static_cast<int>(maxFrames));
        // Room for a block's notes, so that gathering them never allocates on the audio thread.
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
        if (!active || p.audio_outputs_count < 1 || p.audio_outputs[0].channel_count < 2 ||
            p.audio_outputs[0].data32 == nullptr || !onAudioThread())
            return CLAP_PROCESS_ERROR;
        if (p.transport != nullptr && (p.transport->flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
            playHead.bpm = p.transport->tempo;
        float* const channels[2] = { p.audio_outputs[0].data32[0], p.audio_outputs[0].data32[1] };
        const auto frames = static_cast<int>(p.frames_count);

        // The block in pieces split at each parameter change, so that it sounds
        // from its sample on; the notes go into the piece they fall in.
        int start = 0;
        midi.clear();
        const uint32_t count = p.in_events != nullptr ? p.in_events->size(p.in_events) : 0;
        for (uint32_t e = 0; e < count; ++e)
        {
            const auto* event = p.in_events->get(p.in_events, e);
            if (event == nullptr || event->space_id != CLAP_CORE_EVENT_SPACE_ID)
                continue;
            const int at = std::clamp(static_cast<int>(event->time), start, frames);
            if (event->type == CLAP_EVENT_PARAM_VALUE)
            {
                renderPiece(channels, start, at);
                start = at;
                applyParameter(*reinterpret_cast<const clap_event_param_value_t*>(event));
            }
            else
                addNote(*event, at - start);
        }
        renderPiece(channels, start, frames);
        reportChanges(p.out_events);
        messageLoop->played(p.frames_count, sampleRate);
        return CLAP_PROCESS_CONTINUE;
    }

    /** Renders [from, to) with the notes gathered for it; an empty piece keeps
        its notes (all at its start) for the next one, which starts there too. */
    void renderPiece(float* const* channels, int from, int to)
    {
        if (to <= from)
            return;
        juce::AudioBuffer<float> piece(channels, 2, from, to - from);
        processor->processBlock(piece, midi);
        midi.clear();
    }

    void addNote(const clap_event_header_t& event, int at)
    {
        if (event.type == CLAP_EVENT_MIDI)
        {
            const auto& m = reinterpret_cast<const clap_event_midi_t&>(event);
            midi.addEvent(juce::MidiMessage(m.data[0], m.data[1], m.data[2]), at);
            return;
        }
        if (event.type != CLAP_EVENT_NOTE_ON && event.type != CLAP_EVENT_NOTE_OFF && event.type != CLAP_EVENT_NOTE_CHOKE)
            return;
        const auto& note = reinterpret_cast<const clap_event_note_t&>(event);
        if (note.key < 0 || note.key > 127)
            return;
        const int channel = note.channel >= 0 && note.channel < 16 ? note.channel + 1 : 1;
        if (event.type == CLAP_EVENT_NOTE_ON)
            midi.addEvent(juce::MidiMessage::noteOn(channel, note.key, static_cast<float>(std::clamp(note.velocity, 0.0, 1.0))),
                          at);
        else
            midi.addEvent(juce::MidiMessage::noteOff(channel, note.key), at);
    }

    void applyParameter(const clap_event_param_value_t& change)
    {
        const int index = indexOfClapId(change.param_id);
        if (index < 0 || !std::isfinite(change.value))
            return;
        auto& parameter = *parameters[static_cast<size_t>(index)];
        const float normalised = parameter.convertTo0to1(static_cast<float>(change.value));
        if (juce::approximatelyEqual(parameter.getValue(), normalised))
            return;
        applyingHostChange = true;
        parameter.setValueNotifyingHost(normalised);
        applyingHostChange = false;
    }

    // --------------------------------------------- the plug-in's own changes

    // A change the host did not make (the window, a preset): the host hears of
    // it at the next process or flush.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        if (applyingHostChange || index < 0 || index >= numParameters)
            return;
        changed[static_cast<size_t>(index)].store(true, std::memory_order_relaxed);
        anyChanged.store(true, std::memory_order_release);
        if (hostParams != nullptr && juce::MessageManager::existsAndIsCurrentThread())
            hostParams->request_flush(host);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    void reportChanges(const clap_output_events_t* out)
    {
        if (out == nullptr || !anyChanged.exchange(false, std::memory_order_acquire))
            return;
        for (int i = 0; i < numParameters; ++i)
            if (changed[static_cast<size_t>(i)].exchange(false, std::memory_order_relaxed))
            {
                clap_event_param_value_t event{};
                event.header = { sizeof(event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                event.param_id = clapIds[static_cast<size_t>(i)];
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                event.value = static_cast<double>(processor->rawValue(i));
                out->try_push(out, &event.header);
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
        const auto& range = parameter.getNormalisableRange();
        info = {};
        info.id = clapIds[index];
        info.flags = CLAP_PARAM_IS_AUTOMATABLE;
        if (spec.kind != ParamKind::Float || spec.interval > 0.0f)
            info.flags |= CLAP_PARAM_IS_STEPPED;
        info.cookie = nullptr;
        copyText(info.name, spec.name);
        copyText(info.module, "");
        info.min_value = static_cast<double>(range.start);
        info.max_value = static_cast<double>(range.end);
        info.default_value = static_cast<double>(range.convertFrom0to1(parameter.getDefaultValue()));
        return true;
    }

    bool valueToText(clap_id id, double value, char* display, uint32_t size) const
    {
        const int index = indexOfClapId(id);
        if (index < 0 || display == nullptr || size == 0 || !std::isfinite(value))
            return false;
        const auto& parameter = *parameters[static_cast<size_t>(index)];
        const auto text = parameter.getText(parameter.convertTo0to1(static_cast<float>(value)), 128);
        std::strncpy(display, text.toRawUTF8(), size - 1);
        display[size - 1] = '\0';
        return true;
    }

    bool textToValue(clap_id id, const char* display, double& value) const
    {
        const int index = indexOfClapId(id);
        if (index < 0 || display == nullptr)
            return false;
        const auto& parameter = *parameters[static_cast<size_t>(index)];
        value = static_cast<double>(parameter.convertFrom0to1(parameter.getValueForText(juce::String::fromUTF8(display))));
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
            if (n <= 0)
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
        // the binary wrapping), so a hostile stream cannot make us allocate.
        constexpr size_t limit = maxStateTextBytes + 64;
        juce::MemoryBlock data;
        char chunk[4096];
        for (;;)
        {
            const auto n = stream.read(&stream, chunk, sizeof chunk);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            if (data.getSize() + static_cast<size_t>(n) > limit)
                return false;
            data.append(chunk, static_cast<size_t>(n));
        }
        if (data.getSize() == 0)
            return false;
        processor->setStateInformation(data.getData(), static_cast<int>(data.getSize()));
        return true;
    }

    // Set on the thread that applies a host's change while it does, so that the
    // change is not reported back (another thread's changes still are).
    static inline thread_local bool applyingHostChange = false;

    const juce::ScopedJuceInitialiser_GUI juceRunning; // JUCE and its message manager, on the host's main thread
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr; // where the host offers it
    bool active = false;                                   // between activate and deactivate
    std::unique_ptr<MessageLoop> messageLoop;
    std::unique_ptr<CorvaneAudioProcessor> processor;
    std::unique_ptr<ClapWindow> window; // while the host shows the editor
    std::array<juce::RangedAudioParameter*, numParameters> parameters{};
    TempoPlayHead playHead; // the tempo of the host's transport, when it gives one
    juce::MidiBuffer midi;
    static constexpr size_t maxMidiBytes = 4096 * 16; // 4,096 notes a block
    double sampleRate = 44100.0;
    std::array<std::atomic<bool>, numParameters> changed{};
    std::atomic<bool> anyChanged{ false };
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
                                       *value = static_cast<double>(Instance::of(p).processor->rawValue(index));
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
        auto& self = Instance::of(p);
        if (!isX11Embedded(api, isFloating) || self.window != nullptr || !self.messageLoop->hasTimer() || !self.onMainThread())
            return false;
        self.window = std::make_unique<ClapWindow>(*self.processor);
        return true;
    },
    [](const clap_plugin_t* p)
    {
        if (Instance::of(p).onMainThread())
            Instance::of(p).window.reset();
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

const clap_plugin_timer_support_t timerSupport{ [](const clap_plugin_t* p, clap_id id)
                                                {
                                                    if (auto& loop = Instance::of(p).messageLoop)
                                                        loop->onTimer(id);
                                                } };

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
    return nullptr;
}

const char* const features[] = { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_SYNTHESIZER, CLAP_PLUGIN_FEATURE_STEREO,
                                 nullptr };

const clap_plugin_descriptor_t descriptor{ CLAP_VERSION_INIT,
                                           CORVANE_CLAP_ID,
                                           "Corvane",
                                           "Olvenna",
                                           CORVANE_MAKER_WEBSITE,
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

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry{
    CLAP_VERSION_INIT, [](const char*) { return true; }, []() {},
    [](const char* id) -> const void* { return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &corvane::clap::factory : nullptr; }
};
