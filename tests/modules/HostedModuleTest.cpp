// The built module as a DAW sees it, loaded through JUCE's VST3 hosting.

#include "CorvaneIdentity.h"
#include "host/PluginHost.h"
#include "model/FactoryPresets.h"
#include "model/Parameters.h"
#include "support/HostFormats.h"
#include "support/Measure.h"
#include "support/MessageLoop.h"
#include "support/PrivateDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#undef Bool
#undef Status
#undef None

#include <cmath>

using namespace corvane;
using namespace corvane::host;
using namespace corvane::test;

namespace
{
/** The VST3 module of this build, as most tests here take it. */
LoadedPlugin load() { return hostFormats()[0].load(); }
} // namespace

TEST(HostedModule, IdentityAndBuses)
{
    const auto plugin = load();
    ASSERT_NE(plugin.instance, nullptr);
    const auto info = describePlugin(plugin);
    EXPECT_EQ(info["name"].toString(), CORVANE_NAME);
    EXPECT_EQ(info["vendor"].toString(), CORVANE_VENDOR);
    EXPECT_EQ(info["version"].toString(), CORVANE_VERSION);
    EXPECT_EQ(info["category"].toString(), "Instrument|Synth");
    EXPECT_TRUE(static_cast<bool>(info["isInstrument"]));
    EXPECT_EQ(static_cast<int>(info["inputChannels"]), 0);
    EXPECT_EQ(static_cast<int>(info["outputChannels"]), 2);
    EXPECT_TRUE(static_cast<bool>(info["acceptsMidi"]));
    EXPECT_FALSE(static_cast<bool>(info["producesMidi"]));
    EXPECT_DOUBLE_EQ(static_cast<double>(info["tailSeconds"]), 8.0);
    // The VST3 wrapper publishes a program list only for more than one program,
    // so a host sees none for our single "Current" program.
    EXPECT_EQ(info["programs"].size(), 0);
}

TEST(HostedModule, NinetyOneAutomatableParametersWithNamesAndDefaults)
{
    auto plugin = load();
    ASSERT_NE(plugin.instance, nullptr);
    const auto parameters = userParameters(*plugin.instance);
    ASSERT_EQ(parameters.size(), 91u);
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& spec = parameterSpecs[i];
        const auto* p = parameters[i].parameter;
        EXPECT_EQ(parameters[i].id, juce::String(spec.id));
        EXPECT_EQ(p->getName(128), juce::String(spec.name));
        EXPECT_TRUE(p->isAutomatable()) << spec.id;
        EXPECT_NEAR(p->getDefaultValue(), makeRange(spec).convertTo0to1(spec.defaultValue), 1e-6) << spec.id;
    }
    // A few defaults as the host shows them.
    const auto info = describePlugin(plugin);
    const auto& list = *info["parameters"].getArray();
    const auto find = [&](const char* id)
    {
        for (const auto& entry : list)
            if (entry["id"].toString() == id)
                return entry;
        return juce::var();
    };
    EXPECT_EQ(find("arpRate")["defaultText"].toString(), "1/16");
    EXPECT_EQ(find("delayDivision")["defaultText"].toString(), "1/8");
    EXPECT_EQ(static_cast<int>(find("arpMode")["steps"]), 5);
    EXPECT_EQ(static_cast<int>(find("vintage")["steps"]), 2);
    EXPECT_NEAR(static_cast<double>(find("outputGain")["default"]), 0.4, 1e-6);
    EXPECT_NEAR(static_cast<double>(find("cutoff")["default"]), makeRange(specOf(Param::cutoff)).convertTo0to1(4000.0f), 1e-6);
}

TEST(HostedModule, EveryBoundThatInfoPrintsIsAccepted)
{
    auto plugin = load();
    ASSERT_NE(plugin.instance, nullptr);
    const auto info = describePlugin(plugin);
    const auto* parameters = info["parameters"].getArray();
    ASSERT_NE(parameters, nullptr);
    ASSERT_EQ(parameters->size(), numParameters);
    for (const auto& entry : *parameters)
        for (const char* bound : { "min", "max" })
        {
            // Printed, then typed back in, as a user copies it from info.
            const auto text = juce::JSON::toString(entry[bound]);
            double value = 0.0;
            ASSERT_TRUE(parseNumber(text, value)) << text;
            juce::String error;
            EXPECT_TRUE(setParameter(*plugin.instance, entry["id"].toString(), value, error)) << error;
        }
}

