/*
 * Tests saving and restoring the processor's parameters as JUCE binary-wrapped XML. The XML has a
 * PARAMETERS root holding one PARAM per parameter, each with its id and its value in the
 * parameter's own units. Tests set values through the harness helpers, save with
 * getStateInformation, then restore into the same or a fresh processor and compare raw values,
 * saved XML or saved bytes. Damaged, foreign, oversized and hostile blocks must either be refused
 * with no change, or taken with every parameter finite, and the next save must be complete.
 * Separate tests drive findXmlTextFault, the check made before parsing, and JUCE's parser
 * directly.
 */
#include "model/SavedState.h"
#include "support/BinaryXml.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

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

// Parses the text and wraps the element in JUCE's binary form; text that does not parse leaves the
// block empty, so a malformed case passed here would only exercise the empty-block path.
juce::MemoryBlock wrapXml(const juce::String& xmlText)
{
    juce::MemoryBlock block;
    const auto xml = juce::parseXML(xmlText);
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary(*xml, block);
    return block;
}

// Raw values of every parameter in index order, so two processors can be compared with one vector
// equality.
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
    // Non-float kinds flip between 0 and maxValue: a default above 0.5 gives 0, otherwise the
    // maximum, so a switch defaulting to 1 gets 0.
    if (spec.kind != ParamKind::Float)
        return spec.defaultValue > 0.5f ? 0.0f : spec.maxValue;
    // (index * 37) % 91 scatters indices over 0..90, so t lies between 0.1 and about 0.891 and
    // stays off both ends of the range; index 1 gives 37, t ≈ 0.425, and on a 0..1 range a value
    // of about 0.425.
    const float t = 0.1f + 0.8f * static_cast<float>((index * 37) % 91) / 91.0f;
    float value = spec.minValue + t * (spec.maxValue - spec.minValue);
    // Stepped floats are rounded to whole numbers so the value lands on a legal step.
    if (spec.interval > 0.0f)
        value = std::round(value);
    // If the pick hits the default, a stepped value moves up by one and a continuous one moves
    // halfway toward the minimum plus 0.01; a default of 0.5 on 0..1 becomes 0.26.
    if (std::abs(value - spec.defaultValue) < 1e-3f)
        value = spec.interval > 0.0f ? value + 1.0f : value * 0.5f + spec.minValue * 0.5f + 0.01f;
    return value;
}
} // namespace

TEST(State, RoundTripsEveryParameter)
{
    CorvaneAudioProcessor source;
    // Every parameter is moved off its default first, so a restore that only filled in defaults
    // could not pass the comparison below.
    for (int i = 0; i < numParameters; ++i)
        setParam(source, parameterIdAt(i), nonDefault(parameterSpecs[static_cast<size_t>(i)], i));
    const auto expected = allValues(source);
    const auto block = saveState(source);

    // The saved block must unwrap to XML with a PARAMETERS root and exactly one child per
    // parameter.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("PARAMETERS"));
    EXPECT_EQ(xml->getNumChildElements(), numParameters);
    const auto* first = xml->getChildByAttribute("id", "cutoff");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->hasTagName("PARAM"));
    EXPECT_NEAR(first->getDoubleAttribute("value"), source.rawValue(Param::cutoff), 1e-3); // own units, not normalised

    // A new instance starts at defaults, so any value matching the expected one must have come
    // from the block.
    CorvaneAudioProcessor restored;
    restored.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    const auto actual = allValues(restored);
    for (int i = 0; i < numParameters; ++i)
    {
        // Guards the test itself: nonDefault must really have moved each value, or the equality
        // below would pass trivially.
        EXPECT_NE(actual[static_cast<size_t>(i)], parameterSpecs[static_cast<size_t>(i)].defaultValue) << parameterIdAt(i);
        // The tolerance is relative, 1e-4 times (1 + |value|), which is 0.0701 for an expected
        // 700.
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

    // A well-formed wrapped block whose root is not PARAMETERS must be refused whole, so its
    // cutoff entry never applies.
    const auto foreign = wrapXml(R"(<OTHER><PARAM id="cutoff" value="123"/></OTHER>)");
    p.setStateInformation(foreign.getData(), static_cast<int>(foreign.getSize()));
    EXPECT_EQ(allValues(p), before);

    const char text[] = "<PARAMETERS><PARAM id=\"cutoff\" value=\"123\"/></PARAMETERS>"; // not wrapped
    // Plain XML without the binary header must be refused; sizeof counts the terminating zero as
    // well.
    p.setStateInformation(text, static_cast<int>(sizeof(text)));
    EXPECT_EQ(allValues(p), before);
    // A null pointer with zero size must also leave everything as it was.
    p.setStateInformation(nullptr, 0);
    EXPECT_EQ(allValues(p), before);
}

