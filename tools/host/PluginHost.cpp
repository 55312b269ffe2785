/*
 * Hosts the built plug-in offline for a command-line tool and its tests. loadPlugin opens a VST3
 * or LV2 module, and userParameters lists the module's own parameters under their plug-in IDs.
 * findParameterValue, setParameter and applyPreset turn values in parameter units into normalised
 * ones. readMidiFile turns a MIDI file into events sorted by sample, and render plays them block
 * by block under a fixed-tempo play head, splitting blocks at parameter changes and event limits.
 * checkHostState vets a saved host state, and writeWav stores audio as float WAV through a
 * temporary file.
 */
#include "PluginHost.h"

#include "plugin/FactoryPresets.h"
#include "plugin/Parameters.h"
#include "plugin/SavedState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane::host
{

// CORVANE_DEFAULT_PLUGIN is a path fixed at compile time; when nothing exists there, the fallback
// path is returned even if it is missing too, and loadPlugin then reports it.
juce::File defaultPluginPath()
{
    // The module of this build; once installed (no build tree), the one
    // installed beside the tool (bin/../lib/vst3).
    const juce::File built(CORVANE_DEFAULT_PLUGIN);
    if (built.exists())
        return built;
    return juce::File::getSpecialLocation(juce::File::currentExecutableFile)
        .getParentDirectory()
        .getSiblingFile("lib/vst3/Corvane.vst3");
}

// On any failure the returned instance is null and error says why; error may also be filled by the
// format itself when it cannot create an instance.
LoadedPlugin loadPlugin(const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin result;
    if (!bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return result;
    }

    // A ".lv2" bundle is loaded as LV2, anything else as VST3. JUCE's LV2 host
    // first reads every bundle in ~/.lv2 and the system folders, and a plug-in
    // with the same URI found there first (an installed copy) would shadow this
    // bundle; so the user's folder is out of sight while it looks.
    const bool isLv2 = bundle.hasFileExtension(".lv2");
    std::unique_ptr<juce::LV2PluginFormat> lv2;
    if (isLv2)
    {
        // The temporary file only supplies a unique path, which is made a folder so HOME names an
        // empty existing directory. HOME is swapped just around the format's construction, where
        // the scan happens, and is restored at once.
        const juce::TemporaryFile emptyHome;
        const auto home = juce::SystemStats::getEnvironmentVariable("HOME", {});
        emptyHome.getFile().createDirectory();
        setenv("HOME", emptyHome.getFile().getFullPathName().toRawUTF8(), 1);
        lv2 = std::make_unique<juce::LV2PluginFormat>();
        setenv("HOME", home.toRawUTF8(), 1);
        emptyHome.getFile().deleteRecursively();
    }
    juce::VST3PluginFormat vst3;
    // The cast gives both branches of the conditional one type; lv2 is dereferenced only when
    // isLv2 is set.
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

namespace
{
// Parameters that the host or wrapper adds rather than the plug-in: the bypass switch and the MIDI
// controller parameters.
bool isHelperParameter(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* parameter)
{
    if (parameter == instance.getBypassParameter())
        return true;
    // The VST3 wrapper exposes MIDI controllers as parameters named "MIDI CC <channel>|<number>".
    return parameter->getName(64).startsWith("MIDI CC ");
}

// Linear search over the specs by display name; the first match wins, and nullptr means the name
// belongs to no spec.
const ParamSpec* specForName(const juce::String& name)
{
    for (const auto& spec : parameterSpecs)
        if (name == spec.name)
            return &spec;
    return nullptr;
}

const ParamSpec* specForId(const juce::String& id)
{
    const int index = parameterIndexOf(id);
    return index < 0 ? nullptr : &parameterSpecs[static_cast<size_t>(index)];
}
} // namespace

// Keeps the instance's parameter order. An entry's id stays empty when the name matches no spec
// and the parameter is not a hosted one with its own ID.
std::vector<HostParameter> userParameters(juce::AudioPluginInstance& instance)
{
    std::vector<HostParameter> result;
    for (auto* parameter : instance.getParameters())
    {
        if (isHelperParameter(instance, parameter))
            continue;
        HostParameter entry;
        entry.parameter = parameter;
        // The host knows VST3 parameters by number; our modules' names are unique,
        // so the name leads back to the plug-in's own ID.
        if (const auto* spec = specForName(parameter->getName(128)))
            entry.id = spec->id;
        else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            entry.id = hosted->getParameterID();
        result.push_back(entry);
    }
    return result;
}

// plugin.instance must not be null. The var root takes a reference to the object at once, so the
// object is owned from the start and freed with the var.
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
        // Parameters without a spec, such as those with an empty id, get no min or max.
        if (const auto* spec = specForId(entry.id))
        {
            // The range in the parameter's own units, as --set takes it.
            p->setProperty("min", juce::String(spec->minValue).getDoubleValue());
            p->setProperty("max", juce::String(spec->maxValue).getDoubleValue());
        }
        parameters.add(juce::var(p));
    }
    object->setProperty("parameters", parameters);
    return root;
}

