#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's own step of its message loop (juce_events); the public loop that runs
// for a given time is only there in builds that allow modal loops.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace corvane::test
{

/** Delivers every message already posted to the message thread (and those
    they post in turn), then returns: for an asynchronous notification, which
    is delivered by then. Timers, which post when they are due, are not waited for. */
inline void deliverPendingMessages()
{
    for (int i = 0; i < 100000 && juce::detail::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

/** Delivers the message thread's pending messages for about `milliseconds`. */
inline void pumpMessages(int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(milliseconds);
    while (juce::Time::getMillisecondCounter() < end)
        if (!juce::detail::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

} // namespace corvane::test
