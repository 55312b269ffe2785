// Checking a host state file before a plug-in sees it.

#include "PluginHost.h"

#include "model/SavedState.h"

namespace corvane::host
{

bool checkHostState(const juce::MemoryBlock& state, juce::String& error)
{
    // A host state holds our ~6 kB state in base64 twice: 16 MB is far beyond it.
    constexpr size_t maxBytes = size_t{ 16 } << 20;
    if (state.getSize() > maxBytes + 8)
    {
        error = "state file is larger than 16 MB";
        return false;
    }
    XmlTextFault fault = XmlTextFault::none;
    const auto xml = parseBoundedXmlBlock(state.getData(), static_cast<int>(state.getSize()), maxBytes, maxStateNesting, &fault);
    if (fault != XmlTextFault::none)
    {
        error = juce::String("refused state file: ") + describe(fault);
        return false;
    }
    if (xml == nullptr)
    {
        error = "not a plug-in state file (binary-wrapped XML, at most " + juce::String(maxStateNesting) + " levels deep)";
        return false;
    }
    if (xml->getTagName() != "VST3PluginState")
    {
        error = "not a VST3 host state: root element <" + xml->getTagName() + ">";
        return false;
    }
    for (const auto* child : xml->getChildIterator())
    {
        // "size.base64": JUCE sizes the block from the prefix and writes the
        // decoded bits without checking them against it.
        const auto text = child->getAllSubText().trim();
        const auto sizeText = text.upToFirstOccurrenceOf(".", false, false);
        const auto data = text.fromFirstOccurrenceOf(".", false, false);
        const bool digits = sizeText.isNotEmpty() && sizeText.length() <= 10 && sizeText.containsOnly("0123456789");
        const auto claimed = digits ? sizeText.getLargeIntValue() : -1;
        int64_t characters = 0;
        for (auto c : data)
            characters += (c >= '+' && c <= 'z') ? 1 : 0;
        if (!text.contains(".") || claimed < 0 || (claimed * 8 + 5) / 6 != characters)
        {
            error = "damaged state file: the <" + child->getTagName() + "> data does not match its size prefix '" +
                    sizeText.substring(0, 16) + "'";
            return false;
        }
    }
    return true;
}

} // namespace corvane::host
