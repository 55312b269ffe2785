// corvane-render: a command-line VST3 host. It loads a module the way a DAW
// does and either describes it (info) or renders audio offline (render).

#include "CorvaneIdentity.h"
#include "host/PluginHost.h"
#include "model/FactoryPresets.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

using namespace corvane::host;

namespace
{
// Every option is listed here, one per line, and in the manual page
// (docs/man/corvane-render.1.in); a test checks the two against each other
// and against what the parser takes.
const char* const usage =
    "usage:\n"
    "  corvane-render info [--plugin PATH]\n"
    "  corvane-render presets [--plugin PATH]\n"
    "  corvane-render render [--plugin PATH] [--midi FILE.mid] [--preset LABEL] [--host-preset LABEL]\n"
    "                        [--set ID=VALUE ...]"
    " [--at SECONDS ID=VALUE ...] [--state-in FILE] [--state-out FILE]\n"
    "                        [--rate HZ] [--block N] [--bpm BPM] [--seconds S] --out FILE.wav [--png FILE.png]\n"
    "  corvane-render --list-presets | --help | --version\n"
    "\n"
    "options:\n"
    "  --plugin PATH          the VST3 bundle, an LV2 bundle ending in .lv2, or a CLAP\n"
    "                         module ending in .clap\n"
    "                         (default: the VST3 bundle installed beside the tool)\n"
    "  --midi FILE.mid        a standard MIDI file, its beats placed at --bpm (default: a built-in demo phrase)\n"
    "  --preset LABEL         a factory preset by its label, e.g. \"Lead / Anthem Horizon\" (applied before --set)\n"
    "  --host-preset LABEL    a factory preset through the format's own presets, as a host's\n"
    "                         preset menu applies it (the LV2 preset, the CLAP preset-load,\n"
    "                         the VST3 preset file); applied before --preset\n"
    "  --set ID=VALUE         a parameter by ID, in its own units; choices by item index\n"
    "  --at SECONDS ID=VALUE  a parameter change at the sample nearest SECONDS, as the host's own automation\n"
    "  --state-in FILE        a state file to restore before the render (a VST3 host\n"
    "                         state, or the plug-in's own as the standalone saves it)\n"
    "  --state-out FILE       writes the host state after the render\n"
    "  --rate HZ              sample rate in Hz, 8000 .. 384000 (default 48000)\n"
    "  --block N              block size in samples, 1 .. 65536 (default 512)\n"
    "  --bpm BPM              tempo reported to the plug-in, 1 .. 999 (default 120)\n"
    "  --seconds S            length in seconds (default: the phrase plus 2 s of tail, at most 30 minutes)\n"
    "  --out FILE.wav         the 32-bit float WAV file to write\n"
    "  --png FILE.png         also a picture of the waveform and spectrogram\n"
    "  --list-presets         the factory presets' labels, one per line\n"
    "  --help                 this text\n"
    "  --version              the program's name and version\n";

// Without --seconds, a render lasts as long as its MIDI; a file whose events lie
// further out than this is refused rather than filling memory.
constexpr double maxDefaultSeconds = 30.0 * 60.0;

struct Failure
{
    juce::String message;
    int exitCode = 1;
};

int fail(const Failure& failure)
{
    std::cerr << "corvane-render: error: " << failure.message << std::endl;
    if (failure.exitCode == 2)
        std::cerr << usage;
    return failure.exitCode;
}

struct Options
{
    juce::String command;
    juce::File plugin = defaultPluginPath();
    juce::File midi, stateIn, stateOut, out, png;
    juce::String preset, hostPreset;
    juce::StringArray sets;
    std::vector<std::pair<double, juce::String>> changes; // --at: seconds, ID=VALUE
    double sampleRate = 48000.0, bpm = 120.0, seconds = -1.0;
    int blockSize = 512;
};

double numberArgument(const juce::String& flag, const juce::String& text, double low, double high)
{
    double value = 0.0;
    if (!parseNumber(text, value) || value < low || value > high)
        throw Failure{ flag + " needs a number in " + juce::String(low) + " .. " + juce::String(high) + ", got '" + text + "'",
                       2 };
    return value;
}

juce::File fileArgument(const juce::String& text) { return juce::File::getCurrentWorkingDirectory().getChildFile(text); }

Options parse(const juce::StringArray& args)
{
    Options options;
    if (args.isEmpty())
        throw Failure{ "no command given", 2 };
    options.command = args[0];
    if (options.command != "info" && options.command != "presets" && options.command != "render")
        throw Failure{ "unknown command '" + options.command + "'", 2 };

    for (int i = 1; i < args.size(); ++i)
    {
        const auto flag = args[i];
        const auto next = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw Failure{ flag + " needs a value", 2 };
            return args[++i];
        };
        if (flag == "--plugin")
            options.plugin = fileArgument(next());
        else if (options.command != "render")
            throw Failure{ "unknown option '" + flag + "' for " + options.command, 2 };
        else if (flag == "--midi")
            options.midi = fileArgument(next());
        else if (flag == "--set")
            options.sets.add(next());
        else if (flag == "--at")
        {
            const double seconds = numberArgument(flag, next(), 0.0, 3600.0);
            options.changes.emplace_back(seconds, next());
        }
        else if (flag == "--preset")
            options.preset = next();
        else if (flag == "--host-preset")
            options.hostPreset = next();
        else if (flag == "--state-in")
            options.stateIn = fileArgument(next());
        else if (flag == "--state-out")
            options.stateOut = fileArgument(next());
        else if (flag == "--out")
            options.out = fileArgument(next());
        else if (flag == "--png")
            options.png = fileArgument(next());
        else if (flag == "--rate")
            options.sampleRate = numberArgument(flag, next(), 8000.0, 384000.0);
        else if (flag == "--block")
            options.blockSize = static_cast<int>(numberArgument(flag, next(), 1.0, 65536.0));
        else if (flag == "--bpm")
            options.bpm = numberArgument(flag, next(), 1.0, 999.0);
        else if (flag == "--seconds")
            options.seconds = numberArgument(flag, next(), 0.001, 3600.0);
        else
            throw Failure{ "unknown option '" + flag + "'", 2 };
    }
    if (options.command == "render" && options.out == juce::File())
        throw Failure{ "render needs --out FILE.wav", 2 };
    return options;
}

