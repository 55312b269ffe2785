#include "SavedState.h"

#include "Parameters.h"

#include <cmath>
#include <cstring>

namespace corvane
{

namespace
{
/** The magic number that AudioProcessor::copyXmlToBinary writes first. */
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
} // namespace

bool xmlNestsDeeperThan(const char* text, size_t length, int maxDepth) noexcept
{
    const char* p = text;
    const char* const end = text + length;
    const auto startsWith = [end](const char* at, const char* prefix)
    {
        const size_t n = std::strlen(prefix);
        return static_cast<size_t>(end - at) >= n && std::memcmp(at, prefix, n) == 0;
    };
    // Just past the next occurrence of marker, or the end of the text.
    const auto skipPast = [end](const char* at, const char* marker)
    {
        const size_t n = std::strlen(marker);
        for (; static_cast<size_t>(end - at) >= n; ++at)
            if (std::memcmp(at, marker, n) == 0)
                return at + n;
        return end;
    };

    int depth = 0;
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith(p, "<!--"))
            p = skipPast(p + 4, "-->");
        else if (startsWith(p, "<![CDATA["))
            p = skipPast(p + 9, "]]>");
        else if (startsWith(p, "<?"))
            p = skipPast(p + 2, "?>");
        else if (startsWith(p, "<!"))
        {
            // A declaration, possibly with an internal subset of its own brackets.
            int open = 1;
            for (p += 2; p < end && open > 0; ++p)
                open += *p == '<' ? 1 : (*p == '>' ? -1 : 0);
        }
        else if (startsWith(p, "</"))
        {
            depth = depth > 0 ? depth - 1 : 0;
            p = skipPast(p + 2, ">");
        }
        else
        {
            // An opening tag: its end is the first '>' outside a quoted value.
            const char* q = p + 1;
            char quote = 0;
            for (; q < end; ++q)
            {
                if (quote != 0)
                    quote = *q == quote ? 0 : quote;
                else if (*q == '"' || *q == '\'')
                    quote = *q;
                else if (*q == '>')
                    break;
            }
            // An empty element (<a/>) is a level of its own that closes at once.
            if (depth + 1 > maxDepth)
                return true;
            if (!(q < end && q[-1] == '/'))
                ++depth;
            p = q < end ? q + 1 : end;
        }
    }
    return false;
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlBlock(const void* data, int sizeInBytes, size_t maxBytes, int maxDepth)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != binaryXmlMagic)
        return {};
    const auto storedLength = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (storedLength <= 0)
        return {};
    const auto length = static_cast<size_t>(std::min(sizeInBytes - 8, storedLength));
    const char* const text = static_cast<const char*>(data) + 8;
    if (length > maxBytes || xmlNestsDeeperThan(text, length, maxDepth))
        return {};
    return juce::parseXML(juce::String::fromUTF8(text, static_cast<int>(length)));
}

juce::ValueTree restoredParameterState(const juce::XmlElement& root, juce::AudioProcessorValueTreeState& state)
{
    // The text of each parameter's entry, as the state tree would read it: a
    // child of any tag, the last child naming the parameter, and in it the last
    // of the id and value attributes (duplicates overwrite one another).
    std::array<juce::String, numParameters> entries;
    std::array<bool, numParameters> found{};
    for (const auto* child : root.getChildIterator())
    {
        juce::String id, value;
        bool hasValue = false;
        for (int i = 0; i < child->getNumAttributes(); ++i)
        {
            const auto name = child->getAttributeName(i);
            if (name == "id")
                id = child->getAttributeValue(i);
            else if (name == "value")
            {
                value = child->getAttributeValue(i);
                hasValue = true;
            }
        }
        const int index = parameterIndexOf(id);
        if (index < 0)
            continue;
        entries[static_cast<size_t>(index)] = value;
        found[static_cast<size_t>(index)] = hasValue;
    }

    juce::ValueTree tree(state.state.getType());
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* id = parameterIdAt(i);
        auto* parameter = state.getParameter(id);
        float value = state.getRawParameterValue(id)->load();
        if (found[static_cast<size_t>(i)])
        {
            const double entry = entries[static_cast<size_t>(i)].getDoubleValue();
            if (std::isfinite(entry))
            {
                // Beyond the float range is beyond every parameter's range: held to the nearest end.
                const auto inRange = static_cast<float>(juce::jlimit(-1.0e30, 1.0e30, entry));
                value = parameter->convertFrom0to1(parameter->convertTo0to1(inRange));
            }
        }
        juce::ValueTree child("PARAM");
        child.setProperty("id", id, nullptr);
        child.setProperty("value", value, nullptr);
        tree.appendChild(child, nullptr);
    }
    return tree;
}

} // namespace corvane
