// Songs saved with this release, as hosts saved them: a VST3 host's state (as
// JUCE's VST3 host and the render tool write it), an LV2 host's state (as
// JUCE's LV2 host saves it) and a CLAP host's (the plug-in's own, as the render
// tool's CLAP host saves it), committed under songs/. Every later build must
// restore each one to the same parameter values and the same sound. A change
// that means to alter what an old song sounds like rewrites the fixtures in the
// same commit (run this program with CORVANE_WRITE_SONGS=1), saying why.

#include "support/HostFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string_view>

using namespace corvane;
using namespace corvane::host;
using namespace corvane::test;

namespace
{
const juce::File songsFolder{ CORVANE_SONGS_DIR };

/** Every parameter away from its default: floats at 0.3 of their range (0.7
    where that is the default; times in seconds at 0.01, so that the phrase is
    heard), choices at their last item, switches flipped. */
std::vector<std::pair<juce::String, double>> everyParameterMoved()
{
    std::vector<std::pair<juce::String, double>> values;
    for (const auto& spec : parameterSpecs)
    {
        double value = spec.kind == ParamKind::Bool ? (spec.defaultValue > 0.5f ? 0.0 : 1.0) : spec.maxValue;
        if (spec.kind == ParamKind::Float)
        {
            const double at = std::string_view(spec.unit) == "s" ? 0.01 : 0.3;
            value = spec.minValue + at * (spec.maxValue - spec.minValue);
            if (spec.interval > 0.0f)
                value = std::round(value);
            if (std::abs(value - spec.defaultValue) < 1e-3)
                value = spec.minValue + 0.7 * (spec.maxValue - spec.minValue);
        }
        values.emplace_back(spec.id, value);
    }
    return values;
}

/** A song: a factory preset (or none) and settings on top of it. */
struct Song
{
    const char* name;
    const char* preset;
    std::vector<std::pair<juce::String, double>> settings;
};

std::vector<Song> songs()
{
    return {
        { "defaults", nullptr, {} },
        { "every-parameter", nullptr, everyParameterMoved() },
        { "lead-anthem-horizon", "Lead / Anthem Horizon", {} },
        { "pad-ocean-memory", "Pad / Ocean Memory", {} },
        { "bass-acid-current", "Bass / Acid Current", {} },
        { "arp-latched", "Chord / Trance Lantern", { { "arpLatch", 1.0 } } },
    };
}

/** What every song plays for its reference: a chord let go after 0.1 s
    (latched, it goes on), 0.15 s at 48 kHz in blocks of 512. */
juce::AudioBuffer<float> playPhrase(juce::AudioPluginInstance& instance)
{
    std::vector<TimedMidi> phrase;
    for (int note : { 57, 60, 64 })
        phrase.push_back({ 0, juce::MidiMessage::noteOn(1, note, 0.8f) });
    for (int note : { 57, 60, 64 })
        phrase.push_back({ 4800, juce::MidiMessage::noteOff(1, note) });
    RenderSettings settings;
    settings.numSamples = 7200;
    return render(instance, phrase, settings);
}

juce::File stateFile(const Song& song, const HostFormat& format)
{
    return songsFolder.getChildFile(juce::String(song.name) + "." + format.name + ".state");
}
juce::File valuesFile(const Song& song) { return songsFolder.getChildFile(juce::String(song.name) + ".values"); }
juce::File soundFile(const Song& song, const HostFormat& format)
{
    return songsFolder.getChildFile(juce::String(song.name) + "." + format.name + ".wav");
}

juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader != nullptr)
    {
        audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    }
    return audio;
}

/** Writes the fixtures from this build: each song set up through the VST3
    host's view of the parameters, its state saved by each format's host, the
    values as the VST3 host reads them, and the phrase rendered. */
void writeSongs()
{
    songsFolder.createDirectory();
    for (const auto& song : songs())
        for (const auto& format : hostFormats())
        {
            auto plugin = format.load();
            ASSERT_NE(plugin.instance, nullptr);
            auto& instance = *plugin.instance;
            juce::String error;
            if (song.preset != nullptr)
            {
                ASSERT_TRUE(applyPreset(instance, song.preset, error)) << error;
            }
            for (const auto& [id, value] : song.settings)
                ASSERT_TRUE(setParameter(instance, id, value, error)) << song.name << ": " << error;
            RenderSettings settle; // the values reach the processor with a block, as in a host
            settle.numSamples = 512;
            render(instance, {}, settle);
            juce::MemoryBlock state;
            instance.getStateInformation(state);
            ASSERT_TRUE(stateFile(song, format).replaceWithData(state.getData(), state.getSize()));
            if (juce::String(format.name) != "vst3") // the values as the VST3 host reads them
                continue;
            juce::String values;
            const auto parameters = userParameters(instance);
            for (size_t i = 0; i < parameters.size(); ++i)
            {
                const float normalised = parameters[i].parameter->getValue();
                values << parameters[i].id << " " << juce::String(format.ownValue(parameterSpecs[i], normalised), 6) << " "
                       << juce::String(normalised, 7) << "\n";
            }
            ASSERT_TRUE(valuesFile(song).replaceWithText(values));
        }
    // The reference sound: each state restored into a fresh instance of its format.
    for (const auto& song : songs())
        for (const auto& format : hostFormats())
        {
            auto plugin = format.load();
            ASSERT_NE(plugin.instance, nullptr);
            juce::MemoryBlock state;
            ASSERT_TRUE(stateFile(song, format).loadFileAsData(state));
            plugin.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            juce::String error;
            ASSERT_TRUE(writeWav(soundFile(song, format), playPhrase(*plugin.instance), 48000.0, error)) << error;
        }
}
} // namespace

