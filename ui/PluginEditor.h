#pragma once

#include "EditorControls.h"
#include "EditorModel.h"
#include "Knob.h"
#include "LookAndFeel.h"
#include "Oscilloscope.h"
#include "Panel.h"
#include "WavePreview.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

namespace corvane::test
{
struct Internals; // tests/support/Internals.h: what tests read inside
} // namespace corvane::test

namespace corvane::ui
{

/** The plug-in window: title, preset chooser, oscilloscope, six section panels
    with every control bound to its parameter (ui/EditorControls.h). The content
    is laid out on a logical canvas of at least 1150 x 1100 and scaled down
    uniformly to fit. It sees the plug-in only through the EditorModel. */
class CorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneAudioProcessorEditor(corvane::ui::EditorModel& model);
    ~CorvaneAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    /** The credit line at the foot of the window. */
    static juce::String creditText();

    /** Where the credit line is drawn, in the window (message thread). */
    juce::Rectangle<int> creditArea() const;

private:
    friend struct corvane::test::Internals;

    struct KnobEntry
    {
        std::unique_ptr<corvane::ui::Knob> knob;
        int panel = 0;
    };
    struct ComboEntry
    {
        std::unique_ptr<juce::ComboBox> box;
        std::unique_ptr<juce::Label> caption;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
        int panel = 0;
    };
    struct ToggleEntry
    {
        std::unique_ptr<juce::ToggleButton> button;
        std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
        int panel = 0;
    };

    void addControl(const corvane::ui::ControlRow& row);
    void addKnob(const corvane::ui::ControlRow& row);
    void addCombo(const corvane::ui::ControlRow& row);
    void addToggle(const corvane::ui::ControlRow& row);
    void addStepSliders();
    void addPresetChooser();
    juce::Point<int> logicalCanvas() const noexcept;
    /** The credit line's place on the logical canvas. */
    juce::Rectangle<int> creditLine() const;
    void layoutPanel(int panel, juce::Rectangle<int> bounds);

    corvane::ui::LookAndFeel lookAndFeel;
    float uiScale = 1.0f;
    corvane::ui::EditorModel& model;
    juce::Label titleLabel;
    juce::ComboBox presetBox;
    juce::TextButton prevPresetButton{ "<" };
    juce::TextButton nextPresetButton{ ">" };
    corvane::ui::Oscilloscope scope;
    std::array<std::unique_ptr<corvane::ui::WavePreview>, 4> shapePreviews;
    corvane::ui::Panel panels[corvane::ui::numPanels]{
        corvane::ui::Panel(corvane::ui::panelTitles[0]), corvane::ui::Panel(corvane::ui::panelTitles[1]),
        corvane::ui::Panel(corvane::ui::panelTitles[2]), corvane::ui::Panel(corvane::ui::panelTitles[3]),
        corvane::ui::Panel(corvane::ui::panelTitles[4]), corvane::ui::Panel(corvane::ui::panelTitles[5])
    };
    std::vector<KnobEntry> knobs;
    std::vector<ComboEntry> combos;
    std::vector<ToggleEntry> toggles;
    std::array<std::unique_ptr<juce::Slider>, 16> stepSliders;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 16> stepAttachments;
    juce::TooltipWindow tooltipWindow{ this, 500 }; // shows the controls' tooltips

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneAudioProcessorEditor)
};

} // namespace corvane::ui