// On success, parameter and normalised describe the value without setting it, so the caller can
// apply it now or schedule it.
bool findParameterValue(juce::AudioPluginInstance& instance, const juce::String& id, double value,
                        juce::AudioProcessorParameter*& parameter, float& normalised, juce::String& error)
{
    const auto* spec = specForId(id);
    if (spec == nullptr)
    {
        error = "unknown parameter ID '" + id + "'";
        return false;
    }
    // The range is stored in floats: a value typed at a bound (0.001, 0.95)
    // is that bound once it is a float.
    const auto typed = static_cast<float>(value);
    // NaN and infinities fail the first test. A double too large for a float, such as 1e40,
    // becomes infinite as a float and fails the second.
    if (!std::isfinite(value) || !std::isfinite(typed) || typed < spec->minValue || typed > spec->maxValue)
    {
        error = "value " + juce::String(value) + " for '" + id + "' is outside " + juce::String(spec->minValue) + " .. " +
                juce::String(spec->maxValue);
        return false;
    }
    for (const auto& entry : userParameters(instance))
    {
        if (entry.id == id)
        {
            parameter = entry.parameter;
            // The spec's range maps the value in parameter units onto 0..1, the scale that
            // setValueNotifyingHost takes.
            normalised = makeRange(*spec).convertTo0to1(typed);
            return true;
        }
    }
    // The ID is known to the specs, but no user parameter of the loaded module carries it.
    error = "the module has no parameter '" + id + "'";
    return false;
}

bool setParameter(juce::AudioPluginInstance& instance, const juce::String& id, double value, juce::String& error)
{
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalised = 0.0f;
    if (!findParameterValue(instance, id, value, parameter, normalised, error))
        return false;
    parameter->setValueNotifyingHost(normalised);
    return true;
}

// Every user parameter is first reset to its default, so settings from earlier calls don't carry
// into the preset; preset IDs with no spec or no matching parameter are skipped without error.
bool applyPreset(juce::AudioPluginInstance& instance, const juce::String& label, juce::String& error)
{
    std::vector<std::pair<juce::String, float>> values;
    if (!findPresetValues(factoryBankText(), label, values))
    {
        error = "no factory preset '" + label + "' (see --list-presets)";
        return false;
    }
    const auto parameters = userParameters(instance);
    for (const auto& entry : parameters)
        entry.parameter->setValueNotifyingHost(entry.parameter->getDefaultValue());
    for (const auto& [id, value] : values)
    {
        const auto* spec = specForId(id);
        if (spec == nullptr)
            continue;
        for (const auto& entry : parameters)
            if (entry.id == id)
                entry.parameter->setValueNotifyingHost(makeRange(*spec).convertTo0to1(value));
    }
    return true;
}

