// Renders the whole window to PNG files in the build folder, so a person can
// look at it; the README shows the 1400 x 1000 one.

#include "support/Internals.h"
#include "support/ProcessorHarness.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::ui;
using namespace corvane::test;

TEST(Screenshot, WholeWindowAtTwoSizes)
{
    Harness h;
    h.processor->applyFactoryPreset("Lead / Anthem Horizon");
    juce::MidiBuffer chord;
    for (int note : { 57, 60, 64 })
        chord.addEvent(juce::MidiMessage::noteOn(1, note, 0.9f), 0);
    h.render(48000, chord); // the scope shows live output

    CorvaneAudioProcessorEditor editor(*h.processor);
    Internals::presetBox(editor).setSelectedId(1, juce::dontSendNotification);
    const juce::File folder(CORVANE_SCREENSHOT_DIR);
    ASSERT_TRUE(folder.createDirectory());
    for (const auto& [w, hgt] : { std::pair{ 1400, 1000 }, std::pair{ 1000, 760 } })
    {
        editor.setSize(w, hgt);
        const auto image = editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f);
        ASSERT_EQ(image.getWidth(), w);
        ASSERT_EQ(image.getHeight(), hgt);
        // The window background, the panels and a dark scope screen are all there.
        EXPECT_EQ(image.getPixelAt(3, 3).getARGB(), 0xFFE4E6D9u);
        const float scale = Internals::uiScale(editor);
        EXPECT_EQ(image.getPixelAt(static_cast<int>(40 * scale), static_cast<int>(600 * scale)).getARGB(), 0xFFEEEEE3u);
        EXPECT_LT(image.getPixelAt(static_cast<int>(700 * scale), static_cast<int>(100 * scale)).getBrightness(), 0.3f);

        const auto file = folder.getChildFile("editor-" + juce::String(w) + "x" + juce::String(hgt) + ".png");
        file.deleteFile();
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(stream.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE(png.writeImageToStream(image, stream));
    }
}