int runInfo(const Options& options)
{
    juce::String error;
    auto plugin = loadPlugin(options.plugin, 48000.0, 512, error);
    if (plugin.instance == nullptr)
        throw Failure{ error };
    std::cout << juce::JSON::toString(describePlugin(plugin), false).toStdString() << std::endl;
    return 0;
}

/** The presets the format offers a host, one per line, by the names a host shows. */
int runPresets(const Options& options)
{
    juce::String error;
    auto plugin = loadPlugin(options.plugin, 48000.0, 512, error);
    if (plugin.instance == nullptr)
        throw Failure{ error };
    for (const auto& name : hostPresets(*plugin.instance, options.plugin))
        std::cout << name << "\n";
    return 0;
}

/** The phrase to play: the MIDI file's events, or the demo phrase. */
std::vector<TimedMidi> readPhrase(const Options& options)
{
    std::vector<TimedMidi> events;
    juce::String error;
    if (options.midi == juce::File())
        events = demoPhrase(options.bpm, options.sampleRate);
    else if (!readMidiFile(options.midi, options.bpm, options.sampleRate, events, error))
        throw Failure{ error };
    if (mostEventsOnOneSample(events) > maxEventsPerBlock)
        throw Failure{ "more than " + juce::String(maxEventsPerBlock) +
                       " MIDI events fall on one sample; a VST3 host passes at most " + juce::String(maxEventsPerBlock) +
                       " at a time" };
    return events;
}

/** The render's length in seconds: --seconds, or the phrase and 2 s of its tail. */
double renderSeconds(const Options& options, const std::vector<TimedMidi>& events)
{
    if (options.seconds > 0.0)
        return options.seconds;
    const double last = events.empty() ? 0.0 : static_cast<double>(events.back().samplePosition) / options.sampleRate;
    if (last > maxDefaultSeconds)
        throw Failure{ "the MIDI file's last event lies at " + juce::String(last / 60.0, 1) +
                       " minutes; renders past 30 minutes need --seconds" };
    return last + 2.0;
}

/** The plug-in's own state in the state file of --state-in, checked before the
    plug-in sees it (empty without one): a VST3 host state or the plug-in's own
    state (as the CLAP module and the standalone program save it) serves any format. */
juce::MemoryBlock readStateFile(const Options& options)
{
    juce::MemoryBlock file, state;
    if (options.stateIn == juce::File())
        return state;
    juce::String error;
    if (!options.stateIn.existsAsFile() || !options.stateIn.loadFileAsData(file))
        throw Failure{ "cannot read state file " + options.stateIn.getFullPathName() };
    if (!pluginStateOf(file, state, error))
        throw Failure{ error + ": " + options.stateIn.getFullPathName() };
    return state;
}

/** "ID=NUMBER" of --set or --at as the host parameter and its normalised value;
    what the option needs is named in the error. */
TimedParameterChange parameterChange(juce::AudioPluginInstance& instance, const juce::String& assignment,
                                     const juce::String& needs)
{
    const auto id = assignment.upToFirstOccurrenceOf("=", false, false).trim();
    double value = 0.0;
    if (!assignment.contains("=") || !parseNumber(assignment.fromFirstOccurrenceOf("=", false, false), value))
        throw Failure{ needs + ", got '" + assignment + "'", 2 };
    TimedParameterChange change;
    juce::String error;
    if (!findParameterValue(instance, id, value, change.parameter, change.normalisedValue, error))
        throw Failure{ error };
    return change;
}

/** The sound before the render: the state, then the host's preset, then the
    preset, then each --set. */