// A state saved by one instance restores into another, through each format's host.
TEST(HostedModule, StateSavedByOneInstanceRestoresIntoAnother)
{
    const std::vector<std::pair<juce::String, double>> settings = {
        { "cutoff", 750.0 }, { "arpMode", 2.0 }, { "step7", 0.125 }, { "vintage", 1.0 }
    };
    for (const auto& format : hostFormats())
    {
        auto first = format.load();
        ASSERT_NE(first.instance, nullptr);
        setAll(*first.instance, settings);
        // Let the parameter changes reach the processor, as a host's next block does.
        RenderSettings block;
        block.numSamples = 512;
        render(*first.instance, {}, block);
        juce::MemoryBlock state;
        first.instance->getStateInformation(state);

        auto second = format.load();
        ASSERT_NE(second.instance, nullptr);
        second.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        render(*second.instance, {}, block); // an LV2 plug-in announces its restored values with a block
        const auto values = hostValues(format, *second.instance);
        ASSERT_EQ(values.size(), 91u) << format.name;
        EXPECT_NEAR(values.at("cutoff"), 750.0, 0.5) << format.name;
        EXPECT_DOUBLE_EQ(values.at("arpMode"), 2.0) << format.name;
        EXPECT_NEAR(values.at("step7"), 0.125, 1e-4) << format.name;
        EXPECT_DOUBLE_EQ(values.at("vintage"), 1.0) << format.name;
        EXPECT_NEAR(values.at("resonance"), 0.2, 1e-4) << format.name; // untouched parameters keep their defaults
    }
}

// The demo phrase through the module: a sound at the level the default patch
// gives it (about -27 dBFS RMS over its four seconds), far below the output
// limit, which it never needs.
TEST(HostedModule, RendersTheDemoPhraseAtItsLevel)
{
    auto plugin = load();
    ASSERT_NE(plugin.instance, nullptr);
    RenderSettings settings;
    settings.numSamples = 48000 * 4;
    const auto audio = render(*plugin.instance, demoPhrase(120.0, 48000.0), settings);
    ASSERT_EQ(audio.getNumChannels(), 2);
    for (int c = 0; c < 2; ++c)
    {
        const double level = 20.0 * std::log10(corvane::test::rms(audio.getReadPointer(c), 0, audio.getNumSamples()));
        EXPECT_GT(level, -30.0) << "channel " << c;
        EXPECT_LT(level, -23.0) << "channel " << c;
        EXPECT_LT(audio.getMagnitude(c, 0, audio.getNumSamples()), 0.5f) << "channel " << c;
    }
}

namespace
{
/** What the format table below plays: a sine patch's note, or a preset on the
    demo phrase with the cutoff automated half-way; the left and right channels. */
juce::AudioBuffer<float> playFormatRow(juce::AudioPluginInstance& instance, bool preset)
{
    juce::String error;
    RenderSettings settings;
    if (!preset)
    {
        setAll(instance, sinePatch());
        settings.numSamples = 512;
        render(instance, {}, settings); // the settings reach the processor (LV2 sends them with a block)
        settings.numSamples = 48000;
        return render(instance, { { 0, juce::MidiMessage::noteOn(1, 69, 1.0f) }, { 30000, juce::MidiMessage::noteOff(1, 69) } },
                      settings);
    }
    EXPECT_TRUE(applyPreset(instance, "Bass / Acid Current", error)) << error;
    juce::AudioProcessorParameter* cutoff = nullptr;
    float normalised = 0.0f;
    EXPECT_TRUE(findParameterValue(instance, "cutoff", 2500.0, cutoff, normalised, error)) << error;
    settings.numSamples = 96000;
    return render(instance, demoPhrase(120.0, 48000.0), settings, { { 30001, cutoff, normalised } });
}
} // namespace