TEST(State, NonFiniteAndOutOfRangeEntriesNeverReachTheParameters)
{
    CorvaneAudioProcessor p;
    setParam(p, "cutoff", 700.0f);
    setParam(p, "resonance", 0.3f);
    setParam(p, "drive", 0.4f);
    // Each entry probes one rule: NaN, inf and -1e999 (which overflows to minus infinity) must
    // leave the current value; out-of-range numbers are expected to be clamped; an unknown id,
    // text that is no number and an entry without an id must be ignored without harm.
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

    // The three non-finite entries keep the values set above.
    EXPECT_FLOAT_EQ(getParam(p, "cutoff"), 700.0f);
    EXPECT_FLOAT_EQ(getParam(p, "resonance"), 0.3f);
    EXPECT_FLOAT_EQ(getParam(p, "drive"), 0.4f);
    // The out-of-range entries are expected to land at 2.0 for 1e30, 0 for -5 and 3 for 17.
    EXPECT_FLOAT_EQ(getParam(p, "outputGain"), 2.0f);
    EXPECT_FLOAT_EQ(getParam(p, "detune"), 0.0f);
    EXPECT_FLOAT_EQ(getParam(p, "osc1Wave"), 3.0f);
    // Entries without a fixed expectation, such as spread, still must not leave any raw value
    // non-finite.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_TRUE(std::isfinite(p.rawValue(i))) << parameterIdAt(i);
}

TEST(State, HostileBlocksNeverCrashOrPoisonTheOutput)
{
    Harness h;
    auto& p = *h.processor;
    // A fixed seed gives the same blocks on every run, so a failure reproduces.
    std::mt19937 random(1234);
    std::vector<juce::MemoryBlock> blocks;

    // Random bytes, and random bytes behind JUCE's binary-XML header.
    for (int n = 0; n < 40; ++n)
    {
        // Sizes run from 1 to 600 bytes, never zero.
        juce::MemoryBlock b(static_cast<size_t>(random() % 600 + 1));
        for (size_t i = 0; i < b.getSize(); ++i)
            static_cast<uint8_t*>(b.getData())[i] = static_cast<uint8_t>(random());
        // On even rounds of at least 8 bytes, the first four bytes are overwritten with the
        // binary-XML header value, so half the blocks look like wrapped XML at first glance.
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
        // The length field follows the header unchanged: 0x7fffffff and 0xffffffff (negative when
        // read as signed) claim far more than the bytes that follow, and 0 claims none.
        b.append(&claimed, 4);
        // 44 bytes are the 43 characters plus the literal's terminating zero; the root is never
        // closed.
        b.append("<PARAMETERS><PARAM id=\"cutoff\" value=\"50\"/>", 44);
        blocks.push_back(b);
    }
    // Truncated copies of a real state.
    const auto real = saveState(p);
    // Cuts at 1, 8 and 9 bytes fall inside and just past the 8-byte header built above; the other
    // two cut into the text.
    for (size_t length : { size_t{ 1 }, size_t{ 8 }, size_t{ 9 }, real.getSize() / 2, real.getSize() - 1 })
        blocks.emplace_back(real.getData(), length);
    // Deep nesting and a very long attribute.
    blocks.push_back(wrapXml("<PARAMETERS>" + juce::String::repeatedString("<PARAM>", 2000) + "</PARAMETERS>"));
    // A value of 100,000 nines lies far beyond any float's range.
    blocks.push_back(
        wrapXml("<PARAMETERS><PARAM id=\"cutoff\" value=\"" + juce::String::repeatedString("9", 100000) + "\"/></PARAMETERS>"));

    setParam(p, "vintage", 1.0f);
    for (const auto& b : blocks)
    {
        // Blocks are applied one after another to the same processor, so each starts from whatever
        // the previous one left.
        p.setStateInformation(b.getData(), static_cast<int>(b.getSize()));
        for (int i = 0; i < numParameters; ++i)
            ASSERT_TRUE(std::isfinite(p.rawValue(i))) << parameterIdAt(i);
        // Looked at before the output stage, which would silence a non-finite sample.
        juce::MidiBuffer note;
        // A full-velocity note at sample 0, released at sample 300, so the block must still carry
        // sound in its second half.
        note.addEvent(juce::MidiMessage::noteOn(1, 69, 1.0f), 0);
        note.addEvent(juce::MidiMessage::noteOff(1, 69), 300);
        const auto& out = h.runBeforeOutputStage(512, note);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE(std::isfinite(out.getSample(c, i)));
            ASSERT_GT(out.getMagnitude(c, 256, 256), 0.01f); // and the note sounds
        }
    }
}

