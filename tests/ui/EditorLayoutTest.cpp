/*
 * Pins the editor's layout. Children are placed on a design canvas in unscaled units, and each
 * carries one scale transform about the window's corner. getBounds therefore returns canvas
 * figures while the window size sets the factor: 1000/1100 at 1400 x 1000, 1.0 at 2000 x 1600 and
 * 760/1100 at 1000 x 760. The canvas width is the window width divided by that factor. Further
 * tests check control counts, captions and resize limits. At six sizes, no control may leave the
 * window or overlap another.
 */
#include "support/Internals.h"
#include "support/ProcessorHarness.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::ui;
using namespace corvane::test;

namespace
{
using R = juce::Rectangle<int>;

// Members are built in declaration order, so the processor exists before the editor that takes it
// and outlives it.
struct EditorFixture
{
    EditorFixture() : editor(processor) {}
    CorvaneAudioProcessor processor;
    CorvaneAudioProcessorEditor editor;
};

// First switch whose text matches, or nullptr.
juce::ToggleButton* toggleNamed(CorvaneAudioProcessorEditor& e, const juce::String& text)
{
    for (const auto& t : Internals::toggles(e))
        if (t.button->getButtonText() == text)
            return t.button.get();
    return nullptr;
}
} // namespace

// The layout's worked example at the three sizes its design names (the
// rectangles are the design's own figures, not read from the code); the
// other sizes are the no-overlap test's.
TEST(EditorLayout, AtTheInitialSize)
{
    EditorFixture f;
    auto& e = f.editor;
    EXPECT_EQ(e.getWidth(), 1400);
    EXPECT_EQ(e.getHeight(), 1000);
    EXPECT_FLOAT_EQ(Internals::uiScale(e), 1000.0f / 1100.0f);

    // Three columns by two rows, each 498 wide plus an 8 gap (506) and 398 high plus 8 (406).
    // Panel 4 sits in column 1, row 1, at (520, 670).
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Internals::panel(e, i).getBounds(), R(14 + (i % 3) * 506, 264 + (i / 3) * 406, 498, 398)) << i;
    // The canvas is 1400 / (1000/1100) = 1540 wide; less 14 on each side gives 1512.
    EXPECT_EQ(Internals::scope(e).getBounds(), R(14, 74, 1512, 176));
    EXPECT_EQ(Internals::presetBox(e).getBounds(), R(1218, 14, 278, 32));

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Internals::shapePreview(e, k).getBounds(), R(24 + k * 119, 302, 119, 68)) << k;
    const auto& firstCombo = Internals::combos(e)[0];
    EXPECT_EQ(firstCombo.caption->getBounds(), R(24, 376, 72, 27));
    EXPECT_EQ(firstCombo.box->getBounds(), R(98, 377, 163, 25));
    // Three knobs per row, each 159 x 111. Knob 4 is in column 1, row 1, at (183, 541).
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(Internals::knobs(e)[static_cast<size_t>(j)].knob->getBounds(),
                  R(24 + (j % 3) * 159, 430 + (j / 3) * 111, 159, 111))
            << j;

    // ARP / GATE: three toggles of 159, 159 and 160 over the 478-wide row, steps 29 x 74 from (24, 968).
    EXPECT_EQ(toggleNamed(e, "ARP")->getBounds(), R(24, 708, 159, 26));
    // The widths 159, 159 and 160 sum to the row's 478, so the last switch takes the leftover
    // pixel.
    EXPECT_EQ(toggleNamed(e, "GATE")->getBounds(), R(183, 708, 159, 26));
    EXPECT_EQ(toggleNamed(e, "LATCH")->getBounds(), R(342, 708, 160, 26));
    // 16 steps of 29 span 464 of the row.
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(Internals::stepSlider(e, k).getBounds(), R(24 + k * 29, 968, 29, 74)) << k;

    // Every child is scaled by the one factor about the window's corner.
    EXPECT_EQ(Internals::scope(e).getTransform(), juce::AffineTransform::scale(Internals::uiScale(e)));
    EXPECT_EQ(Internals::stepSlider(e, 15).getTransform(), juce::AffineTransform::scale(Internals::uiScale(e)));
}

TEST(EditorLayout, LargestAndSmallestSizes)
{
    EditorFixture f;
    auto& e = f.editor;
    // The maximum size: factor 1, a 2000-wide canvas, and panels (2000 - 44) / 3 = 652 wide with a
    // 660 pitch.
    e.setSize(2000, 1600);
    EXPECT_FLOAT_EQ(Internals::uiScale(e), 1.0f);
    EXPECT_EQ(Internals::panel(e, 0).getBounds(), R(14, 264, 652, 648));
    EXPECT_EQ(Internals::panel(e, 5).getBounds(), R(14 + 2 * 660, 264 + 656, 652, 648));
    EXPECT_EQ(Internals::scope(e).getBounds(), R(14, 74, 1972, 176));

    // The minimum size, where the canvas grows wider than the window.
    e.setSize(1000, 760);
    EXPECT_FLOAT_EQ(Internals::uiScale(e), 760.0f / 1100.0f);
    // 1000 / 0.690909... = 1447.37, stored as 1447.
    const int canvasWidth = 1447; // 1000 / (760 / 1100), rounded
    EXPECT_EQ(Internals::scope(e).getBounds(), R(14, 74, canvasWidth - 28, 176));
    EXPECT_EQ(Internals::presetBox(e).getBounds(), R(canvasWidth - 322, 14, 278, 32));
    // Integer division: (1447 - 44) / 3 = 467, so column 2 starts at 14 + 2 * 475 = 964.
    EXPECT_EQ(Internals::panel(e, 2).getBounds(), R(14 + 2 * ((canvasWidth - 44) / 3 + 8), 264, (canvasWidth - 44) / 3, 398));
}