void applyStartingSound(juce::AudioPluginInstance& instance, const Options& options, const juce::MemoryBlock& state)
{
    juce::String error;
    if (options.stateIn != juce::File())
    {
        const auto handed = stateFileFor(instance, state);
        instance.setStateInformation(handed.getData(), static_cast<int>(handed.getSize()));
    }
    if (options.hostPreset.isNotEmpty() && !applyHostPreset(instance, options.plugin, options.hostPreset, error))
        throw Failure{ error };
    if (options.preset.isNotEmpty() && !applyPreset(instance, options.preset, error))
        throw Failure{ error };
    for (const auto& assignment : options.sets)
    {
        const auto change = parameterChange(instance, assignment, "--set needs ID=NUMBER");
        change.parameter->setValueNotifyingHost(change.normalisedValue);
    }
}

/** The --at changes at their samples, in time order (the command line's order on one sample). */
std::vector<TimedParameterChange> changesDuringRender(juce::AudioPluginInstance& instance, const Options& options)
{
    std::vector<TimedParameterChange> changes;
    for (const auto& [at, assignment] : options.changes)
    {
        auto change = parameterChange(instance, assignment, "--at needs SECONDS ID=NUMBER");
        change.samplePosition = static_cast<int64_t>(std::llround(at * options.sampleRate));
        changes.push_back(change);
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TimedParameterChange& a, const TimedParameterChange& b)
                     { return a.samplePosition < b.samplePosition; });
    return changes;
}

/** The WAV, the picture and the state file asked for: all of them, each whole,
    or none. Each is written beside its place first; only when all are
    complete do they take their places. */
void writeOutputs(const Options& options, juce::AudioPluginInstance& instance, const juce::String& name,
                  const juce::AudioBuffer<float>& audio)
{
    std::vector<std::unique_ptr<juce::TemporaryFile>> written; // a temporary file deletes itself unless moved
    const auto beside = [&](const juce::File& target) -> juce::File
    {
        written.push_back(std::make_unique<juce::TemporaryFile>(target));
        return written.back()->getFile();
    };
    juce::String error;
    if (!writeWav(beside(options.out), audio, options.sampleRate, error))
        throw Failure{ "cannot write " + options.out.getFullPathName() };
    if (options.png != juce::File() && !writePicture(beside(options.png), audio, options.sampleRate, name, error))
        throw Failure{ "cannot write " + options.png.getFullPathName() };
    if (options.stateOut != juce::File())
    {
        juce::MemoryBlock saved;
        instance.getStateInformation(saved);
        if (!beside(options.stateOut).replaceWithData(saved.getData(), saved.getSize()))
            throw Failure{ "cannot write state file " + options.stateOut.getFullPathName() };
    }
    for (const auto& file : written)
        if (!file->overwriteTargetFileWithTemporary())
            throw Failure{ "cannot write " + file->getTargetFile().getFullPathName() };
}

int runRender(const Options& options)
{
    // Every input is read before anything is rendered or written.
    const auto events = readPhrase(options);
    const double seconds = renderSeconds(options, events);
    const auto state = readStateFile(options);

    juce::String error;
    auto plugin = loadPlugin(options.plugin, options.sampleRate, options.blockSize, error);
    if (plugin.instance == nullptr)
        throw Failure{ error };
    auto& instance = *plugin.instance;
    applyStartingSound(instance, options, state);
    const auto changes = changesDuringRender(instance, options);

    RenderSettings settings;
    settings.sampleRate = options.sampleRate;
    settings.blockSize = options.blockSize;
    settings.bpm = options.bpm;
    settings.numSamples = static_cast<int64_t>(std::ceil(seconds * options.sampleRate));
    const auto audio = render(instance, events, settings, changes);
    writeOutputs(options, instance, plugin.description.name, audio);

    const float peak = audio.getNumSamples() > 0 ? audio.getMagnitude(0, audio.getNumSamples()) : 0.0f;
    std::cerr << "rendered " << juce::String(seconds, 2) << " s at " << options.sampleRate << " Hz to "
              << options.out.getFullPathName() << ", peak " << juce::Decibels::toString(juce::Decibels::gainToDecibels(peak))
              << std::endl;
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));
    if (args.contains("--help") || args.contains("-h"))
    {
        std::cout << usage;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version")
    {
        std::cout << "corvane-render " << CORVANE_VERSION << "\n";
        return 0;
    }
    if (args.size() == 1 && args[0] == "--list-presets")
    {
        for (const auto& label : corvane::presetLabels(corvane::factoryBankText()))
            std::cout << label << "\n";
        return 0;
    }

    // A command-line render shows no window: JUCE, here and in the modules
    // it loads, must not connect to an X server (without DISPLAY it tries
    // ":0.0"), so that a render neither depends on one nor is ended by one
    // going away. A local display that cannot exist makes every connection
    // fail at once, and JUCE then runs without one.
    setenv("DISPLAY", "unix:65535", 1);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    try
    {
        const auto options = parse(args);
        if (options.command == "info")
            return runInfo(options);
        return options.command == "presets" ? runPresets(options) : runRender(options);
    }
    catch (const Failure& failure)
    {
        return fail(failure);
    }
}
