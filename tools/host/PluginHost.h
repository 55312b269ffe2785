#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvane::host
{

/** One MIDI message at an absolute sample position of a render. */
struct TimedMidi
{
    int64_t samplePosition = 0;
    juce::MidiMessage message;
};

/** A module loaded the way a DAW loads it, with the description it reported. */
struct LoadedPlugin
{
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

/** A parameter as the host sees it, with the plug-in's own ID string. */
struct HostParameter
{
    juce::String id;
    juce::AudioProcessorParameter* parameter = nullptr;
};

/** A parameter set by the host at an absolute sample position of a render. */
struct TimedParameterChange
{
    int64_t samplePosition = 0;
    juce::AudioProcessorParameter* parameter = nullptr;
    float normalisedValue = 0.0f;
};

struct RenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    double bpm = 120.0;
    int64_t numSamples = 0;
};

/** The most MIDI events one block may carry: JUCE's VST3 host keeps no more
    (Steinberg's limit) and drops the rest, so a render splits its blocks. */
constexpr int maxEventsPerBlock = 2048;

/** The module this build makes (the bundle folder). */
juce::File defaultPluginPath();

/** Loads the VST3 bundle at path (an LV2 bundle when it ends in ".lv2"); on
    failure returns an empty instance and sets error. */
LoadedPlugin loadPlugin(const juce::File& bundle, double sampleRate, int blockSize, juce::String& error);

/** The plug-in's own parameters in the host's order, without the helper
    parameters the VST3 wrapper adds (MIDI controllers, bypass). */
std::vector<HostParameter> userParameters(juce::AudioPluginInstance& instance);

/** The module's identity, buses, programs and parameters as one JSON object. */
juce::var describePlugin(const LoadedPlugin& plugin);

/** Sets a parameter by its ID to a value in its own units (choices by index). */
bool setParameter(juce::AudioPluginInstance& instance, const juce::String& id, double value, juce::String& error);

/** The host parameter and normalised value for a parameter ID and a value in its
    own units; false with an error for an unknown ID or a value outside the range. */
bool findParameterValue(juce::AudioPluginInstance& instance, const juce::String& id, double value,
                        juce::AudioProcessorParameter*& parameter, float& normalised, juce::String& error);

/** Applies a factory preset through the host's view of the parameters: every
    parameter back to its default, then the preset's values. */
bool applyPreset(juce::AudioPluginInstance& instance, const juce::String& label, juce::String& error);

/** The presets the plug-in's format offers its hosts: the LV2 bundle's and the
    CLAP module's (as the instance's programs), or the VST3's preset files in
    the folders VST3 hosts search (beside pluginPath's folder, ~/.vst3, the
    system's); each by the name a host shows. */
juce::StringArray hostPresets(juce::AudioPluginInstance& instance, const juce::File& pluginPath);

/** Applies a factory preset (by its bank label) through the format's own
    mechanism, as a host's preset menu does: the LV2 preset, the CLAP
    preset-load, the VST3 preset file. False with a one-line reason otherwise. */
bool applyHostPreset(juce::AudioPluginInstance& instance, const juce::File& pluginPath, const juce::String& label,
                     juce::String& error);

/** A VST3 preset's file name for a bank label, without ".vstpreset" (a file
    name holds no "/": "Lead / Anthem Horizon" is "Lead - Anthem Horizon"). */
juce::String vst3PresetName(const juce::String& label);

/** The VST3 instance's current sound as a .vstpreset file; false for another format. */
bool vst3PresetFile(juce::AudioPluginInstance& instance, juce::MemoryBlock& file);

/** Reads a standard MIDI file; beats are placed at the given tempo. Events at
    the same time keep the order of the file (track by track). */
bool readMidiFile(const juce::File& file, double bpm, double sampleRate, std::vector<TimedMidi>& events, juce::String& error);

/** The built-in demo phrase: a few bars of chords, bass and melody. */
std::vector<TimedMidi> demoPhrase(double bpm, double sampleRate);

/** Renders offline, block by block, with the MIDI placed to the sample and the
    tempo on the play head. A block ends early where a parameter change falls
    (the change is then set, as the host's own, before the next block) and
    where it would carry more than maxEventsPerBlock events. Callers keep at
    most maxEventsPerBlock events on any one sample (see mostEventsOnOneSample). */
juce::AudioBuffer<float> render(juce::AudioPluginInstance& instance, const std::vector<TimedMidi>& events,
                                const RenderSettings& settings, const std::vector<TimedParameterChange>& changes = {});

/** The largest number of events that share one sample position (events sorted by position). */
int mostEventsOnOneSample(const std::vector<TimedMidi>& events);

/** Checks a host state file before it is handed to a plug-in (JUCE's VST3
    host state: binary-wrapped XML whose children hold the component and
    controller states as "size.base64"; JUCE's LV2 host state: a Turtle text
    with the plug-in's state as one such string; or the plug-in's own state):
    bounded size and nesting, and sizes that match the data present. False
    with a one-line reason otherwise. */
bool checkHostState(const juce::MemoryBlock& state, juce::String& error);

/** The plug-in's own state in a state file, checked as checkHostState does:
    a VST3 host state's component state (without the VST3 wrapper's data), the
    string an LV2 host state holds, or the file itself when it is the plug-in's
    own state, as the CLAP module and the standalone program save it. False
    with a one-line reason otherwise. */
bool pluginStateOf(const juce::MemoryBlock& file, juce::MemoryBlock& state, juce::String& error);

/** The state to hand an instance for the plug-in's own state: a VST3 host
    state around it for a VST3 instance, an LV2 host's Turtle description for
    an LV2 one, the state itself for a CLAP one. */
juce::MemoryBlock stateFileFor(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState);

/** Writes a 32-bit float WAV; the file appears only when complete. */
bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);

/** Writes a PNG of the waveform and spectrogram; the file appears only when complete. */
bool writePicture(const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, const juce::String& title,
                  juce::String& error);

/** Strict number parsing for command-line values. */
bool parseNumber(const juce::String& text, double& value);

} // namespace corvane::host