namespace
{
/** The saved state is one PARAMETERS root with exactly one valued PARAM per
    parameter, every value finite. */
void expectCompleteSavedState(CorvaneAudioProcessor& p, const std::string& label)
{
    const auto block = saveState(p);
    const auto xml = juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
    ASSERT_NE(xml, nullptr) << label;
    EXPECT_EQ(xml->getTagName(), "PARAMETERS") << label;
    ASSERT_EQ(xml->getNumChildElements(), numParameters) << label;
    // Indices of the ids seen: a repeated id fails the insert, and an id parameterIndexOf does not
    // know shows up as -1 in the final check.
    std::set<int> seen;
    for (const auto* child : xml->getChildIterator())
    {
        const auto id = child->getStringAttribute("id");
        EXPECT_EQ(child->getTagName(), "PARAM") << label;
        EXPECT_TRUE(seen.insert(parameterIndexOf(id)).second) << label << ": " << id;
        EXPECT_TRUE(child->hasAttribute("value")) << label << ": " << id;
        EXPECT_TRUE(std::isfinite(child->getDoubleAttribute("value"))) << label << ": " << id;
    }
    EXPECT_EQ(seen.count(-1), 0u) << label;
}

} // namespace

// Damaged, foreign and hostile states: a state that is taken sets every
// parameter (absent ones to their defaults, non-finite entries keep the current
// value); one that is refused changes nothing; the next save is complete again.
TEST(State, DamagedStatesKeepTheParametersAndTheNextSaveComplete)
{
    // deep(n) nests n empty PARAM elements under the root, giving n + 1 levels, then one valid
    // cutoff entry; deep(15) is 16 levels and is taken, deep(16) is 17 and is refused.
    const auto deep = [](int levels)
    {
        return "<PARAMETERS>" + juce::String::repeatedString("<PARAM>", levels) +
               juce::String::repeatedString("</PARAM>", levels) + "<PARAM id=\"cutoff\" value=\"300\"/></PARAMETERS>";
    };
    // Builds a document whose internal DTD declares entity e with the given text, followed by the
    // body inside PARAMETERS.
    const auto withEntity = [](const juce::String& entityText, const juce::String& body)
    {
        return "<?xml version=\"1.0\"?><!DOCTYPE PARAMETERS [ <!ENTITY e \"" + entityText + "\"> ]><PARAMETERS>" + body +
               "</PARAMETERS>";
    };
    constexpr float cutoffDefault = specOf(Param::cutoff).defaultValue;
    constexpr float gainDefault = specOf(Param::outputGain).defaultValue;
    struct Case
    {
        const char* label;
        juce::String text;
        float cutoff;     // expected afterwards (set to 700 before)
        float outputGain; // expected afterwards (set to 1.5 before)
    };
    // A taken state sets cutoff and outputGain to their entry or default; a refused one leaves 700
    // and 1.5. Entries are matched by id whatever their tag, the last value or entry wins, and a
    // non-finite value keeps the current one. The root name is case-sensitive. Size, depth, DTDs,
    // instructions and unknown entities refuse the whole state.
    const Case cases[] = {
        { "other tag, NaN", R"(<PARAMETERS><X id="cutoff" value="nan"/></PARAMETERS>)", 700.0f, gainDefault },
        { "other tag, NaN output", R"(<PARAMETERS><FOO id="outputGain" value="nan"/></PARAMETERS>)", cutoffDefault, 1.5f },
        { "other tag, a value", R"(<PARAMETERS><FOO id="outputGain" value="0.5"/></PARAMETERS>)", cutoffDefault, 0.5f },
        { "duplicated value, NaN last", R"(<PARAMETERS><PARAM id="cutoff" value="4000" value="nan"/></PARAMETERS>)", 700.0f,
          gainDefault },
        { "duplicated value, number last", R"(<PARAMETERS><PARAM id="cutoff" value="nan" value="300"/></PARAMETERS>)", 300.0f,
          gainDefault },
        { "two entries, the last counts",
          R"(<PARAMETERS><PARAM id="cutoff" value="300"/><P id="cutoff" value="900"/></PARAMETERS>)", 900.0f, gainDefault },
        { "an entry without a value", R"(<PARAMETERS><PARAM id="cutoff"/></PARAMETERS>)", cutoffDefault, gainDefault },
        { "lower-case root", R"(<parameters><PARAM id="cutoff" value="300"/></parameters>)", 700.0f, 1.5f },
        { "mixed-case root", R"(<Parameters><PARAM id="cutoff" value="300"/></Parameters>)", 700.0f, 1.5f },
        { "empty root", "<PARAMETERS/>", cutoffDefault, gainDefault },
        { "only the cutoff", R"(<PARAMETERS><PARAM id="cutoff" value="300"/></PARAMETERS>)", 300.0f, gainDefault },
        { "declaration and predefined entities",
          R"(<?xml version="1.0" encoding="UTF-8"?><PARAMETERS><PARAM id="cutoff" value="&#51;&#x30;0&amp;"/></PARAMETERS>)",
          300.0f, gainDefault },
        { "cut inside the first element", R"(<PARAMETERS><PARAM id="cutoff" val)", 700.0f, 1.5f },
        { "17 levels deep", deep(16), 700.0f, 1.5f },
        { "16 levels deep", deep(15), 300.0f, gainDefault },
        { "30000 levels deep", deep(30000), 700.0f, 1.5f },
        { "over 1 MB",
          "<PARAMETERS><PARAM id=\"cutoff\" value=\"300\"/><!--" + juce::String::repeatedString("x", 1 << 20) +
              "--></PARAMETERS>",
          700.0f, 1.5f },
        { "over 1 MB of unknown entries",
          "<PARAMETERS><PARAM id=\"cutoff\" value=\"300\"/>" +
              juce::String::repeatedString(R"(<UNKNOWN id="x" value="1"/>)", (1 << 20) / 20) + "</PARAMETERS>",
          700.0f, 1.5f },
        // Markup our states never carry, which JUCE's parser expands or loops on.
        { "an entity that never ends expanding", withEntity("abc;&", R"(<PARAM id="cutoff" value="&e;"/>)"), 700.0f, 1.5f },
        { "an entity expanding to 100,000 levels",
          withEntity(juce::String::repeatedString("<A>", 100000) + juce::String::repeatedString("</A>", 100000), "&e;"), 700.0f,
          1.5f },
        { "a self-referring entity", withEntity("&e;&e;", R"(<PARAM id="cutoff" value="&e;"/>)"), 700.0f, 1.5f },
        { "a DOCTYPE alone", R"(<!DOCTYPE PARAMETERS><PARAMETERS><PARAM id="cutoff" value="300"/></PARAMETERS>)", 700.0f, 1.5f },
        { "an instruction, then text", R"(<PARAMETERS><PARAM id="cutoff" value="300"/><?a?>x</PARAMETERS>)", 700.0f, 1.5f },
        { "an undeclared entity", R"(<PARAMETERS><PARAM id="cutoff" value="&e;300"/></PARAMETERS>)", 700.0f, 1.5f },
    };
    for (const auto& c : cases)
    {
        // A new processor per case, so one case's outcome cannot carry into the next.
        CorvaneAudioProcessor p;
        setParam(p, "cutoff", 700.0f);
        setParam(p, "outputGain", 1.5f);
        // The case text goes through wrapXmlText rather than wrapXml, whose parse step would turn
        // the malformed cases into empty blocks.
        const auto block = wrapXmlText(c.text);
        p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        EXPECT_NEAR(getParam(p, "cutoff"), c.cutoff, 0.01f) << c.label;
        EXPECT_NEAR(getParam(p, "outputGain"), c.outputGain, 1e-5f) << c.label;
        for (int i = 0; i < numParameters; ++i)
            ASSERT_TRUE(std::isfinite(p.rawValue(i))) << c.label << ": " << parameterIdAt(i);
        // Whatever the outcome, a save afterwards must list every parameter exactly once.
        expectCompleteSavedState(p, c.label);
    }
}

