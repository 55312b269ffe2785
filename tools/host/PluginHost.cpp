#include "PluginHost.h"

#include "plugin/FactoryPresets.h"
#include "plugin/Parameters.h"

#include <cmath>

namespace corvane::host
{

juce::File defaultPluginPath() { return juce::File(CORVANE_DEFAULT_PLUGIN); }

LoadedPlugin loadPlugin(const juce::File& bundle, double sampleRate, int blockSize, juce::String& error)
{
    LoadedPlugin result;
    if (!bundle.exists())
    {
        error = "no plug-in at " + bundle.getFullPathName();
        return result;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "not a loadable VST3 module: " + bundle.getFullPathName();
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
bool isHelperParameter(juce::AudioPluginInstance& instance, juce::AudioProcessorParameter* parameter)
{
    if (parameter == instance.getBypassParameter())
        return true;
    // The VST3 wrapper exposes MIDI controllers as parameters named "MIDI CC <channel>|<number>".
    return parameter->getName(64).startsWith("MIDI CC ");
}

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
        parameters.add(juce::var(p));
    }
    object->setProperty("parameters", parameters);
    return root;
}

bool setParameter(juce::AudioPluginInstance& instance, const juce::String& id, double value, juce::String& error)
{
    const auto* spec = specForId(id);
    if (spec == nullptr)
    {
        error = "unknown parameter ID '" + id + "'";
        return false;
    }
    if (!std::isfinite(value) || value < spec->minValue || value > spec->maxValue)
    {
        error = "value " + juce::String(value) + " for '" + id + "' is outside " + juce::String(spec->minValue) + " .. " +
                juce::String(spec->maxValue);
        return false;
    }
    for (const auto& entry : userParameters(instance))
    {
        if (entry.id == id)
        {
            const float normalised = makeRange(*spec).convertTo0to1(static_cast<float>(value));
            entry.parameter->setValueNotifyingHost(normalised);
            return true;
        }
    }
    error = "the module has no parameter '" + id + "'";
    return false;
}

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

bool readMidiFile(const juce::File& file, double bpm, double sampleRate, std::vector<TimedMidi>& events, juce::String& error)
{
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
    {
        error = "cannot open MIDI file " + file.getFullPathName();
        return false;
    }
    juce::MidiFile midiFile;
    if (!midiFile.readFrom(stream))
    {
        error = "not a standard MIDI file: " + file.getFullPathName();
        return false;
    }

    const int ticksPerQuarter = midiFile.getTimeFormat();
    if (ticksPerQuarter <= 0)
        midiFile.convertTimestampTicksToSeconds(); // SMPTE time: the file's own clock

    events.clear();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto* track = midiFile.getTrack(t);
        for (const auto* holder : *track)
        {
            const auto& message = holder->message;
            if (message.isMetaEvent() || message.isSysEx())
                continue;
            const double seconds =
                ticksPerQuarter > 0 ? message.getTimeStamp() / ticksPerQuarter * 60.0 / bpm : message.getTimeStamp();
            events.push_back({ static_cast<int64_t>(std::llround(seconds * sampleRate)), message });
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.samplePosition < b.samplePosition; });
    return true;
}

namespace
{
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

juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, const std::vector<TimedMidi>& events,
                                const RenderSettings& settings)
{
    FixedTempoPlayHead playHead(settings.bpm, settings.sampleRate);
    instance.setPlayHead(&playHead);
    instance.setNonRealtime(true);
    instance.prepareToPlay(settings.sampleRate, settings.blockSize);

    const int channels = std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    const int outputs = instance.getTotalNumOutputChannels();
    juce::AudioBuffer<float> output(outputs, static_cast<int>(settings.numSamples));
    juce::AudioBuffer<float> block(channels, settings.blockSize);
    juce::MidiBuffer midi;

    size_t nextEvent = 0;
    for (int64_t start = 0; start < settings.numSamples; start += settings.blockSize)
    {
        const int length = static_cast<int>(std::min<int64_t>(settings.blockSize, settings.numSamples - start));
        block.setSize(channels, length, false, false, true);
        block.clear();
        midi.clear();
        while (nextEvent < events.size() && events[nextEvent].samplePosition < start + length)
        {
            const auto& event = events[nextEvent++];
            midi.addEvent(event.message, static_cast<int>(std::max<int64_t>(0, event.samplePosition - start)));
        }
        playHead.position = start;
        instance.processBlock(block, midi);
        for (int c = 0; c < outputs; ++c)
            output.copyFrom(c, static_cast<int>(start), block, c, 0, length);
    }

    instance.releaseResources();
    instance.setPlayHead(nullptr);
    return output;
}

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
        stream.release(); // the writer owns the stream now
        if (!writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples()))
        {
            error = "cannot write WAV data to " + file.getFullPathName();
            return false;
        }
    }
    if (!temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot move the finished WAV to " + file.getFullPathName();
        return false;
    }
    return true;
}

bool parseNumber(const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
        return false;
    value = trimmed.getDoubleValue();
    return std::isfinite(value);
}

} // namespace corvane::host
