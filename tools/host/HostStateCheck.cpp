// Checking a host state file before a plug-in sees it.

#include "PluginHost.h"

#include "CorvaneIdentity.h"
#include "model/SavedState.h"

#include <cstring>

namespace corvane::host
{

namespace
{
// A host state holds our ~6 kB state in base64 twice: 16 MB is far beyond it.
constexpr size_t maxBytes = size_t{ 16 } << 20;

/** True when a "size.base64" text (JUCE's MemoryBlock encoding) holds as
    many characters as its size prefix claims: JUCE sizes the block from the
    prefix and writes the decoded bits without checking them against it. */
bool sizeMatchesData(const juce::String& text)
{
    const auto sizeText = text.upToFirstOccurrenceOf(".", false, false);
    const auto data = text.fromFirstOccurrenceOf(".", false, false);
    const bool digits = sizeText.isNotEmpty() && sizeText.length() <= 10 && sizeText.containsOnly("0123456789");
    const auto claimed = digits ? sizeText.getLargeIntValue() : -1;
    int64_t characters = 0;
    for (auto c : data)
        characters += (c >= '+' && c <= 'z') ? 1 : 0;
    return text.contains(".") && claimed >= 0 && (claimed * 8 + 5) / 6 == characters;
}

// An LV2 host's state (JUCE's LV2 host saves a Turtle description of the
// instance): the plug-in's own state is the string under this key, in
// JUCE's "size.base64" encoding.
const juce::String lv2StateKey = juce::String(CORVANE_LV2_URI) + ":StateString";

/** True when a file is an LV2 host's state: a Turtle text (within the size
    any state may have) rather than binary-wrapped XML. */
bool isLv2HostState(const juce::MemoryBlock& file)
{
    if (file.getSize() > maxBytes + 8)
        return false;
    const auto head =
        juce::String::fromUTF8(static_cast<const char*>(file.getData()), static_cast<int>(std::min<size_t>(file.getSize(), 64)))
            .trimStart();
    return head.startsWith("<") || head.startsWith("@prefix") || head.startsWith("@base");
}

/** The plug-in's own state in an LV2 host's Turtle state, or an empty block with the reason. */
juce::MemoryBlock lv2PluginState(const juce::MemoryBlock& file, juce::String& error)
{
    const juce::String text = juce::String::fromUTF8(static_cast<const char*>(file.getData()), static_cast<int>(file.getSize()));
    const auto key = "<" + lv2StateKey + ">";
    const int at = text.indexOf(key);
    if (at < 0 || text.indexOf(at + key.length(), key) >= 0)
    {
        error = "an LV2 state file without exactly one <" + lv2StateKey + "> string";
        return {};
    }
    const auto rest = text.substring(at + key.length()).trimStart();
    const int close = rest.indexOfChar(1, '"');
    const auto literal = rest.substring(1, close);
    juce::MemoryBlock state;
    if (!rest.startsWithChar('"') || close < 0 || !sizeMatchesData(literal) || !state.fromBase64Encoding(literal) ||
        state.getSize() > maxBytes)
    {
        error = "damaged LV2 state file: the plug-in's state string does not match its size prefix";
        return {};
    }
    return state;
}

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
        if (!sizeMatchesData(child->getAllSubText().trim()))
        {
            error = "damaged state file: the <" + child->getTagName() + "> data does not match its size prefix '" +
                    child->getAllSubText().trim().upToFirstOccurrenceOf(".", false, false).substring(0, 16) + "'";
            return nullptr;
        }
    return xml;
}

} // namespace

bool checkHostState(const juce::MemoryBlock& state, juce::String& error)
{
    if (isLv2HostState(state))
    {
        juce::MemoryBlock own;
        return pluginStateOf(state, own, error);
    }
    return checkedStateXml(state, error) != nullptr;
}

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
    if (isLv2HostState(file))
    {
        auto own = lv2PluginState(file, error);
        if (own.isEmpty())
            return false;
        const auto xml = checkedStateXml(own, error);
        if (xml == nullptr)
            return false;
        if (xml->getTagName() != stateRootTag)
        {
            error = "the LV2 state file holds no state of this plug-in";
            return false;
        }
        state = std::move(own);
        return true;
    }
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
    const auto format = instance.getPluginDescription().pluginFormatName;
    if (format == "LV2")
    {
        // The description JUCE's LV2 host saves and restores, written out in
        // full (no prefixes) around the plug-in's own state.
        const juce::String uri(CORVANE_LV2_URI);
        const auto turtle = "<" + uri +
                            "/savedState>\n"
                            "\t<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/ext/presets#Preset> ;\n"
                            "\t<http://lv2plug.in/ns/lv2core#appliesTo> <" +
                            uri +
                            "> ;\n"
                            "\t<http://lv2plug.in/ns/ext/state#state> [\n"
                            "\t\t<" +
                            lv2StateKey + "> \"" + pluginState.toBase64Encoding() +
                            "\"\n"
                            "\t] .\n";
        return juce::MemoryBlock(turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
    }
    if (format != "VST3")
        return pluginState;
    juce::XmlElement root("VST3PluginState");
    root.createNewChildElement("IComponent")->addTextElement(pluginState.toBase64Encoding());
    juce::MemoryBlock file;
    juce::AudioProcessor::copyXmlToBinary(root, file);
    return file;
}

} // namespace corvane::host