// The parser itself, reached without our checks: what it is given must end,
// whatever the document holds.
TEST(State, JuceParserEndsOnHostileDocuments)
{
    // These documents expand without end, to huge depth or to huge size; the five-level entity
    // chain multiplies by 8 at each level, 8^5 × 32 = 1,048,576 characters, and the last is
    // 100,000 plain levels. JUCE's parser must return null for each.
    const juce::String cases[] = {
        R"(<!DOCTYPE A [ <!ENTITY e "abc;&"> ]><A v="&e;"/>)",
        "<!DOCTYPE A [ <!ENTITY e \"" + juce::String::repeatedString("<A>", 100000) +
            juce::String::repeatedString("</A>", 100000) + "\"> ]><A>&e;</A>",
        R"(<!DOCTYPE A [ <!ENTITY e "&e;&e;"> ]><A v="&e;"/>)",
        R"(<!DOCTYPE A [ <!ENTITY a "&b;&b;&b;&b;&b;&b;&b;&b;"> <!ENTITY b "&c;&c;&c;&c;&c;&c;&c;&c;"> <!ENTITY c "&d;&d;&d;&d;&d;&d;&d;&d;"> <!ENTITY d "&f;&f;&f;&f;&f;&f;&f;&f;"> <!ENTITY f "&g;&g;&g;&g;&g;&g;&g;&g;"> <!ENTITY g "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"> ]><A v="&a;"/>)",
        juce::String::repeatedString("<A>", 100000) + juce::String::repeatedString("</A>", 100000),
    };
    // Text that is not valid UTF-8, with a broken sequence at its very end.
    // (padded with zeros: making the String steps over the sequence as the parser did)
    const char broken[] = { '<', 'A', '>', 'x', static_cast<char>(0xF4), 0, 0, 0, 0, 0 };
    // The text ends in a lone 0xF4 lead byte, and parsing it must return null.
    EXPECT_EQ(juce::XmlDocument(juce::String::fromUTF8(broken)).getDocumentElement(), nullptr);
    for (const auto& text : cases)
        EXPECT_EQ(juce::parseXML(text), nullptr) << text.substring(0, 60);
    // What the guards must leave alone; an instruction followed by text (which
    // used to make the parser start over for ever) is skipped.
    const auto plain = juce::parseXML(R"(<!DOCTYPE A [ <!ENTITY e "x&amp;y"> ]><A v="&e;">t<?a?>u</A>)");
    ASSERT_NE(plain, nullptr);
    // A declared entity holding &amp; expands once to x&y, and the instruction between t and u is
    // dropped, so the sub-text is tu.
    EXPECT_EQ(plain->getStringAttribute("v"), "x&y");
    EXPECT_EQ(plain->getAllSubText(), "tu");
}

