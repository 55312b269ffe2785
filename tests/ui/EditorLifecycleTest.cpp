/*
 * Repeatedly opens and closes editors against one processor and measures the heap before and
 * after. Processor parameters are then driven and audio is run, to show nothing still reaches a
 * deleted editor.
 */
#include "support/MessageLoop.h"
#include "support/ProcessorHarness.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

#include <malloc.h>

using namespace corvane;
using namespace corvane::test;

namespace
{
size_t heapInUse()
{
    // glibc's mallinfo2: uordblks is arena bytes in use and hblkhd is bytes in mmapped blocks, so
    // their sum counts live heap.
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void openAndClose(CorvaneAudioProcessor& p)
{
    // createEditorIfNeeded records the editor as the processor's active one, whereas createEditor
    // only builds another.
    std::unique_ptr<juce::AudioProcessorEditor> first(p.createEditorIfNeeded());
    ASSERT_NE(first, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> second(p.createEditor()); // two windows at once
    first->setSize(1100, 900);
    pumpMessages(5);
    second.reset();
    // Must come before reset: it clears the processor's record of the active editor while the
    // editor still exists.
    p.editorBeingDeleted(first.get());
    first.reset();
}
} // namespace

TEST(EditorLifecycle, OpeningAndClosingLeaksNothingAndLeavesNoListener)
{
    Harness h;
    auto& p = *h.processor;
    for (int i = 0; i < 5; ++i)
        openAndClose(p); // warm up caches (fonts, typefaces)
    const size_t before = heapInUse();
    for (int i = 0; i < 40; ++i)
        openAndClose(p);
    const size_t after = heapInUse();
    // Allows 256 KiB of drift over 40 open-and-close cycles.
    EXPECT_LT(after, before + 256 * 1024) << "heap grew by " << (after - before) << " bytes over 40 editors";

    // Parameter changes and blocks after the editors are gone reach no dead listener.
    for (int i = 0; i < numParameters; ++i)
        p.getParameterState().getParameter(parameterIdAt(i))->setValueNotifyingHost(0.3f);
    pumpMessages(20);
    h.run(512);
    EXPECT_EQ(p.getActiveEditor(), nullptr);
}
