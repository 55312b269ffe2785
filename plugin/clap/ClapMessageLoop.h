#pragma once

#include <clap/ext/timer-support.h>
#include <clap/host.h>

#include <atomic>
#include <cstdint>

namespace corvane::clap
{

/** JUCE's messages (its timers, asynchronous updates, the window's X events)
    for one plug-in, dispatched on the host's main thread, the thread CLAP
    calls the plug-in from: JUCE's message thread is the host's, and no
    thread of JUCE's own runs beside it. The host asks for the dispatching
    from a timer where it offers timers (the window needs them), otherwise
    through main-thread callbacks the audio thread requests while it plays.
    Made and destroyed on the host's main thread, while JUCE is initialised. */
class MessageLoop
{
public:
    explicit MessageLoop(const clap_host_t& host);
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    /** True where the host's timer drives the loop (the window needs it). */
    bool hasTimer() const noexcept { return timer != CLAP_INVALID_ID; }

    /** The host's timer (main thread). */
    void onTimer(clap_id id);
    /** The host's main-thread callback that played() asked for. */
    void onMainThread();
    /** Audio thread, each block: asks the host for a main-thread callback
        about ten times a second where there is no timer. */
    void played(uint32_t frames, double sampleRate) noexcept;

private:
    void dispatch();

    const clap_host_t& host;
    const clap_host_timer_support_t* timers = nullptr;
    clap_id timer = CLAP_INVALID_ID;
    double framesSinceRequest = 0.0; // audio thread
    std::atomic<bool> requested{ false };
};

} // namespace corvane::clap
