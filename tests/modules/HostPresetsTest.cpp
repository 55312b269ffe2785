// The factory bank as each format offers it to a host's preset menu: all 63
// listed by the names hosts show, and a preset applied through the format's
// own mechanism (the LV2 preset, the CLAP preset-load, the VST3 preset file)
// sounds exactly as the same preset applied through the parameters.

#include "support/HostFormats.h"

#include "model/FactoryPresets.h"

#include <cstring>

namespace corvane::test
{
namespace
{

juce::AudioBuffer<float> renderPhrase(juce::AudioPluginInstance& instance)
{
    host::RenderSettings settings;
    settings.numSamples = 48000;
    return host::render(instance, host::demoPhrase(120.0, 48000.0), settings);
}

TEST(HostPresets, EveryFormatListsTheBankByTheNamesHostsShow)
{
    const auto labels = presetLabels(factoryBankText());
    ASSERT_EQ(labels.size(), 63);
    for (const auto& format : hostFormats())
    {
        SCOPED_TRACE(format.name);
        auto plugin = format.load();
        ASSERT_NE(plugin.instance, nullptr);
        auto listed = host::hostPresets(*plugin.instance, format.bundle);
        juce::StringArray expected;
        for (const auto& label : labels)
            expected.add(juce::String(format.name) == "vst3" ? host::vst3PresetName(label) : label);
        // In the host's own order (the files' order, lilv's).
        listed.sort(false);
        expected.sort(false);
        EXPECT_EQ(listed, expected);
    }
}

/** The plug-in's own state as an instance saves it now. */
juce::MemoryBlock pluginState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock saved, state;
    instance.getStateInformation(saved);
    juce::String error;
    EXPECT_TRUE(host::pluginStateOf(saved, state, error)) << error;
    return state;
}

/** A block of silence, as a host plays between a musician's choices (an LV2
    plug-in announces restored values with a block; JUCE's LV2 host sends the
    values set before it with it). */
void playABlock(juce::AudioPluginInstance& instance)
{
    host::RenderSettings block;
    block.numSamples = 512;
    host::render(instance, {}, block);
}

TEST(HostPresets, AHostsPresetIsTheBanksPresetBitForBit)
{
    const juce::StringArray labels{ "Lead / Anthem Horizon", presetLabels(factoryBankText())[17],
                                    presetLabels(factoryBankText())[62] };
    for (const auto& format : hostFormats())
        for (const auto& label : labels)
        {
            SCOPED_TRACE(juce::String(format.name) + ": " + label);
            juce::String error;
            // Chosen over another sound that has played, as a musician chooses
            // it: the same values and the same saved state as the bank's.
            auto overAnother = format.load();
            auto fromBank = format.load();
            ASSERT_NE(overAnother.instance, nullptr);
            ASSERT_NE(fromBank.instance, nullptr);
            setAll(*overAnother.instance, sinePatch());
            playABlock(*overAnother.instance);
            ASSERT_TRUE(host::applyHostPreset(*overAnother.instance, format.bundle, label, error)) << error;
            ASSERT_TRUE(host::applyPreset(*fromBank.instance, label, error)) << error;
            playABlock(*overAnother.instance);
            playABlock(*fromBank.instance);
            // The host may see a value a float step of its 0..1 away: a state
            // restores each value exactly, at the position that holds it.
            const auto chosen = hostValues(format, *overAnother.instance);
            for (const auto& [id, value] : hostValues(format, *fromBank.instance))
            {
                const auto& spec = parameterSpecs[static_cast<size_t>(parameterIndexOf(id))];
                EXPECT_NEAR(chosen.at(id), value, 1.0e-6 * (spec.maxValue - spec.minValue)) << id;
            }
            // The plug-in's own state, to the byte.
            EXPECT_EQ(pluginState(*overAnother.instance), pluginState(*fromBank.instance));

            // And the same sound, sample for sample, from a fresh instance.
            auto byHost = format.load();
            auto byBank = format.load();
            ASSERT_TRUE(host::applyHostPreset(*byHost.instance, format.bundle, label, error)) << error;
            ASSERT_TRUE(host::applyPreset(*byBank.instance, label, error)) << error;
            const auto hosted = renderPhrase(*byHost.instance);
            const auto banked = renderPhrase(*byBank.instance);
            ASSERT_GT(banked.getMagnitude(0, banked.getNumSamples()), 0.01f);
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ(std::memcmp(hosted.getReadPointer(channel), banked.getReadPointer(channel),
                                      sizeof(float) * static_cast<size_t>(hosted.getNumSamples())),
                          0)
                    << "channel " << channel;
        }
}

TEST(HostPresets, AnUnknownPresetIsRefusedAndChangesNothing)
{
    for (const auto& format : hostFormats())
    {
        SCOPED_TRACE(format.name);
        auto plugin = format.load();
        ASSERT_NE(plugin.instance, nullptr);
        setAll(*plugin.instance, sinePatch());
        const auto before = hostValues(format, *plugin.instance);
        juce::String error;
        EXPECT_FALSE(host::applyHostPreset(*plugin.instance, format.bundle, "Lead / No Such Preset", error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(hostValues(format, *plugin.instance), before);
    }
}

} // namespace
} // namespace corvane::test