TEST(EditorLayout, ControlCountsAndCaptions)
{
    EditorFixture f;
    auto& e = f.editor;
    EXPECT_EQ(Internals::knobs(e).size(), 33u);
    EXPECT_EQ(Internals::combos(e).size(), 17u);
    EXPECT_EQ(Internals::toggles(e).size(), 7u);
    EXPECT_EQ(Internals::label(*Internals::knobs(e)[0].knob).getText(), "OSC 1");
    EXPECT_EQ(Internals::label(*Internals::knobs(e)[32].knob).getText(), "AMT 4");
    EXPECT_EQ(Internals::combos(e)[4].box->getItemText(1), "SVF 12");
    EXPECT_EQ(Internals::caption(Internals::shapePreview(e, 2)), "SUB / SHAPE");
    EXPECT_EQ(Internals::panel(e, 3).getTitle(), "ARP / GATE");
    EXPECT_EQ(Internals::titleLabel(e).getText(), "CORVANE");
    EXPECT_TRUE(e.isResizable());
    // The limits are the extremes the other tests set.
    auto* constrainer = e.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 1000);
    EXPECT_EQ(constrainer->getMinimumHeight(), 760);
    EXPECT_EQ(constrainer->getMaximumWidth(), 2000);
    EXPECT_EQ(constrainer->getMaximumHeight(), 1600);
    // creditText is static, so it is checked without going through the editor instance.
    EXPECT_TRUE(CorvaneAudioProcessorEditor::creditText().startsWith("CREATED BY OLVENNA / "));
}

// At any size the host may give, every control is inside the window and none
// covers another.
TEST(EditorLayout, NoControlLeavesTheWindowOrCoversAnotherAtAnySize)
{
    EditorFixture f;
    auto& e = f.editor;
    // Each control has a name for failure messages; the list spans every kind of child.
    std::vector<std::pair<juce::String, juce::Component*>> controls = {
        { "title", &Internals::titleLabel(e) },
        { "presets", &Internals::presetBox(e) },
        { "previous", &Internals::prevPresetButton(e) },
        { "next", &Internals::nextPresetButton(e) },
        { "scope", &Internals::scope(e) },
    };
    for (int k = 0; k < 4; ++k)
        controls.emplace_back("preview " + juce::String(k), &Internals::shapePreview(e, k));
    for (int k = 0; k < 16; ++k)
        controls.emplace_back("step " + juce::String(k), &Internals::stepSlider(e, k));
    for (const auto& entry : Internals::knobs(e))
        controls.emplace_back("knob " + Internals::label(*entry.knob).getText(), entry.knob.get());
    for (const auto& entry : Internals::combos(e))
    {
        controls.emplace_back("caption " + entry.caption->getText(), entry.caption.get());
        controls.emplace_back("box " + entry.box->getName(), entry.box.get());
    }
    for (const auto& entry : Internals::toggles(e))
        controls.emplace_back("switch " + entry.button->getButtonText(), entry.button.get());

    // Both extremes and the two mixed shapes, very tall and very wide, besides the named sizes.
    for (const auto& [width, height] : { std::pair{ 1000, 760 }, std::pair{ 1400, 1000 }, std::pair{ 1733, 1213 },
                                         std::pair{ 2000, 1600 }, std::pair{ 1000, 1600 }, std::pair{ 2000, 760 } })
    {
        e.setSize(width, height);
        const auto size = juce::String(width) + " x " + juce::String(height);
        // Unrounded, less a hundredth of a pixel: scaled neighbours share an edge.
        std::vector<juce::Rectangle<float>> shown;
        for (const auto& [name, control] : controls)
        {
            // Maps the control's local bounds through every parent transform into editor
            // coordinates, kept as floats so the scaling is not rounded.
            const auto area = e.getLocalArea(control, control->getLocalBounds().toFloat());
            EXPECT_FALSE(area.isEmpty()) << size << ": " << name;
            EXPECT_TRUE(e.getLocalBounds().toFloat().contains(area)) << size << ": " << name << " at " << area.toString();
            // Shrinking by 0.01 on each side lets neighbours that exactly share an edge pass the
            // intersection test.
            shown.push_back(area.reduced(0.01f));
        }
        // Each pair is checked once, a before b.
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b)
                EXPECT_FALSE(shown[a].intersects(shown[b])) << size << ": " << controls[a].first << " " << shown[a].toString()
                                                            << " covers " << controls[b].first << " " << shown[b].toString();
    }
}
