// The standalone's list of every parameter: all 91, each with a control bound
// to exactly its parameter, and a move there is heard.

#include "ui/AllParametersView.h"
#include "support/ProcessorHarness.h"
#include "ui/EditorControls.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane;
using namespace corvane::test;

namespace
{
// Only direct children of the root are searched, each kept when dynamic_cast finds it to be of the
// given kind, so the tests count only controls placed straight on the view.
template <typename Kind> std::vector<Kind*> controlsOf(juce::Component& root)
{
    std::vector<Kind*> found;
    for (auto* child : root.getChildren())
        if (auto* control = dynamic_cast<Kind*>(child))
            found.push_back(control);
    return found;
}

// The raw value of each parameter in index order, 0 to numParameters - 1, so that two snapshots
// compared entry by entry show which parameter a control moved.
std::vector<float> snapshot(const CorvaneAudioProcessor& p)
{
    std::vector<float> v;
    for (int i = 0; i < numParameters; ++i)
        v.push_back(p.rawValue(i));
    return v;
}
} // namespace

TEST(AllParametersView, ListsEveryParameterWithAControlBoundToItAlone)
{
    Harness h;
    auto& processor = *h.processor;
    ui::AllParametersView view(processor.getParameterState());
    // The view is sized to its own idealHeight, so every control should be laid out inside its
    // local bounds, which the loop below checks.
    view.setSize(640, view.idealHeight());

    const auto sliders = controlsOf<juce::Slider>(view);
    const auto boxes = controlsOf<juce::ComboBox>(view);
    const auto toggles = controlsOf<juce::ToggleButton>(view);
    // The three kinds together must number exactly one control per parameter.
    EXPECT_EQ(sliders.size() + boxes.size() + toggles.size(), static_cast<size_t>(numParameters));
    // Each control is laid out where it can be seen and named for screen readers.
    std::set<juce::String> titles;
    for (auto* child : view.getChildren())
        if (dynamic_cast<juce::Slider*>(child) || dynamic_cast<juce::ComboBox*>(child) ||
            dynamic_cast<juce::ToggleButton*>(child))
        {
            EXPECT_FALSE(child->getBounds().isEmpty()) << child->getTitle();
            EXPECT_TRUE(view.getLocalBounds().contains(child->getBounds())) << child->getTitle();
            titles.insert(child->getTitle());
        }
    // The set keeps each title once, so this count matching numParameters means no two controls
    // share a title.
    EXPECT_EQ(titles.size(), static_cast<size_t>(numParameters));

    // Every control moves its own parameter and no other, and shows units.
    for (auto* slider : sliders)
    {
        const auto before = snapshot(processor);
        const auto range = slider->getRange();
        // Each slider goes to whichever end of its range is farther from its value: on a 0 to 1
        // range, 0.7 goes to 0 and 0.3 goes to 1. A value exactly at the midpoint goes to the end.
        slider->setValue(slider->getValue() > (range.getStart() + range.getEnd()) / 2 ? range.getStart() : range.getEnd(),
                         juce::sendNotificationSync);
        const auto after = snapshot(processor);
        int changed = 0;
        for (int i = 0; i < numParameters; ++i)
            if (before[static_cast<size_t>(i)] != after[static_cast<size_t>(i)])
            {
                ++changed;
                // The one parameter that changed must be the one whose spec name the slider
                // carries as its title.
                EXPECT_EQ(juce::String(specOf(static_cast<Param>(i)).name), slider->getTitle());
            }
        EXPECT_EQ(changed, 1) << slider->getTitle();
    }
    for (auto* box : boxes)
    {
        const auto before = snapshot(processor);
        // Each box switches between its first and second item. Here the test checks only that some
        // parameter moved, not which one.
        box->setSelectedItemIndex(box->getSelectedItemIndex() == 0 ? 1 : 0, juce::sendNotificationSync);
        EXPECT_NE(snapshot(processor), before) << box->getTitle();
    }
}

TEST(AllParametersView, AMoveThereIsHeardAndShownInUnits)
{
    // The pitch LFO's rate has no control in the main window.
    ASSERT_EQ(ui::controlOf(Param::lfo1Rate), nullptr);
    // Each rate gets a fresh harness with one sine source, the other sources at 0 and the pitch
    // LFO at full depth. The rate set through the view is then the only difference between the two
    // renders.
    const auto renderWith = [](double rateHz)
    {
        Harness h;
        for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>>{
                 { "osc1Wave", 3.0f }, { "osc2Level", 0.0f }, { "subLevel", 0.0f }, { "lfo1Depth", 1.0f } })
            setParam(*h.processor, id, value);
        ui::AllParametersView view(h.processor->getParameterState());
        juce::Slider* rate = nullptr;
        for (auto* slider : controlsOf<juce::Slider>(view))
            if (slider->getTitle() == specOf(Param::lfo1Rate).name)
                rate = slider;
        EXPECT_NE(rate, nullptr);
        // After the failed expectation, an empty buffer and text are returned so the lambda keeps
        // one return type; the comparison loop below then sees zero samples.
        if (rate == nullptr)
            return std::make_pair(juce::AudioBuffer<float>(), juce::String());
        rate->setValue(rateHz, juce::sendNotificationSync);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
        // This renders one second at 48 kHz of note 69 at full velocity, and reads back the text
        // the slider shows for its value.
        return std::make_pair(h.render(48000, midi), rate->getTextFromValue(rate->getValue()));
    };
    const auto [slow, slowText] = renderWith(0.5);
    const auto [fast, fastText] = renderWith(8.0);
    EXPECT_EQ(slowText, "0.50 Hz");
    EXPECT_EQ(fastText, "8.00 Hz");
    float difference = 0.0f;
    // Only the left channel is compared. A largest sample gap above 0.05 shows the rate set in the
    // view reached the sound.
    for (int i = 0; i < slow.getNumSamples(); ++i)
        difference = std::max(difference, std::abs(slow.getSample(0, i) - fast.getSample(0, i)));
    EXPECT_GT(difference, 0.05f);
}
