#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace corvane::clap
{

/** The plug-in's window inside a host's X11 window, on the host's main
    thread, whose timer dispatches its X events (see MessageLoop). */
class ClapWindow
{
public:
    explicit ClapWindow(juce::AudioProcessor& processor);
    ~ClapWindow();

    /** Embeds the window in the host's X11 window. */
    bool setParent(unsigned long x11Window);
    void getSize(uint32_t& width, uint32_t& height) const;
    /** The nearest size the window takes (its limits), in pixels. */
    void adjustSize(uint32_t& width, uint32_t& height) const;
    bool setSize(uint32_t width, uint32_t height);
    bool setVisible(bool shouldBeVisible);

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace corvane::clap