// Every format sounds as the VST3 module: a table of the format, what it plays
// and the largest difference allowed from a given sample on.
TEST(HostedModule, EveryFormatSoundsAsTheVst3Module)
{
    struct Row
    {
        size_t format; // in hostFormats()
        bool preset;   // the preset row, else the sine note
        float allowed;
        int from;
    };
    const Row rows[] = {
        // An LV2 host hands the parameter values over with the first block
        // after prepare, so the first few milliseconds glide from the defaults
        // (the 10 ms gain and 15 ms cutoff smoothing); from then on the sound is
        // the same. (A preset's echo and reverb would carry that glide on.)
        { 1, false, 1e-6f, 1024 },
        // A continuous CLAP parameter is its knob's position, as the VST3's
        // is: the same samples, bit for bit, automation included.
        { 2, false, 0.0f, 0 },
        { 2, true, 0.0f, 0 },
    };
    const auto formats = hostFormats();
    for (const auto& row : rows)
    {
        const auto& format = formats[row.format];
        SCOPED_TRACE(juce::String(format.name) + (row.preset ? ", a preset automated" : ", a sine note"));
        auto reference = formats[0].load();
        auto other = format.load();
        ASSERT_NE(reference.instance, nullptr);
        ASSERT_NE(other.instance, nullptr);
        EXPECT_EQ(other.description.name, CORVANE_NAME);
        EXPECT_EQ(userParameters(*other.instance).size(), 91u);
        const auto expected = playFormatRow(*reference.instance, row.preset);
        const auto heard = playFormatRow(*other.instance, row.preset);
        ASSERT_EQ(heard.getNumChannels(), 2);
        ASSERT_EQ(heard.getNumSamples(), expected.getNumSamples());
        LargestDifference<float> difference;
        for (int c = 0; c < 2; ++c)
            for (int i = row.from; i < heard.getNumSamples(); ++i)
                difference.add(heard.getSample(c, i), expected.getSample(c, i));
        EXPECT_LE(difference.value(), row.allowed);
        EXPECT_GT(heard.getMagnitude(0, 4800, 24000), 0.01f);
    }
}

TEST(HostedModule, HeldNotesSoundAtTheirPitch)
{
    for (const auto& format : hostFormats())
        for (const auto& [note, hz] : { std::pair{ 69, 440.0 }, std::pair{ 81, 880.0 } })
        {
            auto plugin = format.load();
            ASSERT_NE(plugin.instance, nullptr);
            setAll(*plugin.instance, sinePatch());
            RenderSettings settings48k;
            settings48k.numSamples = 48000;
            const auto audio = render(*plugin.instance, { { 0, juce::MidiMessage::noteOn(1, note, 1.0f) } }, settings48k);

            const double measured = corvane::test::zeroCrossingFrequency(audio.getReadPointer(0), 4800, 48000, 48000.0);
            // the per-note drift is +-2 cents
            EXPECT_NEAR(1200.0 * std::log2(measured / hz), 0.0, 2.05) << format.name << " " << note;
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ(audio.getSample(0, i), audio.getSample(1, i)) << format.name;
        }
}

// Every factory preset through the module: a two-bar phrase of chords sounds,
// and its tail decays to silence. (Whether it stays finite and bounded is
// checked before the output stage, which would hide it here: Processor.
// EveryFactoryPresetStaysFiniteAndBoundedBeforeTheOutputStage.)
namespace
{
/** Plays a phrase through the instance in blocks of 512, then silence until
    one whole second after the phrase's last event lies below `quiet` (the
    tail has decayed) or `limit` samples have played. */
struct PlayedUntilQuiet
{
    float peak = 0.0f;      // the loudest sample of the whole play
    bool wentQuiet = false; // a second below `quiet` came before the limit
    int64_t quietFrom = 0;  // where that second began
};

PlayedUntilQuiet playUntilQuiet(juce::AudioPluginInstance& instance, const std::vector<TimedMidi>& phrase, double rate,
                                float quiet, int64_t limit)
{
    constexpr int blockSize = 512;
    const auto second = static_cast<int64_t>(rate);
    const int64_t phraseEnd = phrase.empty() ? 0 : phrase.back().samplePosition + 1;
    instance.setNonRealtime(true);
    instance.prepareToPlay(rate, blockSize);
    juce::AudioBuffer<float> block(2, blockSize);
    juce::MidiBuffer midi;
    PlayedUntilQuiet played;
    int64_t loudLast = phraseEnd; // the quiet stretch starts after the phrase
    size_t next = 0;
    for (int64_t start = 0; start < limit; start += blockSize)
    {
        block.clear();
        midi.clear();
        for (; next < phrase.size() && phrase[next].samplePosition < start + blockSize; ++next)
            midi.addEvent(phrase[next].message, static_cast<int>(phrase[next].samplePosition - start));
        instance.processBlock(block, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const float x = std::abs(block.getSample(c, i));
                played.peak = std::max(played.peak, x);
                if (!(x < quiet)) // a NaN is not quiet either
                    loudLast = std::max(loudLast, start + i + 1);
            }
        if (start + blockSize - loudLast >= second)
        {
            played.wentQuiet = true;
            played.quietFrom = loudLast;
            break;
        }
    }
    instance.releaseResources();
    return played;
}
} // namespace

