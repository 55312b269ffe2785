#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{

/** XML text in JUCE's binary state wrapping, as AudioProcessor::copyXmlToBinary
    writes it, but without parsing the text first (so it may be damaged). */
inline juce::MemoryBlock wrapXmlText(const juce::String& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    out.writeInt(0x21324356);
    out.writeInt(static_cast<int>(text.getNumBytesAsUTF8()) + 1);
    out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte(0);
    out.flush();
    return block;
}

} // namespace corvane::test
