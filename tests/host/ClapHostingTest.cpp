// The render tool's CLAP host as a plug-in sees it: a probe plug-in
// (ClapProbe.cpp) records every rule of CLAP's the host breaks, and what it
// was given, while the host sets a value, saves and restores a state, renders
// a phrase with automation in blocks longer than the plug-in was activated
// for, with a second instance of the module alive, and lets the plug-ins go.

#include "host/PluginHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane;

TEST(ClapHosting, KeepsClapsRulesAsAPlugInSeesThem)
{
    const juce::TemporaryFile report;
    ASSERT_EQ(setenv("CORVANE_CLAP_PROBE_REPORT", report.getFile().getFullPathName().toRawUTF8(), 1), 0);
    {
        juce::String error;
        auto plugin = host::loadPlugin(juce::File(CORVANE_CLAP_PROBE), 48000.0, 512, error);
        ASSERT_NE(plugin.instance, nullptr) << error;
        // A second instance of the module at once: its entry stays initialised once.
        auto second = host::loadPlugin(juce::File(CORVANE_CLAP_PROBE), 48000.0, 512, error);
        ASSERT_NE(second.instance, nullptr) << error;
        auto& instance = *plugin.instance;
        ASSERT_EQ(instance.getParameters().size(), 2);
        auto* first = instance.getParameters()[0];
        first->setValueNotifyingHost(0.25f); // before playing: flushed while active
        juce::MemoryBlock state;
        instance.getStateInformation(state);
        EXPECT_GT(state.getSize(), 0u);
        instance.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        host::RenderSettings settings;
        settings.numSamples = 48000;
        settings.blockSize = 2048; // longer than the plug-in was activated for: the host splits it
        host::render(instance, host::demoPhrase(120.0, 48000.0), settings, { { 30001, first, 0.75f } });
    }
    juce::StringArray lines;
    report.getFile().readLines(lines);
    lines.removeEmptyStrings();
    for (const auto& line : lines)
        EXPECT_FALSE(line.startsWith("broken ")) << line;
    EXPECT_TRUE(lines.contains("value 10 0.250000 at -1")) << "the value set before playing, by flush";
    EXPECT_TRUE(lines.contains("value 10 0.750000 at 30001")) << "the automation, at its sample";
    EXPECT_TRUE(lines.contains("frames 48000")) << lines.joinIntoString("\n");
    EXPECT_GT(lines[lines.size() - 1].fromFirstOccurrenceOf("notes ", false, false).getIntValue(), 0);
    unsetenv("CORVANE_CLAP_PROBE_REPORT");
}
