#include "ClapMessageLoop.h"

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's Linux event loop, one pass (juce_events); false when nothing was pending.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace corvane::clap
{

MessageLoop::MessageLoop(const clap_host_t& clapHost) : host(clapHost)
{
    // JUCE's message thread is the one this plug-in is made on, the host's
    // main thread. No thread of JUCE's own dispatches beside it (and none is
    // ever started: when its last holder lets it go, JUCE stops posting
    // messages for good).
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    timers = static_cast<const clap_host_timer_support_t*>(host.get_extension(&host, CLAP_EXT_TIMER_SUPPORT));
    if (timers != nullptr && (timers->register_timer == nullptr || timers->unregister_timer == nullptr))
        timers = nullptr;
}

MessageLoop::~MessageLoop() { stopTimer(); }

bool MessageLoop::startTimer()
{
    if (timer != CLAP_INVALID_ID)
        return true;
    if (timers == nullptr || !timers->register_timer(&host, 16, &timer))
    {
        timer = CLAP_INVALID_ID;
        return false;
    }
    timing.store(true, std::memory_order_relaxed);
    return true;
}

void MessageLoop::stopTimer()
{
    if (timer == CLAP_INVALID_ID)
        return;
    timers->unregister_timer(&host, timer);
    timer = CLAP_INVALID_ID;
    timing.store(false, std::memory_order_relaxed);
    dispatchSoon(); // what the window's closing posted
}

void MessageLoop::onTimer(clap_id id)
{
    if (id == timer && timer != CLAP_INVALID_ID)
        dispatch();
}

void MessageLoop::onMainThread()
{
    requested.store(false, std::memory_order_relaxed);
    dispatch();
}

void MessageLoop::dispatchSoon() noexcept
{
    if (!requested.exchange(true, std::memory_order_relaxed))
        host.request_callback(&host);
}

void MessageLoop::played(uint32_t frames, double sampleRate) noexcept
{
    if (timing.load(std::memory_order_relaxed))
        return;
    framesSinceRequest += frames;
    if (framesSinceRequest < sampleRate * 0.1)
        return;
    framesSinceRequest = 0.0;
    dispatchSoon();
}

void MessageLoop::dispatch()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    while (juce::detail::dispatchNextMessageOnSystemQueue(true))
    {
    }
}

} // namespace corvane::clap
