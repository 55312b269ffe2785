/*
 * Checks saving and restoring parameter state through getStateInformation and setStateInformation.
 * A state with a distinct non-default value for every parameter must round-trip through binary XML
 * with a PARAMETERS root and one PARAM child per parameter. A foreign root, unwrapped text or a
 * null pointer must change nothing. Non-finite entries must be ignored and out-of-range ones
 * brought into range. Random, truncated, oversized or deeply nested blocks must leave every
 * parameter and the rendered audio finite.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace corvane;
using namespace corvane::test;

namespace
{
juce::MemoryBlock saveState(CorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    return block;
}

// If the text doesn't parse, an empty block is returned, so the caller passes zero bytes to
// setStateInformation.
juce::MemoryBlock wrapXml(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    const auto xml = juce::parseXML(xmlText);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

// Raw values in parameter-index order, so two snapshots compare element by element.
std::vector<float> allValues(const CorvaneAudioProcessor& p)
{
    std::vector<float> values;
    for (int i = 0; i < numParameters; ++i)
        values.push_back(p.rawValue(i));
    return values;
}

// A value for every parameter that differs from its default and is legal.
float nonDefault(const ParamSpec& spec, int index)
{
    // For non-float kinds, a default above 0.5 becomes 0 and anything else becomes the maximum.
    if (spec.kind != ParamKind::Float)
        return spec.defaultValue > 0.5f ? 0.0f : spec.maxValue;
    // t runs from 0.1 to about 0.89, so the value stays inside the range. For index 3: (3*37)%91 =
    // 20, giving t = 0.1 + 0.8*20/91 ≈ 0.276.
    const float t = 0.1f + 0.8f * static_cast<float>((index * 37) % 91) / 91.0f;
    float value = spec.minValue + t * (spec.maxValue - spec.minValue);
    // Stepped parameters are rounded to a whole number.
    if (spec.interval > 0.0f)
        value = std::round(value);
    if (std::abs(value - spec.defaultValue) < 1e-3f)
        value = spec.interval > 0.0f ? value + 1.0f : value * 0.5f + spec.minValue * 0.5f + 0.01f;
    return value;
}
} // namespace

TEST(State, RoundTripsEveryParameter)
{
    CorvaneAudioProcessor source;
    for (int i = 0; i < numParameters; ++i)
        setParam(source, parameterIdAt(i), nonDefault(parameterSpecs[static_cast<size_t>(i)], i));
    const auto expected = allValues(source);
    const auto block = saveState(source);

    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PARAMETERS"));
    EXPECT_EQ(xml->getNumChildElements(), numParameters);
    const auto* first = xml->getChildByAttribute("id", "cutoff");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasTagName("PARAM"));
    EXPECT_NEAR(first->getDoubleAttribute("value"), source.rawValue(17), 1e-3); // own units, not normalised

    CorvaneAudioProcessor restored;
    restored.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    const auto actual = allValues(restored);
    for (int i = 0; i < numParameters; ++i)
    {
        // Every restored value must differ from its default, which proves it came from the block
        // and not from a fresh processor.
        EXPECT_NE(actual[static_cast<size_t>(i)], parameterSpecs[static_cast<size_t>(i)].defaultValue) << parameterIdAt(i);
        // The tolerance is relative: for an expected 20000 it allows about ±2.0001.
        EXPECT_NEAR(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)],
                    1e-4f * (1.0f + std::abs(expected[static_cast<size_t>(i)])))
            << parameterIdAt(i);
    }
}

TEST(State, ForeignRootOrGarbageChangesNothing)
{
    CorvaneAudioProcessor p;
    setParam(p, "cutoff", 700.0f);
    const auto before = allValues(p);

    // The cutoff entry is well formed, but the root tag is not PARAMETERS, so nothing may be
    // applied.
    const auto foreign = wrapXml(R"(<OTHER><PARAM id="cutoff" value="123"/></OTHER>)");
    p.setStateInformation(foreign.getData(), static_cast<int>(foreign.getSize()));
    EXPECT_EQ(allValues(p), before);

    const char text[] = "<PARAMETERS><PARAM id=\"cutoff\" value=\"123\"/></PARAMETERS>"; // not wrapped
    // Plain XML text without the binary wrapper; its size includes the trailing zero.
    p.setStateInformation(text, static_cast<int>(sizeof(text)));
    EXPECT_EQ(allValues(p), before);
    // A null pointer with zero size.
    p.setStateInformation(nullptr, 0);
    EXPECT_EQ(allValues(p), before);
}

TEST(State, NonFiniteAndOutOfRangeEntriesNeverReachTheParameters)
{
    CorvaneAudioProcessor p;
    setParam(p, "cutoff", 700.0f);
    setParam(p, "resonance", 0.3f);
    setParam(p, "drive", 0.4f);
    // Covers NaN, infinity, a literal that overflows, values past both ends of a range, an unknown
    // id, unparseable text and an entry with no id.
    const auto block = wrapXml(R"(<PARAMETERS>
        <PARAM id="cutoff" value="nan"/>
        <PARAM id="resonance" value="inf"/>
        <PARAM id="drive" value="-1e999"/>
        <PARAM id="outputGain" value="1e30"/>
        <PARAM id="detune" value="-5"/>
        <PARAM id="osc1Wave" value="17"/>
        <PARAM id="noSuchParameter" value="1"/>
        <PARAM id="spread" value="not a number"/>
        <PARAM value="0.5"/>
      </PARAMETERS>)");
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));

    // The non-finite entries leave the values set beforehand in place.
    EXPECT_FLOAT_EQ(getParam(p, "cutoff"), 700.0f);
    EXPECT_FLOAT_EQ(getParam(p, "resonance"), 0.3f);
    EXPECT_FLOAT_EQ(getParam(p, "drive"), 0.4f);
    // 1e30, -5 and 17 are expected back as 2, 0 and 3.
    EXPECT_FLOAT_EQ(getParam(p, "outputGain"), 2.0f);
    EXPECT_FLOAT_EQ(getParam(p, "detune"), 0.0f);
    EXPECT_FLOAT_EQ(getParam(p, "osc1Wave"), 3.0f);
    for (int i = 0; i < numParameters; ++i)
        EXPECT_TRUE(std::isfinite(p.rawValue(i))) << parameterIdAt(i);
}

TEST(State, HostileBlocksNeverCrashOrPoisonTheOutput)
{
    Harness h;
    auto& p = *h.processor;
    // A fixed seed makes the random blocks the same on every run.
    std::mt19937 random(1234);
    std::vector<juce::MemoryBlock> blocks;

    // Random bytes, and random bytes behind JUCE's binary-XML header.
    for (int n = 0; n < 40; ++n)
    {
        // Sizes from 1 to 600 bytes.
        juce::MemoryBlock b(static_cast<size_t>(random() % 600 + 1));
        for (size_t i = 0; i < b.getSize(); ++i)
            static_cast<uint8_t*>(b.getData())[i] = static_cast<uint8_t>(random());
        // Even-numbered blocks of at least 8 bytes get the header magic, so parsing gets past it
        // to the length and the random bytes behind it.
        if (n % 2 == 0 && b.getSize() >= 8)
        {
            const uint32_t magic = 0x21324356;
            std::memcpy(b.getData(), &magic, 4);
        }
        blocks.push_back(b);
    }
    // A header claiming far more text than the block holds, and a negative length.
    for (uint32_t claimed : { 0x7fffffffu, 0xffffffffu, 0u })
    {
        juce::MemoryBlock b;
        const uint32_t magic = 0x21324356;
        b.append(&magic, 4);
        b.append(&claimed, 4);
        // 44 bytes: the 43 characters plus their terminating zero, with no closing tag.
        b.append("<PARAMETERS><PARAM id=\"cutoff\" value=\"50\"/>", 44);
        blocks.push_back(b);
    }
    // Truncated copies of a real state.
    const auto real = saveState(p);
    // Lengths of 1, 8 and 9 bytes, half the state, and all but its last byte.
    for (size_t length : { size_t{ 1 }, size_t{ 8 }, size_t{ 9 }, real.getSize() / 2, real.getSize() - 1 })
        blocks.emplace_back(real.getData(), length);
    // Deep nesting and a very long attribute.
    blocks.push_back(wrapXml("<PARAMETERS>" + juce::String::repeatedString("<PARAM>", 2000) + "</PARAMETERS>"));
    blocks.push_back(
        wrapXml("<PARAMETERS><PARAM id=\"cutoff\" value=\"" + juce::String::repeatedString("9", 100000) + "\"/></PARAMETERS>"));

    setParam(p, "vintage", 1.0f);
    for (const auto& b : blocks)
    {
        // Each block is applied on top of whatever the previous block left behind.
        p.setStateInformation(b.getData(), static_cast<int>(b.getSize()));
        for (int i = 0; i < numParameters; ++i)
            ASSERT_TRUE(std::isfinite(p.rawValue(i))) << parameterIdAt(i);
        // A 64-sample render with no MIDI must then stay finite on both channels.
        const auto& out = h.run(64);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(c, i)));
    }
}
