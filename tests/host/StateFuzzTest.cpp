// Damaged states restored into fresh instances of the built module, as a host
// reopening a corrupted song does: nothing may crash, the sound stays finite,
// and the next save is a complete state again.

#include "host/PluginHost.h"
#include "plugin/Parameters.h"
#include "support/BinaryXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

using namespace corvane;
using namespace corvane::host;
using corvane::test::wrapXmlText;

namespace
{
constexpr size_t privateDataMarkerLength = 15; // "JUCEPrivateData", the VST3 wrapper's trailer

/** The module's own state blob inside a host state. */
juce::MemoryBlock componentState(const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize())))
        if (const auto* child = xml->getChildByName("IComponent"))
            component.fromBase64Encoding(child->getAllSubText());
    return component;
}

/** A host state that hands the given blob to the module as its component state. */
juce::MemoryBlock hostStateWith(const juce::MemoryBlock& component)
{
    juce::XmlElement root("VST3PluginState");
    root.createNewChildElement("IComponent")->addTextElement(component.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(root, block);
    return block;
}

/** Mutated copies of a real component state: every kind of damage a song
    file or a host can bring, from a fixed seed. */
std::vector<juce::MemoryBlock> mutatedStates(const juce::MemoryBlock& real, std::mt19937& random)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(real.getData(), static_cast<int>(real.getSize()));
    const auto text = xml->toString(juce::XmlElement::TextFormat().singleLine());
    const auto trailer = juce::MemoryBlock(static_cast<const char*>(real.getData()) + (real.getSize() - 40), 40);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
    const auto bytes = [](juce::MemoryBlock& b) { return static_cast<uint8_t*>(b.getData()); };
    const auto sizeFieldAt = real.getSize() - privateDataMarkerLength - 8;

    std::vector<juce::MemoryBlock> states;
    for (int n = 0; n < 40; ++n) // truncations
        states.emplace_back(real.getData(), pick(real.getSize()));
    for (int n = 0; n < 60; ++n) // bit flips anywhere
    {
        auto b = real;
        for (int k = 0, flips = 1 + static_cast<int>(pick(8)); k < flips; ++k)
            bytes(b)[pick(b.getSize())] ^= static_cast<uint8_t>(1u << pick(8));
        states.push_back(b);
    }
    for (uint64_t size : { uint64_t{ 0x7fffffff }, ~uint64_t{ 0 }, uint64_t{ real.getSize() }, uint64_t{ 1 } << 40 })
    {
        auto b = real; // the trailer's private-data size
        std::memcpy(bytes(b) + sizeFieldAt, &size, 8);
        states.push_back(b);
    }
    for (int n = 0; n < 30; ++n) // one bit of the private-data size
    {
        auto b = real;
        bytes(b)[sizeFieldAt + pick(8)] ^= static_cast<uint8_t>(1u << pick(8));
        states.push_back(b);
    }
    for (int n = 0; n < 30; ++n) // random bytes, some behind the binary-XML header
    {
        juce::MemoryBlock b(1 + pick(2000));
        for (size_t i = 0; i < b.getSize(); ++i)
            bytes(b)[i] = static_cast<uint8_t>(random());
        if (n % 2 == 0 && b.getSize() > 8)
            std::memcpy(b.getData(), real.getData(), 8);
        states.push_back(b);
    }

    // Damage to the XML text, each state wrapped again (half with the trailer).
    const char* const nonFinite[] = { "nan", "inf", "-inf", "1e999", "-1e999", "NaN", "" };
    const char* const tags[] = { "X", "FOO", "param", "PARAMETERS", "PARAM" };
    const char* const ids[] = { "cutoff", "outputGain", "resonance", "unison", "step3", "nothing" };
    for (int n = 0; n < 150; ++n)
    {
        juce::String t = text;
        const auto kind = n % 6;
        const juce::String id = ids[pick(std::size(ids))];
        const juce::String bad = nonFinite[pick(std::size(nonFinite))];
        if (kind == 0) // a foreign tag naming a parameter, with a non-finite value
            t = t.replace("</PARAMETERS>", "<" + juce::String(tags[pick(std::size(tags))]) + " id=\"" + id + "\" value=\"" + bad +
                                               "\"/></PARAMETERS>");
        else if (kind == 1) // a duplicated value attribute
            t = t.replace("id=\"" + id + "\" value=\"", "id=\"" + id + "\" value=\"" + bad + "\" value=\"");
        else if (kind == 2) // deep nesting
        {
            const int levels = 1 << (3 + pick(13));
            t = t.replace("<PARAMETERS>", "<PARAMETERS>" + juce::String::repeatedString("<A>", levels));
            t = t.replace("</PARAMETERS>", juce::String::repeatedString("</A>", levels) + "</PARAMETERS>");
        }
        else if (kind == 3) // a foreign root
            t = t.replace("PARAMETERS", n % 4 == 0 ? "parameters" : "Parameters");
        else if (kind == 4) // values replaced by non-finite text
            t = t.replace("value=\"", "value=\"" + bad);
        else // a cut through the text
            t = t.substring(0, static_cast<int>(pick(static_cast<size_t>(t.length()))));
        auto b = wrapXmlText(t);
        if (n % 2 == 0)
            b.append(trailer.getData(), trailer.getSize());
        states.push_back(b);
    }
    return states;
}