// Every preset sounds a two-bar phrase and its tail decays below -60 dBFS
// within 12 s: the play stops at the first whole second below it.
TEST(HostedModule, EveryFactoryPresetSoundsAndDecays)
{
    auto plugin = load();
    ASSERT_NE(plugin.instance, nullptr);
    const double rate = 48000.0;
    std::vector<TimedMidi> phrase;
    const int bar = 96000; // 120 BPM
    for (const auto& [start, notes] :
         { std::pair{ 0, std::vector<int>{ 57, 60, 64 } }, std::pair{ bar, std::vector<int>{ 53, 57, 60 } } })
        for (int note : notes)
        {
            phrase.push_back({ start, juce::MidiMessage::noteOn(1, note, 0.9f) });
            phrase.push_back({ start + bar - 4800, juce::MidiMessage::noteOff(1, note) });
        }
    std::stable_sort(phrase.begin(), phrase.end(),
                     [](const auto& a, const auto& b) { return a.samplePosition < b.samplePosition; });

    const auto labels = presetLabels(factoryBankText());
    ASSERT_EQ(labels.size(), 63);
    for (const auto& label : labels)
    {
        juce::String error;
        ASSERT_TRUE(applyPreset(*plugin.instance, label, error)) << error;
        const auto played = playUntilQuiet(*plugin.instance, phrase, rate, 0.001f, static_cast<int64_t>(rate * 12.0));
        EXPECT_GT(played.peak, 0.001f) << label << ": no sound";               // above -60 dBFS
        EXPECT_TRUE(played.wentQuiet) << label << ": the tail does not decay"; // a second below -60 dBFS within 12 s
    }
}

namespace
{
/** Xvfb runs without a window manager, so the window-manager atoms that JUCE
    looks up do not exist and some of its property reads fail; keep such
    errors from ending the process, and create the atoms as a desktop would. */
int ignoreXError(Display*, XErrorEvent*) { return 0; }

struct BareXServer
{
    BareXServer()
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        for (const char* name : { "WM_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "WM_PROTOCOLS", "WM_DELETE_WINDOW" })
            XInternAtom(display, name, False);
        XSync(display, False);
        XSetErrorHandler(ignoreXError);
    }
    ~BareXServer()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    Display* display = nullptr;
};
} // namespace

TEST(HostedModule, OpensItsEditorThroughTheVst3Interface)
{
    ASSERT_TRUE(corvane::test::usePrivateDisplay()) << "no Xvfb";
    const BareXServer server;
    ASSERT_NE(server.display, nullptr);
    auto plugin = load();
    ASSERT_NE(plugin.instance, nullptr);
    for (int round = 0; round < 3; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        {
            juce::DocumentWindow window("Corvane", juce::Colours::black, 0);
            window.setContentNonOwned(editor.get(), true);
            window.setVisible(true); // attaches the module's view to a real window
            corvane::test::pumpMessages(300);
            EXPECT_EQ(editor->getWidth(), 1400);
            EXPECT_EQ(editor->getHeight(), 1000);
            window.clearContentComponent();
        }
        plugin.instance->editorBeingDeleted(editor.get());
        editor.reset();
    }
}
