#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::ui
{

/** Geometry of a rotary knob drawn in a box: track diameter (4..76 px), body
    diameter, centre and the value angle (radians clockwise from 12 o'clock). */
struct RotaryGeometry
{
    float diameter, bodyDiameter, centreX, centreY, angle;
};

RotaryGeometry rotaryGeometry(int x, int y, int width, int height, float position, float startAngle, float endAngle) noexcept;

/** JUCE's V4 look with the plug-in's own rotary knob. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** JUCE's controls in the window's palette. */
    LookAndFeel();

    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

} // namespace corvane::ui
