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
    thread of JUCE's own runs beside it. While the window is open the host's
    timer drives the dispatching (the window needs it); otherwise nothing
    runs on the host's main thread unless there may be work: main-thread
    callbacks the audio thread requests while it plays, and one after each
    main-thread call that may leave messages behind. An idle instance with
    its window closed costs the host nothing.
    Made and destroyed on the host's main thread, while JUCE is initialised. */
class MessageLoop
{
public:
    explicit MessageLoop(const clap_host_t& host);
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    /** True where the host offers timers (the window needs them). */
    bool offersTimers() const noexcept { return timers != nullptr; }

    /** Main thread: the timer for an open window; false when the host refuses it. */
    bool startTimer();
    /** Main thread: the window closed; no timer from here on. */
    void stopTimer();

    /** The host's timer (main thread). */
    void onTimer(clap_id id);
    /** The host's main-thread callback asked for by played() or dispatchSoon(). */
    void onMainThread();
    /** Main thread: asks for one main-thread callback to dispatch what a call
        may have posted (at most one outstanding). */
    void dispatchSoon() noexcept;
    /** Audio thread, each block: asks the host for a main-thread callback
        about ten times a second while no timer runs. */
    void played(uint32_t frames, double sampleRate) noexcept;

private:
    void dispatch();

    const clap_host_t& host;
    const clap_host_timer_support_t* timers = nullptr;
    clap_id timer = CLAP_INVALID_ID;   // main thread
    std::atomic<bool> timing{ false }; // a timer runs: the audio thread asks for no callbacks
    double framesSinceRequest = 0.0;   // audio thread
    std::atomic<bool> requested{ false };
};

} // namespace corvane::clap
