// What the open editor asks to redraw: nothing while nothing changes, only the
// scope while the output moves. Every repaint request of any component reaches
// the editor, where a recorder takes it (no display, no timing: the scope's
// looks are made one by one, as its timer would make them).

#include "support/Internals.h"
#include "support/ProcessorHarness.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace corvane::ui;
using namespace corvane::test;

namespace
{
/** Takes every area of the editor that something asks to repaint. */
struct RepaintRecorder final : juce::CachedComponentImage
{
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back({ 0, 0, 1 << 20, 1 << 20 });
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas.push_back(area);
        return true;
    }
    void releaseResources() override {}
    std::vector<juce::Rectangle<int>> areas;
};
} // namespace

TEST(EditorCost, AnIdleEditorRepaintsNothingAndASoundingOneOnlyItsScope)
{
    Harness h;
    h.run(512); // the processor has run, and rests
    CorvaneAudioProcessorEditor editor(*h.processor);
    editor.setVisible(true); // as a host shows it
    auto* recorder = new RepaintRecorder;
    editor.setCachedComponentImage(recorder);
    auto& scope = Internals::scope(editor);
    const auto scopeArea = scope.getBoundsInParent();

    // Two seconds of looks at a resting output: nothing to redraw.
    for (int look = 0; look < 60; ++look)
        Internals::scopeLooks(scope);
    recorder->areas.clear(); // the first look takes the picture
    for (int look = 0; look < 60; ++look)
        Internals::scopeLooks(scope);
    EXPECT_TRUE(recorder->areas.empty()) << recorder->areas.size() << " repaints, the first " << recorder->areas[0].toString();

    // A moving output: the scope, and only the scope.
    uint32_t position = Internals::scopeWritePosition(*h.processor).load();
    for (int look = 0; look < 60; ++look)
    {
        for (int i = 0; i < 1600; ++i, ++position)
            Internals::scopeBuffer(*h.processor)[position & 1023].store(0.5f * std::sin(0.05f * static_cast<float>(position)) *
                                                                        (1.0f + 0.01f * static_cast<float>(look)));
        Internals::scopeWritePosition(*h.processor).store(position);
        Internals::scopeLooks(scope);
    }
    EXPECT_GE(recorder->areas.size(), 59u);
    for (const auto& area : recorder->areas)
        EXPECT_TRUE(scopeArea.contains(area)) << area.toString() << " outside the scope " << scopeArea.toString();

    // The recorder does see the rest of the window: a shape change redraws its preview.
    recorder->areas.clear();
    setParam(*h.processor, "osc1Wave", 3.0f);
    EXPECT_FALSE(recorder->areas.empty());
}
