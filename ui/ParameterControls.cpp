/*
 * Gives sliders, combo boxes and toggles bound to a Param an accessible title and description, and
 * tooltips that parameterTooltip builds from each control's current value. The slider also handles
 * arrow keys itself.
 */
#include "ParameterControls.h"

#include "ParameterHelp.h"

namespace corvane::ui
{

namespace
{
/** The name and what it does, for screen readers. */
void describe(juce::Component& control, Param parameter)
{
    control.setTitle(specOf(parameter).name);
    control.setDescription(parameterHelp(parameter));
}
} // namespace

ParameterSlider::ParameterSlider(Param boundParameter) : parameter(boundParameter)
{
    describe(*this, parameter);
    setWantsKeyboardFocus(true);
}

juce::String ParameterSlider::getTooltip() { return parameterTooltip(parameter, static_cast<float>(getValue())); }

bool ParameterSlider::keyPressed(const juce::KeyPress& key)
{
    // Right counts as up and left as down, so either pair of arrows moves the slider.
    const bool up = key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::rightKey);
    const bool down = key.isKeyCode(juce::KeyPress::downKey) || key.isKeyCode(juce::KeyPress::leftKey);
    if (!up && !down)
        return juce::Slider::keyPressed(key);
    const double direction = up ? 1.0 : -1.0;
    // Stepped parameters move one interval per press; with an interval of 1, a value of 3 goes to
    // 4. The synchronous notification lets the attachment pass the change on at once.
    if (getInterval() > 0.0)
    {
        setValue(getValue() + direction * getInterval(), juce::sendNotificationSync);
        return true;
    }
    // Continuous parameters move by a share of the travel, clamped to 0..1. A skewed range
    // therefore moves evenly along the slider, not evenly in value.
    const double step = key.getModifiers().isShiftDown() ? 0.001 : 0.01;
    const double proportion = juce::jlimit(0.0, 1.0, valueToProportionOfLength(getValue()) + direction * step);
    setValue(proportionOfLengthToValue(proportion), juce::sendNotificationSync);
    return true;
}

ParameterComboBox::ParameterComboBox(Param boundParameter) : parameter(boundParameter) { describe(*this, parameter); }

juce::String ParameterComboBox::getTooltip()
{
    // With nothing selected, getSelectedItemIndex gives -1, which is clamped to 0 so the first
    // item's tooltip shows.
    return parameterTooltip(parameter, static_cast<float>(std::max(0, getSelectedItemIndex())));
}

ParameterToggle::ParameterToggle(Param boundParameter, const juce::String& caption)
    : juce::ToggleButton(caption), parameter(boundParameter)
{
    describe(*this, parameter);
}

// The switch's state is passed on as a value of 0 or 1.
juce::String ParameterToggle::getTooltip() { return parameterTooltip(parameter, getToggleState() ? 1.0f : 0.0f); }

} // namespace corvane::ui
