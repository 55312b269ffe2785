/*
 * Checks that the editor binds each knob, combo box, switch and step slider to exactly one
 * processor parameter in both directions. It also checks the knob value texts, the preset chooser
 * and its arrows, and the accessibility titles and tooltips. It covers arrow-key steps and the
 * preset menu's grouping too. Each binding check snapshots every raw parameter value, moves one
 * control with a synchronous notification and diffs a second snapshot. The host then sets that
 * parameter and the control must show the value. Internals reaches the editor's private children,
 * so list order in these tests must match the editor's own order.
 */
#include "support/Internals.h"
#include "support/MessageLoop.h"
#include "support/ProcessorHarness.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvane;
using namespace corvane::ui;
using namespace corvane::test;

namespace
{
// Reads every parameter index, not just bound ones, so a control that wrongly writes an unrelated
// parameter also shows up in the diff.
std::vector<float> snapshot(const CorvaneAudioProcessor& p)
{
    std::vector<float> v;
    for (int i = 0; i < numParameters; ++i)
        v.push_back(p.rawValue(i));
    return v;
}

/** Index of the one parameter that changed, -1 for none, -2 for several. */
int changedParameter(const std::vector<float>& before, const std::vector<float>& after)
{
    // Stays -1 when nothing differs, takes the first differing index, and collapses to -2 on any
    // second difference. For example, {0,1,2} against {0,5,2} gives 1, and against {9,5,2} gives
    // -2. Both vectors come from snapshot, so their sizes match.
    int changed = -1;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed = changed == -1 ? static_cast<int>(i) : -2;
    return changed;
}

/** Moves a slider to a different legal value. */
void nudge(juce::Slider& s)
{
    const auto range = s.getRange();
    // Jumps to whichever end lies farther from the current value. For range 0..10 at 5, 5 is not
    // above the midpoint 5, so the target is 10. A slider with a zero-width range would not move.
    const double target = s.getValue() > (range.getStart() + range.getEnd()) * 0.5 ? range.getStart() : range.getEnd();
    // A synchronous notification makes the slider's listener write the parameter before nudge
    // returns, so the next snapshot sees it.
    s.setValue(target, juce::sendNotificationSync);
}
} // namespace