namespace
{
/** One track's events as the file lists them, times in ticks. JUCE's reader
    sorts every track and puts note-offs before note-ons at equal times, which
    would turn a zero-length note (on, then off, on one tick) into a stuck one. */
struct TrackEvent
{
    // Counts MTrk chunks only, from 0, in the order they appear in the file.
    int track = 0;
    juce::MidiMessage message;
};

// Walks the chunks itself, keeping each track's events in stored order and stamping each message
// with its absolute tick time; chunks other than MTrk are skipped by their length.
std::vector<TrackEvent> readTracksInFileOrder(const juce::MemoryBlock& file)
{
    std::vector<TrackEvent> result;
    const auto* bytes = static_cast<const juce::uint8*>(file.getData());
    const auto size = file.getSize();
    // The header chunk, possibly inside a RIFF wrapping.
    size_t pos = 0;
    // Byte-by-byte search for the header; without one, pos ends past the last place a chunk could
    // start, and nothing is read.
    while (pos + 8 <= size && std::memcmp(bytes + pos, "MThd", 4) != 0)
        ++pos;
    int track = 0;
    while (pos + 8 <= size)
    {
        const auto length = static_cast<size_t>(juce::ByteOrder::bigEndianInt(bytes + pos + 4));
        const auto body = pos + 8;
        // A chunk whose length claims more than the file holds is read only as far as the file
        // goes.
        const auto available = std::min(length, size - body);
        if (std::memcmp(bytes + pos, "MTrk", 4) == 0)
        {
            const auto* data = bytes + body;
            // The remaining count is an int, so a huge chunk is clamped to the int maximum.
            auto remaining = static_cast<int>(std::min<size_t>(available, 0x7fffffff));
            double ticks = 0.0;
            juce::uint8 lastStatus = 0;
            while (remaining > 0)
            {
                const auto delay = juce::MidiMessage::readVariableLengthValue(data, remaining);
                if (!delay.isValid())
                    break;
                data += delay.bytesUsed;
                remaining -= delay.bytesUsed;
                ticks += delay.value;
                if (remaining <= 0)
                    break;
                int used = 0;
                // lastStatus lets a message without its own status byte reuse the previous channel
                // status; a used count of zero or less means no progress, so the track ends.
                const juce::MidiMessage message(data, remaining, used, lastStatus, ticks);
                if (used <= 0)
                    break;
                data += used;
                remaining -= used;
                // Only channel messages set running status; system and meta messages, whose status
                // is 0xF0 or above, leave it as it was.
                if ((*message.getRawData() & 0xf0) != 0xf0)
                    lastStatus = *message.getRawData();
                result.push_back({ track, message });
            }
            ++track;
        }
        // After a truncated chunk there is nothing more to read; breaking here also keeps pos from
        // running past the end.
        if (length > size - body)
            break;
        pos = body + length;
    }
    return result;
}
} // namespace

// events is cleared only once the file has been read and accepted, so on failure it is left as it
// was.
bool readMidiFile(const juce::File& file, double bpm, double sampleRate, std::vector<TimedMidi>& events, juce::String& error)
{
    juce::MemoryBlock data;
    if (!file.existsAsFile() || !file.loadFileAsData(data))
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }
    // JUCE's reader checks the file and gives its time format.
    juce::MemoryInputStream stream(data, false);
    juce::MidiFile midiFile;
    if (!midiFile.readFrom(stream))
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }

    // With 480 ticks per quarter at 120 bpm, 960 ticks give 960 / 480 × 60 / 120 = 1 s.
    const int timeFormat = midiFile.getTimeFormat();
    const auto toSeconds = [timeFormat, bpm](double ticks)
    {
        if (timeFormat > 0)
            return ticks / timeFormat * 60.0 / bpm; // beats placed at the given tempo
        // SMPTE time: frames per second in the high byte (negated), ticks per frame in the low one.
        const double framesPerSecond = -static_cast<double>(static_cast<signed char>(timeFormat >> 8));
        const double ticksPerFrame = static_cast<double>(timeFormat & 0xff);
        return framesPerSecond > 0.0 && ticksPerFrame > 0.0 ? ticks / (framesPerSecond * ticksPerFrame) : 0.0;
    };

    events.clear();
    for (const auto& event : readTracksInFileOrder(data))
    {
        // Tempo meta events are dropped with the rest, so beats are timed only by the given bpm.
        if (event.message.isMetaEvent() || event.message.isSysEx())
            continue;
        const double samples = toSeconds(event.message.getTimeStamp()) * sampleRate;
        // The cap keeps the rounded value inside int64, whose maximum is about 9.22e18.
        events.push_back({ static_cast<int64_t>(std::llround(std::min(samples, 9.0e18))), event.message });
    }
    // Tracks one after another, each in its own order: a stable sort by time
    // keeps the file's order among events at the same time.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.samplePosition < b.samplePosition; });
    return true;
}

