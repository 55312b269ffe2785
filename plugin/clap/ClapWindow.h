#pragma once

#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace juce::detail
{
class HostDrivenEventLoop;
}

namespace corvane::clap
{

/** The plug-in's window inside a host's X11 window. The editor lives on the
    host's main thread, which becomes JUCE's message thread; JUCE's messages
    and the window's X events are dispatched from a host timer. */
class ClapWindow
{
public:
    /** Opens the editor; created() says whether it could (the host must offer timers). */
    ClapWindow(juce::AudioProcessor& processor, const clap_host_t& host);
    ~ClapWindow();

    bool created() const noexcept { return editor != nullptr; }

    /** Embeds the window in the host's X11 window. */
    bool setParent(unsigned long x11Window);
    void getSize(uint32_t& width, uint32_t& height) const;
    /** The nearest size the window takes (its limits), in pixels. */
    void adjustSize(uint32_t& width, uint32_t& height) const;
    bool setSize(uint32_t width, uint32_t height);
    bool setVisible(bool shouldBeVisible);
    /** The host's timer: JUCE's pending messages and X events, dispatched. */
    void onTimer(clap_id id);

private:
    const clap_host_t& host;
    const clap_host_timer_support_t* timers = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    std::unique_ptr<juce::detail::HostDrivenEventLoop> eventLoop;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace corvane::clap
