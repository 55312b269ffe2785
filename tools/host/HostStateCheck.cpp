// Checking a host state file before a plug-in sees it.

#include "PluginHost.h"

#include "model/SavedState.h"

#include <cstring>

namespace corvane::host
{

namespace
{
// A host state holds our ~6 kB state in base64 twice: 16 MB is far beyond it.
constexpr size_t maxBytes = size_t{ 16 } << 20;

/** The state file's XML once checked, or nullptr with the reason. */
std::unique_ptr<juce::XmlElement> checkedStateXml(const juce::MemoryBlock& state, juce::String& error)
{
    if (state.getSize() > maxBytes + 8)
    {
        error = "state file is larger than 16 MB";
        return nullptr;
    }
    XmlTextFault fault = XmlTextFault::none;
    auto xml = parseBoundedXmlBlock(state.getData(), static_cast<int>(state.getSize()), maxBytes, maxStateNesting, &fault);
    if (fault != XmlTextFault::none)
    {
        error = juce::String("refused state file: ") + describe(fault);
        return nullptr;
    }
    if (xml == nullptr)
    {
        error = "not a plug-in state file (binary-wrapped XML, at most " + juce::String(maxStateNesting) + " levels deep)";
        return nullptr;
    }
    if (xml->getTagName() == stateRootTag)
        return xml; // the plug-in's own state, which the plug-in checks as it reads it
    if (xml->getTagName() != "VST3PluginState")
    {
        error = "not a state of this plug-in: root element <" + xml->getTagName() + ">";
        return nullptr;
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
            return nullptr;
        }
    }
    return xml;
}

} // namespace

bool checkHostState(const juce::MemoryBlock& state, juce::String& error) { return checkedStateXml(state, error) != nullptr; }

namespace
{
/** The plug-in's own state in a VST3 component state: JUCE's VST3 wrapper
    appends its private data (a zero, the data, the data's size, a marker),
    which is taken off; a component state without the marker is all state. */
juce::MemoryBlock withoutWrapperData(const juce::MemoryBlock& component)
{
    static constexpr char marker[] = "JUCEPrivateData";
    constexpr size_t markerLength = sizeof marker - 1, sizeLength = sizeof(int64_t);
    const auto* bytes = static_cast<const char*>(component.getData());
    const size_t size = component.getSize();
    if (size < markerLength + 2 * sizeLength || std::memcmp(bytes + size - markerLength, marker, markerLength) != 0)
        return component;
    const auto privateSize = static_cast<uint64_t>(juce::ByteOrder::littleEndianInt64(bytes + size - markerLength - sizeLength));
    if (privateSize > size - markerLength - 2 * sizeLength)
        return component; // a damaged trailer: the plug-in's own checks deal with it
    return juce::MemoryBlock(bytes, static_cast<size_t>(size - markerLength - 2 * sizeLength - privateSize));
}
} // namespace

bool pluginStateOf(const juce::MemoryBlock& file, juce::MemoryBlock& state, juce::String& error)
{
    const auto xml = checkedStateXml(file, error);
    if (xml == nullptr)
        return false;
    if (xml->getTagName() == stateRootTag)
    {
        state = file;
        return true;
    }
    const auto* component = xml->getChildByName("IComponent");
    juce::MemoryBlock decoded;
    if (component == nullptr || !decoded.fromBase64Encoding(component->getAllSubText().trim()))
    {
        error = "the VST3 host state holds no component state";
        return false;
    }
    state = withoutWrapperData(decoded);
    return true;
}

juce::MemoryBlock stateFileFor(juce::AudioPluginInstance& instance, const juce::MemoryBlock& pluginState)
{
    if (instance.getPluginDescription().pluginFormatName != "VST3")
        return pluginState;
    juce::XmlElement root("VST3PluginState");
    root.createNewChildElement("IComponent")->addTextElement(pluginState.toBase64Encoding());
    juce::MemoryBlock file;
    juce::AudioProcessor::copyXmlToBinary(root, file);
    return file;
}

} // namespace corvane::host