// Same run count as above; it needs input sorted by sample, as readMidiFile gives it.
int mostEventsOnOneSample(const std::vector<TimedMidi>& events)
{
    int most = 0;
    for (size_t i = 0; i < events.size();)
    {
        size_t j = i;
        while (j < events.size() && events[j].samplePosition == events[i].samplePosition)
            ++j;
        most = std::max(most, static_cast<int>(j - i));
        i = j;
    }
    return most;
}

namespace
{
// Transport that always reports playing at one tempo with a default-constructed time signature;
// render sets position to each block's first sample.
class FixedTempoPlayHead final : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead(double tempo, double rate) : bpm(tempo), sampleRate(rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(true);
        info.setTimeInSamples(position);
        info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
        info.setPpqPosition(static_cast<double>(position) / sampleRate * bpm / 60.0);
        info.setTimeSignature(juce::AudioPlayHead::TimeSignature{});
        return info;
    }

    int64_t position = 0;

private:
    double bpm;
    double sampleRate;
};
} // namespace

// The plug-in is prepared, run non-realtime and released here; changes must be sorted by sample
// position, like events, because each one is applied only once start reaches it.
juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, const std::vector<TimedMidi>& events,
                                const RenderSettings& settings, const std::vector<TimedParameterChange>& changes)
{
    FixedTempoPlayHead playHead(settings.bpm, settings.sampleRate);
    instance.setPlayHead(&playHead);
    instance.setNonRealtime(true);
    instance.prepareToPlay(settings.sampleRate, settings.blockSize);

    // One buffer is both input and output for processBlock, hence the wider channel count; it is
    // cleared every block, so inputs hear silence.
    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int outputs = instance.getTotalNumOutputChannels();
    juce::AudioBuffer<float> output(outputs, static_cast<int>(settings.numSamples));
    juce::AudioBuffer<float> block(channels, settings.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(static_cast<size_t>(maxEventsPerBlock) * 16);

    size_t nextEvent = 0, nextChange = 0;
    for (int64_t start = 0; start < settings.numSamples;)
    {
        // Changes due by now are set before the block, as a host sets automation.
        for (; nextChange < changes.size() && changes[nextChange].samplePosition <= start; ++nextChange)
            changes[nextChange].parameter->setValueNotifyingHost(changes[nextChange].normalisedValue);

        // With 512-sample blocks and a change due at 300, this block runs 0..300, and the change
        // is applied before the next block, at 300.
        int64_t end = std::min<int64_t>(start + settings.blockSize, settings.numSamples);
        if (nextChange < changes.size())
            end = std::min(end, changes[nextChange].samplePosition);
        // A block that would carry too many events ends before the sample of the first one too many.
        int count = 0;
        for (size_t e = nextEvent; e < events.size() && events[e].samplePosition < end; ++e)
            if (++count > maxEventsPerBlock)
            {
                // With a limit of 2 and events at 10, 20 and 30, the block stops at 30 and that
                // event starts the next block; start + 1 keeps every block at least one sample
                // long.
                end = std::max(start + 1, events[e].samplePosition);
                break;
            }

        const int length = static_cast<int>(end - start);
        block.setSize(channels, length, false, false, true);
        block.clear();
        midi.clear();
        for (; nextEvent < events.size() && events[nextEvent].samplePosition < end; ++nextEvent)
            midi.addEvent(events[nextEvent].message,
                          static_cast<int>(std::max<int64_t>(0, events[nextEvent].samplePosition - start)));
        playHead.position = start;
        instance.processBlock(block, midi);
        for (int c = 0; c < outputs; ++c)
            output.copyFrom(c, static_cast<int>(start), block, c, 0, length);
        start = end;
    }

    instance.releaseResources();
    // The play head is a local, so it must be detached before this function returns.
    instance.setPlayHead(nullptr);
    return output;
}

// Vets a saved host state in order: its size, then bounded XML parsing and the root tag, then each
// child's text against its size prefix.
bool checkHostState(const juce::MemoryBlock& state, juce::String& error)
{
    // A host state holds our ~6 kB state in base64 twice: 16 MB is far beyond it.
    constexpr size_t maxBytes = size_t{ 16 } << 20;
    // The size is checked before any parsing, so an oversized file is refused without being read
    // as XML.
    if (state.getSize() > maxBytes + 8)
    {
        error = "state file is larger than 16 MB";
        return false;
    }
    const auto xml = parseBoundedXmlBlock(state.getData(), static_cast<int>(state.getSize()), maxBytes, maxStateNesting);
    if (xml == nullptr)
    {
        error = "not a plug-in state file (binary-wrapped XML, at most " + juce::String(maxStateNesting) + " levels deep)";
        return false;
    }
    if (xml->getTagName() != "VST3PluginState")
    {
        error = "not a VST3 host state: root element <" + xml->getTagName() + ">";
        return false;
    }
    for (const auto* child : xml->getChildIterator())
    {
        // "size.base64": JUCE sizes the block from the prefix and writes the
        // decoded bits without checking them against it.
        const auto text = child->getAllSubText().trim();
        const auto sizeText = text.upToFirstOccurrenceOf(".", false, false);
        const auto data = text.fromFirstOccurrenceOf(".", false, false);
        // At most ten digits keeps getLargeIntValue and claimed * 8 far from overflow; any other
        // prefix makes claimed -1, and the check below fails.
        const bool digits = sizeText.isNotEmpty() && sizeText.length() <= 10 && sizeText.containsOnly("0123456789");
        const auto claimed = digits ? sizeText.getLargeIntValue() : -1;
        int64_t characters = 0;
        for (auto c : data)
            characters += (c >= '+' && c <= 'z') ? 1 : 0;
        // Each character carries 6 bits, rounded up: a prefix of 3 needs (24 + 5) / 6 = 4
        // characters, and a prefix of 4 needs (32 + 5) / 6 = 6.
        if (!text.contains(".") || claimed < 0 || (claimed * 8 + 5) / 6 != characters)
        {
            error = "damaged state file: the <" + child->getTagName() + "> data does not match its size prefix '" +
                    sizeText.substring(0, 16) + "'";
            return false;
        }
    }
    return true;
}

// Writes to a temporary file beside the target and moves it over the target only when complete, so
// a failed write leaves any existing file as it was.
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    const juce::TemporaryFile temporary(file);
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
        if (!stream->openedOk())
        {
            error = "cannot write " + file.getFullPathName();
            return false;
        }
        // 32 bits per sample makes JUCE's WAV writer store IEEE floats.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(audio.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write WAV data to " + file.getFullPathName();
            return false;
        }
        // Released only once a writer exists, so if creation fails the unique_ptr still deletes
        // the stream.
        stream.release(); // the writer owns the stream now
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        {
            error = "cannot write WAV data to " + file.getFullPathName();
            return false;
        }
    }
    // The inner scope has destroyed the writer, which finishes and closes the stream before the
    // temporary file replaces the target.
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished WAV to " + file.getFullPathName();
        return false;
    }
    return true;
}

// Only digits, signs, the point and exponent letters pass, so words such as inf or nan and text
// with commas are refused; surrounding spaces are trimmed, and a result that isn't finite is
// refused too.
bool parseNumber(const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite(value);
}

} // namespace corvane::host
