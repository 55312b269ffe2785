/*
 * Declares Panel, a component that keeps only its title string, which paint draws and getTitle
 * returns.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvane::ui
{

/** A titled section background. */
class Panel : public juce::Component
{
public:
    explicit Panel(const juce::String& titleText);
    ~Panel() override;

    void paint(juce::Graphics& g) override;
    const juce::String& getTitle() const noexcept { return title; }

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Panel)
};

} // namespace corvane::ui