TEST(EditorBinding, EveryControlDrivesExactlyItsParameterAndFollowsTheHost)
{
    CorvaneAudioProcessor p;
    CorvaneAudioProcessorEditor e(p);

    // Order matters: knob i is paired with knobIds[i], so this list must follow the editor's knob
    // order.
    const juce::StringArray knobIds = juce::StringArray::fromTokens(
        "osc1Level osc2Level subLevel noiseLevel unison detune cutoff resonance drive filterEnvAmount ampA ampD ampS "
        "ampR lfo1Depth lfo2Depth arpRate delayFeedback chorusMix phaserMix delayMix reverbMix reverbPreDelay warmth "
        "drift space grit width outputGain mod1Amount mod2Amount mod3Amount mod4Amount",
        " ", "");
    const juce::StringArray comboIds = juce::StringArray::fromTokens(
        "osc1Wave osc2Wave subWave noiseType filterType svMode voiceMode arpMode delayDivision mod1Source mod1Dest "
        "mod2Source mod2Dest mod3Source mod3Dest mod4Source mod4Dest",
        " ", "");
    const juce::StringArray toggleIds =
        juce::StringArray::fromTokens("lfo1Sync lfo2Sync arpOn gateOn arpLatch vintage bypass", " ", "");

    // Collects each id a control was shown to drive. It is later checked against the expected
    // total and against the list of ids with no control.
    std::set<juce::String> bound;
    // A failed ASSERT here returns only from this lambda. The calling loop still goes on to its
    // host-side check, and parameterIdAt is never called with -1 or -2.
    const auto expectDrives = [&](const juce::String& id, auto&& move, const juce::String& what)
    {
        const auto before = snapshot(p);
        move();
        const int changed = changedParameter(before, snapshot(p));
        ASSERT_GE(changed, 0) << what << " moved " << (changed == -1 ? "nothing" : "several parameters");
        EXPECT_EQ(juce::String(parameterIdAt(changed)), id) << what;
        bound.insert(id);
    };

    // The equal sizes keep the knobIds[i] lookups below in range.
    ASSERT_EQ(Internals::knobs(e).size(), static_cast<size_t>(knobIds.size()));
    for (size_t i = 0; i < Internals::knobs(e).size(); ++i)
    {
        auto& slider = Internals::slider(*Internals::knobs(e)[i].knob);
        expectDrives(
            knobIds[static_cast<int>(i)], [&] { nudge(slider); },
            "knob " + Internals::label(*Internals::knobs(e)[i].knob).getText());
        // A host change shows in the control.
        auto* parameter = p.getParameterState().getParameter(knobIds[static_cast<int>(i)]);
        // setValueNotifyingHost takes a 0..1 value while the slider shows real units, hence
        // convertFrom0to1. The tolerance scales with the value: a shown 4000 allows about 4.0.
        parameter->setValueNotifyingHost(0.5f);
        EXPECT_NEAR(slider.getValue(), parameter->convertFrom0to1(0.5f), 1e-3 * (1.0 + std::abs(slider.getValue())))
            << knobIds[static_cast<int>(i)];
    }
    ASSERT_EQ(Internals::combos(e).size(), static_cast<size_t>(comboIds.size()));
    for (size_t i = 0; i < Internals::combos(e).size(); ++i)
    {
        auto& box = *Internals::combos(e)[i].box;
        // If the last item is selected, the target is id 1, otherwise the last id. With two or
        // more items the selection therefore always changes.
        const int target = box.getSelectedId() == box.getNumItems() ? 1 : box.getNumItems();
        expectDrives(
            comboIds[static_cast<int>(i)], [&] { box.setSelectedId(target, juce::sendNotificationSync); },
            "combo " + Internals::combos(e)[i].caption->getText());
        auto* parameter = p.getParameterState().getParameter(comboIds[static_cast<int>(i)]);
        // Sets choice index 1 through its normalized position. The expected id 2 reflects the
        // box's ids running one above the choice index.
        parameter->setValueNotifyingHost(parameter->convertTo0to1(1.0f));
        EXPECT_EQ(box.getSelectedId(), 2) << comboIds[static_cast<int>(i)];
    }
    ASSERT_EQ(Internals::toggles(e).size(), static_cast<size_t>(toggleIds.size()));
    for (size_t i = 0; i < Internals::toggles(e).size(); ++i)
    {
        auto& button = *Internals::toggles(e)[i].button;
        expectDrives(
            toggleIds[static_cast<int>(i)], [&] { button.setToggleState(!button.getToggleState(), juce::sendNotificationSync); },
            "toggle " + button.getButtonText());
        auto* parameter = p.getParameterState().getParameter(toggleIds[static_cast<int>(i)]);
        // Sets the opposite of what the button shows, so following the host is visible. The check
        // then treats normalized values above 0.5 as on.
        parameter->setValueNotifyingHost(button.getToggleState() ? 0.0f : 1.0f);
        EXPECT_EQ(button.getToggleState(), parameter->getValue() > 0.5f) << toggleIds[static_cast<int>(i)];
    }
    // The 16 step sliders have no entry in the id lists; stepParam and idOf give each step's id.
    for (int k = 0; k < 16; ++k)
    {
        expectDrives(
            idOf(stepParam(k)), [&] { nudge(Internals::stepSlider(e, k)); }, "step " + juce::String(k + 1));
        p.getParameterState().getParameter(idOf(stepParam(k)))->setValueNotifyingHost(0.25f);
        // Passes only if the step slider shows the host's 0.25 unchanged, within 1e-6.
        EXPECT_NEAR(Internals::stepSlider(e, k).getValue(), 0.25, 1e-6);
    }

    // 33 knobs + 17 combo boxes + 7 switches + 16 steps = 73 distinct ids.
    EXPECT_EQ(bound.size(), 73u);
    // Parameters with no control in the editor; none of them may appear in bound.
    const juce::StringArray unbound = juce::StringArray::fromTokens(
        "subOctave osc2Semis osc2Cents pulseWidth spread keytrack filterA filterD filterS filterR lfo1Rate lfo2Rate "
        "polyphony delayLow delayHigh reverbSize reverbDamp reverbWidth",
        " ", "");
    // Guards the list itself: 18 ids. A typo that merges two tokens would otherwise shrink the
    // check silently.
    EXPECT_EQ(unbound.size(), 18);
    for (const auto& id : unbound)
        EXPECT_EQ(bound.count(id), 0u) << id;
}

