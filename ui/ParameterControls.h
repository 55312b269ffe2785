#pragma once

#include "model/Parameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::ui
{

/** A slider bound to a parameter: named for screen readers, a tooltip with
    what it does and its value, and the arrow keys move it (a hundredth of its
    travel a press, a thousandth with Shift; whole-number parameters one step). */
class ParameterSlider : public juce::Slider
{
public:
    explicit ParameterSlider(Param parameter);
    juce::String getTooltip() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    Param parameter;
};

/** A combo box bound to a choice parameter, named and with a tooltip. */
class ParameterComboBox : public juce::ComboBox
{
public:
    explicit ParameterComboBox(Param parameter);
    juce::String getTooltip() override;

private:
    Param parameter;
};

/** A toggle bound to a switch, named and with a tooltip. */
class ParameterToggle : public juce::ToggleButton
{
public:
    ParameterToggle(Param parameter, const juce::String& caption);
    juce::String getTooltip() override;

private:
    Param parameter;
};

} // namespace corvane::ui
