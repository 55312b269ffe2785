#include "SavedState.h"

#include "Parameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

namespace corvane
{

namespace
{
/** The magic number that AudioProcessor::copyXmlToBinary writes first. */
constexpr juce::uint32 binaryXmlMagic = 0x21324356;
} // namespace

const char* describe(XmlTextFault fault) noexcept
{
    switch (fault)
    {
        case XmlTextFault::none: return "no fault";
        case XmlTextFault::tooLarge: return "the XML text is too large";
        case XmlTextFault::notUtf8: return "the XML text is not valid UTF-8";
        case XmlTextFault::tooDeep: return "the XML elements nest too deeply";
        case XmlTextFault::declaration: return "the XML has a DOCTYPE or another declaration";
        case XmlTextFault::processingInstruction: return "the XML has a processing instruction";
        case XmlTextFault::entityReference: return "the XML refers to an entity";
    }
    return "unknown fault";
}

namespace
{
/** Walks XML text for markup our states never carry, counting how deep the
    elements nest. */
class XmlScanner
{
public:
    XmlScanner(const char* text, size_t length) noexcept : p(text), end(text + length) {}

    XmlTextFault scan(int maxDepth) noexcept
    {
        skipDeclaration();
        int depth = 0;
        while (p < end)
        {
            if (*p == '&')
            {
                if (!isPlainReference(p))
                    return XmlTextFault::entityReference;
                ++p;
            }
            else if (*p != '<')
                ++p;
            else if (startsWith(p, "<!--"))
                p = skipPast(p + 4, "-->");
            else if (startsWith(p, "<![CDATA["))
                p = skipPast(p + 9, "]]>");
            else if (startsWith(p, "<?"))
                return XmlTextFault::processingInstruction;
            else if (startsWith(p, "<!"))
                return XmlTextFault::declaration;
            else if (startsWith(p, "</"))
            {
                depth = depth > 0 ? depth - 1 : 0;
                p = skipPast(p + 2, ">");
            }
            else if (const auto fault = openingTag(depth, maxDepth); fault != XmlTextFault::none)
                return fault;
        }
        return XmlTextFault::none;
    }

private:
    bool startsWith(const char* at, const char* prefix) const noexcept
    {
        const size_t n = std::strlen(prefix);
        return static_cast<size_t>(end - at) >= n && std::memcmp(at, prefix, n) == 0;
    }

    /** Just past the next occurrence of marker, or the end of the text. */
    const char* skipPast(const char* at, const char* marker) const noexcept
    {
        const size_t n = std::strlen(marker);
        for (; static_cast<size_t>(end - at) >= n; ++at)
            if (std::memcmp(at, marker, n) == 0)
                return at + n;
        return end;
    }

    /** An entity reference at '&' is one of the five predefined entities (JUCE
        reads them in any case) or a character number; anything else would be
        looked up in a DTD. */
    bool isPlainReference(const char* at) const
    {
        const char* q = at + 1;
        const char* semicolon = q;
        while (semicolon < end && semicolon - q <= 12 && *semicolon != ';')
            ++semicolon;
        if (semicolon >= end || *semicolon != ';' || semicolon == q)
            return false;
        const std::string name(q, semicolon);
        if (name[0] == '#')
        {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const auto digits = name.substr(hex ? 2 : 1);
            return !digits.empty() &&
                   digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") == std::string::npos;
        }
        for (const char* predefined : { "amp", "lt", "gt", "quot", "apos" })
            if (juce::String(name).equalsIgnoreCase(predefined))
                return true;
        return false;
    }

    /** The XML declaration may open the text (after white space or a byte order mark). */
    void skipDeclaration() noexcept
    {
        if (startsWith(p, "\xEF\xBB\xBF"))
            p += 3;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (startsWith(p, "<?xml"))
            p = skipPast(p + 5, "?>");
    }

    /** An opening tag at p: its end is the first '>' outside a quoted value; an
        empty element (<a/>) is a level of its own that closes at once. */
    XmlTextFault openingTag(int& depth, int maxDepth)
    {
        const char* q = p + 1;
        char quote = 0;
        for (; q < end; ++q)
        {
            if (*q == '&' && !isPlainReference(q))
                return XmlTextFault::entityReference;
            if (quote != 0)
                quote = *q == quote ? 0 : quote;
            else if (*q == '"' || *q == '\'')
                quote = *q;
            else if (*q == '>')
                break;
        }
        if (depth + 1 > maxDepth)
            return XmlTextFault::tooDeep;
        if (!(q < end && q[-1] == '/'))
            ++depth;
        p = q < end ? q + 1 : end;
        return XmlTextFault::none;
    }