TEST(EditorBinding, KnobTexts)
{
    // Value-to-text pairs for the shared formatter. Precision depends on the value, so 11.0 keeps
    // one decimal while -0.5 shows two.
    const std::pair<double, const char*> numbers[] = {
        { 5110.0, "5110" }, { 4000.0, "4000" }, { 123.4567, "123.457" }, { 11.0, "11.0" },   { -10.5, "-10.5" },
        { 0.06, "0.06" },   { -0.5, "-0.50" },  { 0.75, "0.75" },        { -0.06, "-0.06" },
    };
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(ui::formatKnobValue(value), juce::String(text)) << value;

    CorvaneAudioProcessor p;
    // Set before the editor exists, so the knobs must pick up current values when they are built.
    setParam(p, "cutoff", 5110.0f);
    setParam(p, "detune", 11.0f);
    setParam(p, "resonance", 0.06f);
    setParam(p, "filterEnvAmount", -0.5f);
    CorvaneAudioProcessorEditor e(p);
    // Finds a knob by its caption label, then formats the slider's own value with the slider's
    // text function. It returns "?" when no caption matches, so a failure reads clearly.
    const auto textOf = [&](const char* caption)
    {
        for (const auto& k : Internals::knobs(e))
            if (Internals::label(*k.knob).getText() == caption)
                return Internals::slider(*k.knob).getTextFromValue(Internals::slider(*k.knob).getValue());
        return juce::String("?");
    };
    EXPECT_EQ(textOf("CUTOFF"), "5110");
    EXPECT_EQ(textOf("DETUNE"), "11.0");
    EXPECT_EQ(textOf("RESONANCE"), "0.06");
    EXPECT_EQ(textOf("ENV AMT"), "-0.50");
    // arpRate is left untouched, and its knob shows a note division rather than a number.
    EXPECT_EQ(textOf("ARP RATE"), "1/16");
}

TEST(EditorBinding, PresetChooser)
{
    CorvaneAudioProcessor p;
    CorvaneAudioProcessorEditor e(p);
    auto& box = Internals::presetBox(e);
    // 63 presets, with nothing selected on a new editor (id 0), showing the placeholder text.
    EXPECT_EQ(box.getNumItems(), 63);
    EXPECT_EQ(box.getSelectedId(), 0);
    EXPECT_EQ(box.getTextWhenNothingSelected(), "Choose preset");

    // Picking in the box applies the preset within the call.
    box.setSelectedId(37, juce::sendNotificationSync); // "Chord / Trance Lantern"
    EXPECT_EQ(getParam(p, "arpMode"), 4.0f);

    // The arrows select asynchronously: nothing happens inside the click.
    setParam(p, "cutoff", 100.0f);
    // Calls the handler directly. The cutoff check right after proves nothing was applied inside
    // the click.
    Internals::nextPresetButton(e).onClick();
    EXPECT_NEAR(getParam(p, "cutoff"), 100.0f, 0.01f);
    // Runs the queued message, which moves the selection and applies preset 38.
    deliverPendingMessages();
    EXPECT_EQ(box.getSelectedId(), 38);
    EXPECT_EQ(box.getText(), "Chord / Chord Cascade");
    EXPECT_NEAR(getParam(p, "cutoff"), 3255.0f, 0.5f);

    Internals::prevPresetButton(e).onClick();
    deliverPendingMessages();
    EXPECT_EQ(box.getSelectedId(), 37);

    // At the ends the arrows change nothing and apply nothing.
    box.setSelectedId(63, juce::sendNotificationSync);
    setParam(p, "cutoff", 100.0f);
    Internals::nextPresetButton(e).onClick();
    deliverPendingMessages();
    EXPECT_EQ(box.getSelectedId(), 63);
    EXPECT_NEAR(getParam(p, "cutoff"), 100.0f, 0.01f);
    box.setSelectedId(1, juce::sendNotificationSync);
    setParam(p, "cutoff", 100.0f);
    Internals::prevPresetButton(e).onClick();
    deliverPendingMessages();
    EXPECT_NEAR(getParam(p, "cutoff"), 100.0f, 0.01f);

    // With nothing selected, either arrow selects the first preset.
    CorvaneAudioProcessorEditor fresh(p);
    Internals::prevPresetButton(fresh).onClick();
    deliverPendingMessages();
    EXPECT_EQ(Internals::presetBox(fresh).getSelectedId(), 1);
    EXPECT_NEAR(getParam(p, "cutoff"), 5110.0f, 0.5f);
}

namespace
{
/** Every control bound to a parameter, as tooltip clients. */
std::vector<juce::Component*> boundControls(CorvaneAudioProcessorEditor& e)
{
    // Order is knobs, combo boxes, switches, then steps. For knobs the inner slider is taken,
    // since it carries the title and tooltip.
    std::vector<juce::Component*> controls;
    for (const auto& entry : Internals::knobs(e))
        controls.push_back(&Internals::slider(*entry.knob));
    for (const auto& entry : Internals::combos(e))
        controls.push_back(entry.box.get());
    for (const auto& entry : Internals::toggles(e))
        controls.push_back(entry.button.get());
    for (int k = 0; k < 16; ++k)
        controls.push_back(&Internals::stepSlider(e, k));
    return controls;
}

juce::String tooltipOf(juce::Component* control)
{
    // Controls that are not tooltip clients, and a null control, give an empty string, so the
    // startsWith checks fail instead of crashing.
    auto* client = dynamic_cast<juce::TooltipClient*>(control);
    return client != nullptr ? client->getTooltip() : juce::String();
}

// Returns the first bound control with that exact title, or nullptr when none matches.
juce::Component* controlTitled(CorvaneAudioProcessorEditor& e, const char* title)
{
    for (auto* control : boundControls(e))
        if (control->getTitle() == title)
            return control;
    return nullptr;
}
} // namespace

