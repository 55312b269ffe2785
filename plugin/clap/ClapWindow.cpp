/*
 * Puts the processor's editor inside a host-owned X11 window and answers the host's size and
 * visibility calls. The editor is created with the window and handed back to the processor when
 * the window is destroyed. setParent embeds it, and setSize always goes through adjustSize, so the
 * editor only gets sizes its constrainer allows.
 */
#include "ClapWindow.h"

#include <algorithm>

namespace corvane::clap
{

ClapWindow::ClapWindow(juce::AudioProcessor& processor) : editor(processor.createEditorIfNeeded()) {}

// Tells the processor its editor is going away before the unique_ptr deletes it.
ClapWindow::~ClapWindow() { editor->processor.editorBeingDeleted(editor.get()); }

bool ClapWindow::setParent(unsigned long x11Window)
{
    if (x11Window == 0)
        return false;
    editor->setOpaque(true);
    // The X11 window id is widened to a pointer, which is the form JUCE takes for a native parent
    // handle.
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
    // Requests are capped at 65536 before the cast to int, so large uint32 values cannot turn
    // negative. For example, 100000 becomes 65536, and then becomes the constrainer's maximum if
    // one exists.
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

} // namespace corvane::clap