    const char* p;
    const char* const end;
};
} // namespace

XmlTextFault findXmlTextFault(const char* text, size_t length, size_t maxBytes, int maxDepth) noexcept
{
    if (length > maxBytes)
        return XmlTextFault::tooLarge;
    if (!juce::CharPointer_UTF8::isValidString(text, static_cast<int>(length)))
        return XmlTextFault::notUtf8;
    return XmlScanner(text, length).scan(maxDepth);
}

std::unique_ptr<juce::XmlElement> parseBoundedXmlBlock(const void* data, int sizeInBytes, size_t maxBytes, int maxDepth,
                                                       XmlTextFault* fault)
{
    if (fault != nullptr)
        *fault = XmlTextFault::none;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != binaryXmlMagic)
        return {};
    const auto storedLength = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (storedLength <= 0)
        return {};
    const auto length = static_cast<size_t>(std::min(sizeInBytes - 8, storedLength));
    const char* const text = static_cast<const char*>(data) + 8;
    if (const auto found = findXmlTextFault(text, length, maxBytes, maxDepth); found != XmlTextFault::none)
    {
        if (fault != nullptr)
            *fault = found;
        return {};
    }
    return juce::parseXML(juce::String::fromUTF8(text, static_cast<int>(length)));
}

namespace
{
/** Parameter indices in the order of JUCE's state tree: by ID, compared as its
    adapter table compares them (code point by code point). */
std::array<int, numParameters> savedOrder()
{
    std::array<int, numParameters> order{};
    for (int i = 0; i < numParameters; ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(), [](int a, int b) { return std::strcmp(parameterIdAt(a), parameterIdAt(b)) < 0; });
    return order;
}

juce::ValueTree stateTreeOf(const juce::AudioProcessorValueTreeState& state, const std::array<float, numParameters>& values)
{
    static const auto order = savedOrder();
    juce::ValueTree tree(state.state.getType());
    for (const int i : order)
    {
        juce::ValueTree child("PARAM");
        child.setProperty("id", parameterIdAt(i), nullptr);
        child.setProperty("value", values[static_cast<size_t>(i)], nullptr);
        tree.appendChild(child, nullptr);
    }
    return tree;
}
} // namespace

juce::ValueTree parameterStateTree(juce::AudioProcessorValueTreeState& state)
{
    std::array<float, numParameters> values{};
    for (int i = 0; i < numParameters; ++i)
        values[static_cast<size_t>(i)] = state.getRawParameterValue(parameterIdAt(i))->load();
    return stateTreeOf(state, values);
}

std::optional<float> positionHolding(const juce::RangedAudioParameter& parameter, float value) noexcept
{
    // What the state tree holds for a position: the parameter's value there,
    // read back through its position once more.
    const auto held = [&parameter](float position)
    { return parameter.convertFrom0to1(parameter.convertTo0to1(parameter.convertFrom0to1(position))); };
    const float start = parameter.convertTo0to1(value);
    float below = start, above = start;
    for (int step = 0; step < 64; ++step)
    {
        if (std::equal_to<float>()(held(below), value))
            return below;
        if (std::equal_to<float>()(held(above), value))
            return above;
        below = std::nextafter(below, 0.0f);
        above = std::nextafter(above, 1.0f);
    }
    return std::nullopt;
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

    std::array<float, numParameters> values{};
    for (int i = 0; i < numParameters; ++i)
    {
        const auto* id = parameterIdAt(i);
        auto* parameter = state.getParameter(id);
        auto& value = values[static_cast<size_t>(i)];
        value = parameter->convertFrom0to1(parameter->getDefaultValue());
        if (found[static_cast<size_t>(i)])
        {
            const double entry = entries[static_cast<size_t>(i)].getDoubleValue();
            if (std::isfinite(entry))
            {
                // Beyond the float range is beyond every parameter's range: held to the nearest end.
                const auto inRange = static_cast<float>(juce::jlimit(-1.0e30, 1.0e30, entry));
                value = positionHolding(*parameter, inRange).has_value()
                            ? inRange
                            : parameter->convertFrom0to1(parameter->convertTo0to1(inRange));
            }
            else
                value = state.getRawParameterValue(id)->load();
        }
    }
    return stateTreeOf(state, values);
}

} // namespace corvane