TEST(EditorAccess, EveryControlIsNamedAndItsTooltipSaysWhatAndHowMuch)
{
    CorvaneAudioProcessor p;
    CorvaneAudioProcessorEditor e(p);
    std::set<juce::String> titles;
    for (auto* control : boundControls(e))
    {
        const auto title = control->getTitle();
        // Index of the parameter spec whose name equals the title, or -1, which the ASSERT below
        // reports.
        const int index = [&]
        {
            for (int i = 0; i < numParameters; ++i)
                if (title == parameterSpecs[static_cast<size_t>(i)].name)
                    return i;
            return -1;
        }();
        ASSERT_GE(index, 0) << "a control titled '" << title << "'";
        // insert's second is false for a repeated title, so two controls may not share a name.
        EXPECT_TRUE(titles.insert(title).second) << title;
        EXPECT_TRUE(control->getDescription().isNotEmpty()) << title;
        EXPECT_TRUE(tooltipOf(control).startsWith(title + ": ")) << tooltipOf(control);
    }
    EXPECT_EQ(titles.size(), 73u); // 33 knobs, 17 combo boxes, 7 switches, 16 steps

    // Values with their units, following the parameter.
    EXPECT_EQ(tooltipOf(controlTitled(e, "Cutoff")), "Cutoff: Corner frequency of the filter. 4000 Hz");
    EXPECT_TRUE(tooltipOf(controlTitled(e, "Output")).endsWith(". -1.9 dB"));
    EXPECT_TRUE(tooltipOf(controlTitled(e, "Arp Rate")).endsWith(". 1/16"));
    EXPECT_TRUE(tooltipOf(controlTitled(e, "Reverb Pre Delay")).endsWith(". 20.0 ms"));
    // Changing parameters after construction must change the tooltips without rebuilding the
    // editor.
    setParam(p, "filterType", 1.0f);
    setParam(p, "vintage", 1.0f);
    EXPECT_TRUE(tooltipOf(controlTitled(e, "Filter Type")).endsWith(". State Variable 12"));
    EXPECT_TRUE(tooltipOf(controlTitled(e, "Vintage")).endsWith(". On"));
}

TEST(EditorAccess, ArrowKeysMoveAKnobInCoarseAndFineSteps)
{
    CorvaneAudioProcessor p;
    CorvaneAudioProcessorEditor e(p);
    auto* cutoff = dynamic_cast<juce::Slider*>(controlTitled(e, "Cutoff"));
    ASSERT_NE(cutoff, nullptr);
    EXPECT_TRUE(cutoff->getWantsKeyboardFocus());
    const auto range = makeRange(specOf(Param::cutoff));
    // Compares in normalized units through the parameter's own range, so a skewed cutoff range
    // still gives fixed steps.
    const float start = range.convertTo0to1(getParam(p, "cutoff"));
    EXPECT_TRUE(cutoff->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_NEAR(range.convertTo0to1(getParam(p, "cutoff")), start + 0.01f, 1e-5f);
    // Shift gives a fine step of 0.001 downwards: start + 0.01 - 0.001 = start + 0.009.
    EXPECT_TRUE(cutoff->keyPressed(juce::KeyPress(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_NEAR(range.convertTo0to1(getParam(p, "cutoff")), start + 0.009f, 1e-5f);

    // Whole-number parameters move a whole step.
    auto* unison = dynamic_cast<juce::Slider*>(controlTitled(e, "Unison Voices"));
    ASSERT_NE(unison, nullptr);
    // For an integer parameter, one key press moves one whole value.
    EXPECT_TRUE(unison->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(getParam(p, "unison"), 2.0f);
}

TEST(EditorAccess, PresetChooserGroupsThePresetsUnderTheirCategories)
{
    CorvaneAudioProcessor p;
    CorvaneAudioProcessorEditor e(p);
    juce::StringArray headings;
    std::vector<int> ids;
    // Walks the root menu in display order, separating section headers from selectable items.
    for (juce::PopupMenu::MenuItemIterator it(*Internals::presetBox(e).getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            headings.add(item.text);
        else
            ids.push_back(item.itemID);
    }
    EXPECT_EQ(headings, juce::StringArray({ "Lead", "Pluck", "Pad", "Bass", "Chord", "Atmos", "FX" }));
    ASSERT_EQ(ids.size(), 63u);
    // Grouping under headings must keep ids 1..63 in bank order, matching the ids the arrows step
    // through.
    for (int i = 0; i < 63; ++i)
        EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1);
}