/** Finite, bounded output for a short phrase. */
void expectFiniteRender(juce::AudioPluginInstance& instance, size_t index)
{
    RenderSettings settings;
    settings.numSamples = 2048;
    const auto audio = render(
        instance, { { 0, juce::MidiMessage::noteOn(1, 60, 1.0f) }, { 1000, juce::MidiMessage::noteOff(1, 60) } }, settings);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_TRUE(std::isfinite(audio.getSample(c, i)) && std::abs(audio.getSample(c, i)) <= 1.99f) << "state " << index;
}

/** One PARAMETERS root with one valued PARAM entry per parameter. */
void expectCompleteState(juce::AudioPluginInstance& instance, size_t index)
{
    juce::MemoryBlock saved;
    instance.getStateInformation(saved);
    const auto component = componentState(saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(component.getData(), static_cast<int>(component.getSize()));
    ASSERT_NE(xml, nullptr) << "state " << index;
    ASSERT_EQ(xml->getTagName(), "PARAMETERS") << "state " << index;
    ASSERT_EQ(xml->getNumChildElements(), numParameters) << "state " << index;
    std::set<int> seen;
    for (const auto* child : xml->getChildIterator())
    {
        const int i = parameterIndexOf(child->getStringAttribute("id"));
        ASSERT_EQ(child->getTagName(), "PARAM") << "state " << index;
        ASSERT_TRUE(i >= 0 && seen.insert(i).second) << "state " << index;
        ASSERT_TRUE(child->hasAttribute("value")) << "state " << index;
        ASSERT_TRUE(std::isfinite(child->getDoubleAttribute("value"))) << "state " << index;
    }
}
} // namespace

TEST(StateFuzz, DamagedStatesThroughTheModuleNeverCrashOrPoisonTheSong)
{
    juce::String error;
    auto keeper = loadPlugin(defaultPluginPath(), 48000.0, 512, error); // keeps the module loaded
    ASSERT_NE(keeper.instance, nullptr) << error;
    ASSERT_TRUE(setParameter(*keeper.instance, "cutoff", 750.0, error)) << error;
    ASSERT_TRUE(setParameter(*keeper.instance, "arpMode", 2.0, error)) << error;
    juce::MemoryBlock saved;
    keeper.instance->getStateInformation(saved);
    const auto real = componentState(saved);
    ASSERT_GT(real.getSize(), 100u);

    std::mt19937 random(20261216);
    const auto states = mutatedStates(real, random);
    juce::VST3PluginFormat format;
    for (size_t i = 0; i < states.size(); ++i)
    {
        auto instance = format.createInstanceFromDescription(keeper.description, 48000.0, 512, error);
        ASSERT_NE(instance, nullptr) << error;
        const auto host = hostStateWith(states[i]);
        instance->setStateInformation(host.getData(), static_cast<int>(host.getSize()));
        expectFiniteRender(*instance, i);
        expectCompleteState(*instance, i);
        if (testing::Test::HasFatalFailure())
            return;
    }
}

TEST(StateFuzz, AHugePrivateDataSizeIsIgnoredAndTheStateStillRestores)
{
    juce::String error;
    auto first = loadPlugin(defaultPluginPath(), 48000.0, 512, error);
    ASSERT_NE(first.instance, nullptr) << error;
    ASSERT_TRUE(setParameter(*first.instance, "cutoff", 750.0, error)) << error;
    RenderSettings settings; // the change reaches the processor with a block, as in a host
    settings.numSamples = 512;
    render(*first.instance, {}, settings);
    juce::MemoryBlock saved;
    first.instance->getStateInformation(saved);
    auto component = componentState(saved);
    const uint64_t huge = 0x7fffffff;
    std::memcpy(static_cast<char*>(component.getData()) + component.getSize() - privateDataMarkerLength - 8, &huge, 8);

    auto second = loadPlugin(defaultPluginPath(), 48000.0, 512, error);
    ASSERT_NE(second.instance, nullptr) << error;
    const auto host = hostStateWith(component);
    second.instance->setStateInformation(host.getData(), static_cast<int>(host.getSize()));
    for (const auto& entry : userParameters(*second.instance))
    {
        if (entry.id == "cutoff")
        {
            EXPECT_NEAR(makeRange(specOf(Param::cutoff)).convertFrom0to1(entry.parameter->getValue()), 750.0f, 0.5f);
        }
    }
}