// A restore gives the same song whatever the instance did before, and saving
// it again gives the same bytes.
TEST(State, RestoreDoesNotDependOnTheInstanceAndRoundTripsByteForByte)
{
    // A fresh instance's save is the reference: restoring it anywhere and saving again must give
    // identical bytes.
    CorvaneAudioProcessor fresh;
    const auto freshSave = saveState(fresh);
    CorvaneAudioProcessor other;
    other.setStateInformation(freshSave.getData(), static_cast<int>(freshSave.getSize()));
    EXPECT_EQ(saveState(other), freshSave) << "a fresh instance's state, restored and saved again";

    CorvaneAudioProcessor source;
    for (int i = 0; i < numParameters; ++i)
        setParam(source, parameterIdAt(i), nonDefault(parameterSpecs[static_cast<size_t>(i)], i));
    const auto full = saveState(source);
    const auto partial = wrapXml(R"(<PARAMETERS><PARAM id="resonance" value="0.5"/></PARAMETERS>)");

    // Three states: a full one, one naming a single parameter, and the defaults.
    for (const auto* state : { &full, &partial, &freshSave })
    {
        CorvaneAudioProcessor intoFresh, intoMoved;
        // intoMoved starts from other non-default values (index shifted by 7), so any value the
        // restore failed to set would differ from intoFresh.
        for (int i = 0; i < numParameters; ++i)
            setParam(intoMoved, parameterIdAt(i), nonDefault(parameterSpecs[static_cast<size_t>(i)], i + 7));
        intoFresh.setStateInformation(state->getData(), static_cast<int>(state->getSize()));
        intoMoved.setStateInformation(state->getData(), static_cast<int>(state->getSize()));
        EXPECT_EQ(allValues(intoFresh), allValues(intoMoved));
        const auto saved = saveState(intoFresh);
        EXPECT_EQ(saveState(intoMoved), saved);
        // The partial state saves as a complete one, so only the other two can match their source
        // bytes.
        if (state != &partial)
        {
            EXPECT_EQ(saved, *state) << "save, restore, save: the same bytes";
        }
        // A third instance checks that the save stays stable over a second round.
        CorvaneAudioProcessor again;
        again.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        EXPECT_EQ(saveState(again), saved);
    }

    // The partial state: the parameter it names, and every other at its default.
    CorvaneAudioProcessor p;
    setParam(p, "osc1Wave", 1.0f); // Pulse
    p.setStateInformation(partial.getData(), static_cast<int>(partial.getSize()));
    EXPECT_FLOAT_EQ(getParam(p, "resonance"), 0.5f);
    EXPECT_FLOAT_EQ(getParam(p, "osc1Wave"), 0.0f); // Saw, the default
}

