// JUCE's host-driven event loop needs its X11 window system's declarations.
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "ClapWindow.h"

#include <juce_audio_plugin_client/detail/juce_LinuxMessageThread.h>

#include <algorithm>

namespace corvane::clap
{

ClapWindow::ClapWindow(juce::AudioProcessor& processor, const clap_host_t& clapHost) : host(clapHost)
{
    timers = static_cast<const clap_host_timer_support_t*>(host.get_extension(&host, CLAP_EXT_TIMER_SUPPORT));
    if (timers == nullptr || timers->register_timer == nullptr || !timers->register_timer(&host, 16, &timer))
        return;
    eventLoop = std::make_unique<juce::detail::HostDrivenEventLoop>();
    editor.reset(processor.createEditorIfNeeded());
}

ClapWindow::~ClapWindow()
{
    if (editor != nullptr)
    {
        editor->processor.editorBeingDeleted(editor.get());
        editor.reset();
    }
    eventLoop.reset();
    if (timer != CLAP_INVALID_ID)
        timers->unregister_timer(&host, timer);
}

bool ClapWindow::setParent(unsigned long x11Window)
{
    if (editor == nullptr || x11Window == 0)
        return false;
    editor->setOpaque(true);
    editor->addToDesktop(0, reinterpret_cast<void*>(static_cast<uintptr_t>(x11Window)));
    editor->setVisible(true);
    return true;
}

void ClapWindow::getSize(uint32_t& width, uint32_t& height) const
{
    width = static_cast<uint32_t>(std::max(0, editor->getWidth()));
    height = static_cast<uint32_t>(std::max(0, editor->getHeight()));
}

void ClapWindow::adjustSize(uint32_t& width, uint32_t& height) const
{
    juce::Rectangle<int> bounds(0, 0, static_cast<int>(std::min<uint32_t>(width, 1u << 16)),
                                static_cast<int>(std::min<uint32_t>(height, 1u << 16)));
    if (auto* limits = editor->getConstrainer())
    {
        bounds.setWidth(std::clamp(bounds.getWidth(), limits->getMinimumWidth(), limits->getMaximumWidth()));
        bounds.setHeight(std::clamp(bounds.getHeight(), limits->getMinimumHeight(), limits->getMaximumHeight()));
    }
    width = static_cast<uint32_t>(bounds.getWidth());
    height = static_cast<uint32_t>(bounds.getHeight());
}

bool ClapWindow::setSize(uint32_t width, uint32_t height)
{
    adjustSize(width, height);
    editor->setSize(static_cast<int>(width), static_cast<int>(height));
    return true;
}

bool ClapWindow::setVisible(bool shouldBeVisible)
{
    editor->setVisible(shouldBeVisible);
    return true;
}

void ClapWindow::onTimer(clap_id id)
{
    if (id == timer && eventLoop != nullptr)
        eventLoop->processPendingEvents();
}

} // namespace corvane::clap
