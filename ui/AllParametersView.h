#pragma once

#include "LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace corvane::ui
{

/** Every parameter in one list, by the window's panels: each with its name, a
    control bound to it (a slider with its value in units, a choice box, a
    switch) and its range. Its changes are the musician's own, as the main
    window's are: gestures the host hears of, kept in the state, replaced by a
    preset. Made and used on the message thread. */
class AllParametersView final : public juce::Component
{
public:
    explicit AllParametersView(juce::AudioProcessorValueTreeState& parameters);
    ~AllParametersView() override;

    /** The height that shows every row at a given width. */
    int idealHeight() const noexcept;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    struct Row;
    LookAndFeel look;
    std::vector<std::unique_ptr<juce::Label>> headings;
    std::vector<std::unique_ptr<Row>> rows;
};

/** A window holding an AllParametersView that scrolls; closing it hides it. */
class AllParametersWindow final : public juce::DocumentWindow
{
public:
    explicit AllParametersWindow(juce::AudioProcessorValueTreeState& parameters);
    void closeButtonPressed() override;
};

} // namespace corvane::ui