TEST(SavedSongs, OpenWithTheirValuesAndTheirSound)
{
    if (juce::SystemStats::getEnvironmentVariable("CORVANE_WRITE_SONGS", {}).isNotEmpty())
        writeSongs();

    for (const auto& song : songs())
    {
        juce::StringArray expected;
        expected.addLines(valuesFile(song).loadFileAsString());
        expected.removeEmptyStrings();
        ASSERT_EQ(expected.size(), numParameters) << valuesFile(song).getFullPathName();
        for (const auto& format : hostFormats())
        {
            const auto where = juce::String(song.name) + " (" + format.name + ")";
            const auto reference = readWav(soundFile(song, format));
            ASSERT_EQ(reference.getNumSamples(), 7200) << soundFile(song, format).getFullPathName();
            juce::MemoryBlock state;
            ASSERT_TRUE(stateFile(song, format).loadFileAsData(state)) << where;
            juce::String error;
            if (juce::String(format.name) == "vst3") // an LV2 host's state is Turtle text, a CLAP host's the plug-in's own
            {
                ASSERT_TRUE(checkHostState(state, error)) << where << ": " << error;
            }
            auto plugin = format.load();
            ASSERT_NE(plugin.instance, nullptr);
            plugin.instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

            // Saved again at once, the song is what was saved: no value moved
            // on its way in (the first load included).
            juce::MemoryBlock savedAgain;
            plugin.instance->getStateInformation(savedAgain);
            EXPECT_TRUE(savedAgain == state) << where << ": a value moved when the song was opened";

            // The same samples, bit for bit: the render is deterministic (fixed
            // seeds, no contraction into fused multiply-adds, the same bits at
            // every instruction-set variant), so any difference is a change of
            // sound. (Each format has its own reference: an LV2 host hands the
            // restored values back to the plug-in with the first block, whose
            // first milliseconds then glide.)
            const auto audio = playPhrase(*plugin.instance);
            ASSERT_EQ(audio.getNumChannels(), reference.getNumChannels()) << where;
            float worst = 0.0f;
            int at = -1;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    if (const float d = std::abs(audio.getSample(c, i) - reference.getSample(c, i)); d > worst || std::isnan(d))
                    {
                        worst = std::isnan(d) ? INFINITY : d;
                        at = i;
                    }
            EXPECT_EQ(worst, 0.0f) << where << ": the sound differs from the reference, most at sample " << at;
            EXPECT_GT(audio.getMagnitude(0, audio.getNumSamples()), 0.001f) << where << ": no sound";

            // Every value by its ID, as the host reads it after the render (an LV2
            // plug-in announces its restored values with a block; an LV2 host
            // lists them in an order of its own).
            std::map<juce::String, juce::AudioProcessorParameter*> byId;
            for (const auto& entry : userParameters(*plugin.instance))
                byId[entry.id] = entry.parameter;
            ASSERT_EQ(static_cast<int>(byId.size()), numParameters) << where;
            for (const auto& line : expected)
            {
                const auto fields = juce::StringArray::fromTokens(line, " ", "");
                ASSERT_EQ(fields.size(), 3) << where;
                const int index = parameterIndexOf(fields[0]);
                ASSERT_TRUE(index >= 0 && byId.count(fields[0]) == 1) << where << ": " << fields[0];
                const float normalised = byId[fields[0]]->getValue();
                const double value = fields[1].getDoubleValue();
                const double actual = format.ownValue(parameterSpecs[static_cast<size_t>(index)], normalised);
                EXPECT_NEAR(actual, value, 1e-4 * (1.0 + std::abs(value))) << where << ": " << fields[0];
                if (juce::String(format.name) == "vst3") // what the host's automation lanes hold
                {
                    EXPECT_NEAR(normalised, fields[2].getFloatValue(), 1e-6f) << where << ": " << fields[0];
                }
            }
        }
    }
}