TEST(State, NestingIsCountedWithoutBeingFooledByMarkup)
{
    struct Case
    {
        const char* text;
        int depth; // deepest level of elements
    };
    // Quoted '>' and '/>' inside attributes, comments, CDATA and the XML declaration add no level;
    // an unfinished tag still counts as opened.
    const Case cases[] = {
        { "<a/>", 1 },
        { "<a><b/><b/></a>", 2 },
        { "<a><b><c></c></b></a>", 3 },
        { "<a x='>' y=\"/>\"><b/></a>", 2 },
        { "<a><!-- <b><c><d> --></a>", 1 },
        { "<a><![CDATA[<b><c>]]></a>", 1 },
        { "<?xml version=\"1.0\"?><a/>", 1 },
        { "<a><b>text</b><b><c/></b></a>", 3 },
        { "<a><b><c", 3 },
    };
    for (const auto& c : cases)
    {
        const auto length = std::strlen(c.text);
        // Each text must pass at exactly its depth and fail as tooDeep one level below, so the
        // count is exact, not merely bounded.
        EXPECT_EQ(findXmlTextFault(c.text, length, 1000, c.depth), XmlTextFault::none) << c.text;
        EXPECT_EQ(findXmlTextFault(c.text, length, 1000, c.depth - 1), XmlTextFault::tooDeep) << c.text;
    }
}

TEST(State, MarkupThatStatesNeverCarryIsFoundBeforeParsing)
{
    struct Case
    {
        const char* text;
        XmlTextFault fault;
    };
    // Predefined and numeric references pass, as does anything inside comments and CDATA. DOCTYPE
    // or ENTITY declarations, any instruction after the leading XML declaration, unknown, empty or
    // unterminated references, a bare & and broken UTF-8 are each reported.
    const Case cases[] = {
        { "<a v=\"&amp;&lt;&gt;&quot;&apos;&#38;&#x26;&AMP;\">&lt;</a>", XmlTextFault::none },
        { "\xEF\xBB\xBF <?xml version=\"1.0\"?><a/>", XmlTextFault::none },
        { "<a><!-- &e; <?a?> <!DOCTYPE --><![CDATA[&e;<?a?>]]></a>", XmlTextFault::none },
        { "<!DOCTYPE a><a/>", XmlTextFault::declaration },
        { "<a><!ENTITY e \"x\"></a>", XmlTextFault::declaration },
        { "<?xml version=\"1.0\"?><?a?><a/>", XmlTextFault::processingInstruction },
        { "<a><?a?>x</a>", XmlTextFault::processingInstruction },
        { "<a v=\"&e;\"/>", XmlTextFault::entityReference },
        { "<a>&e;</a>", XmlTextFault::entityReference },
        { "<a v=\"&#;\"/>", XmlTextFault::entityReference },
        { "<a v=\"&#x;\"/>", XmlTextFault::entityReference },
        { "<a v=\"&amp\"/>", XmlTextFault::entityReference },
        { "<a>&</a>", XmlTextFault::entityReference },
        { "<a v=\"\xC3\xA9\"/>", XmlTextFault::none },
        { "<a v=\"x\"/>\xF4", XmlTextFault::notUtf8 },
        { "<a v=\"\xF0\x28\x8C\x28\"/>", XmlTextFault::notUtf8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(findXmlTextFault(c.text, std::strlen(c.text), 1000, 16), c.fault) << c.text;
    // A 4-byte text against a 3-byte limit reports tooLarge.
    EXPECT_EQ(findXmlTextFault("<a/>", 4, 3, 16), XmlTextFault::tooLarge);
}
