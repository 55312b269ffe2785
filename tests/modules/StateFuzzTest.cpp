// Damaged states restored into fresh instances of the built module, as a host
// reopening a corrupted song does: nothing may crash, the instance still plays,
// and the next save is a complete state again.

#include "CorvaneIdentity.h"
#include "host/PluginHost.h"
#include "model/Parameters.h"
#include "support/BinaryXml.h"
#include "support/HostFormats.h"
#include "support/Measure.h"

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

/** A damaged state and the kind of damage done to it. */
struct DamagedState
{
    juce::String kind;
    juce::MemoryBlock state;
};

/** Mutated copies of a real component state: every kind of damage a song
    file or a host can bring, from a fixed seed. */
std::vector<DamagedState> mutatedStates(const juce::MemoryBlock& real, std::mt19937& random)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary(real.getData(), static_cast<int>(real.getSize()));
    const auto text = xml->toString(juce::XmlElement::TextFormat().singleLine());
    const auto trailer = juce::MemoryBlock(static_cast<const char*>(real.getData()) + (real.getSize() - 40), 40);
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
    const auto bytes = [](juce::MemoryBlock& b) { return static_cast<uint8_t*>(b.getData()); };
    const auto sizeFieldAt = real.getSize() - privateDataMarkerLength - 8;

    std::vector<DamagedState> states;
    for (int n = 0; n < 40; ++n)
        states.push_back({ "truncated", juce::MemoryBlock(real.getData(), pick(real.getSize())) });
    for (int n = 0; n < 60; ++n) // bit flips anywhere
    {
        auto b = real;
        for (int k = 0, flips = 1 + static_cast<int>(pick(8)); k < flips; ++k)
            bytes(b)[pick(b.getSize())] ^= static_cast<uint8_t>(1u << pick(8));
        states.push_back({ "bits flipped", b });
    }
    for (uint64_t size : { uint64_t{ 0x7fffffff }, ~uint64_t{ 0 }, uint64_t{ real.getSize() }, uint64_t{ 1 } << 40 })
    {
        auto b = real; // the trailer's private-data size
        std::memcpy(bytes(b) + sizeFieldAt, &size, 8);
        states.push_back({ "private-data size", b });
    }
    for (int n = 0; n < 30; ++n) // one bit of the private-data size
    {
        auto b = real;
        bytes(b)[sizeFieldAt + pick(8)] ^= static_cast<uint8_t>(1u << pick(8));
        states.push_back({ "private-data size bit", b });
    }
    for (int n = 0; n < 30; ++n) // random bytes, some behind the binary-XML header
    {
        juce::MemoryBlock b(1 + pick(2000));
        for (size_t i = 0; i < b.getSize(); ++i)
            bytes(b)[i] = static_cast<uint8_t>(random());
        if (n % 2 == 0 && b.getSize() > 8)
            std::memcpy(b.getData(), real.getData(), 8);
        states.push_back({ "random bytes", b });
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
        states.push_back({ "XML text " + juce::String(kind), b });
    }
    return states;
}

/** After a damaged state, the instance still plays: a phrase under whatever the
    damaged state set, then a sound state restored and a note played. The output
    stage turns a non-finite sample into silence, so a value that poisoned a
    filter, a line or a smoother shows as a note that does not sound. */
void expectStillPlays(juce::AudioPluginInstance& instance, const juce::MemoryBlock& soundState, size_t index)
{
    RenderSettings settings;
    settings.numSamples = 2048;
    render(instance, { { 0, juce::MidiMessage::noteOn(1, 60, 1.0f) }, { 1000, juce::MidiMessage::noteOff(1, 60) } }, settings);
    instance.setStateInformation(soundState.getData(), static_cast<int>(soundState.getSize()));
    const auto audio = render(instance, { { 0, juce::MidiMessage::noteOn(1, 69, 1.0f) } }, settings);
    for (int c = 0; c < audio.getNumChannels(); ++c)
        ASSERT_GT(corvane::test::rms(audio.getReadPointer(c), 1024, 2048), 0.01) << "state " << index << ", channel " << c;
}

/** One PARAMETERS root with one valued PARAM entry per parameter, in the
    plug-in's own state (inside a VST3 host state, or as a CLAP host saves it). */
void expectCompleteState(juce::AudioPluginInstance& instance, bool vst3, size_t index)
{
    juce::MemoryBlock saved;
    instance.getStateInformation(saved);
    const auto component = vst3 ? componentState(saved) : saved;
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

/** How a fuzz test damages a text: up to maxEdits edits, each one of the
    fragments inserted, a run erased (up to longestCut), a run of the text
    copied in (up to longestCopy), a bit flipped or, with nesting, up to 2^14
    levels of <A> inserted. */
struct Damage
{
    std::vector<std::string> fragments;
    size_t maxEdits = 1, longestCut = 0, longestCopy = 0;
    bool nesting = false;
};

/** The text with one draw of damage (the same draws for the same random state). */
std::string damaged(std::string t, const Damage& damage, std::mt19937& random)
{
    const auto pick = [&random](size_t n) { return static_cast<size_t>(random() % std::max<size_t>(n, 1)); };
    for (int k = 0, edits = 1 + static_cast<int>(pick(damage.maxEdits)); k < edits; ++k)
    {
        const auto at = pick(t.size() + 1);
        switch (pick(damage.nesting ? 5 : 4))
        {
            case 0: t.insert(at, damage.fragments[pick(damage.fragments.size())]); break;
            case 1: t.erase(at, pick(damage.longestCut)); break;
            case 2: t.insert(at, t.substr(pick(t.size()), pick(damage.longestCopy))); break;
            case 3:
                if (!t.empty())
                    t[pick(t.size())] ^= static_cast<char>(1 << pick(8));
                break;
            default:
            {
                const int levels = 1 << pick(15);
                std::string open, close;
                for (int level = 0; level < levels; ++level)
                {
                    open += "<A>";
                    close += "</A>";
                }
                t.insert(at, open + close);
            }
        }
    }
    return t;
}
} // namespace

// The same damaged states of the plug-in's own through each format that
// carries them: wrapped in a VST3 host state into VST3 instances, and as the
// CLAP module's state into CLAP instances. A fresh instance takes the first
// state of each kind of damage; the others go to the instance that took the
// one before (restoring does not depend on what the instance went through,
// and each state is followed by a sound one).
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
    const auto clapModule = corvane::test::hostFormats()[2].bundle;
    juce::VST3PluginFormat format;
    for (const bool vst3 : { true, false })
    {
        SCOPED_TRACE(vst3 ? "VST3" : "CLAP");
        std::unique_ptr<juce::AudioPluginInstance> instance;
        juce::StringArray kindsSeen;
        for (size_t i = 0; i < states.size(); ++i)
        {
            if (instance == nullptr || kindsSeen.addIfNotAlreadyThere(states[i].kind))
            {
                instance.reset();
                if (vst3)
                    instance = format.createInstanceFromDescription(keeper.description, 48000.0, 512, error);
                else
                    instance = loadPlugin(clapModule, 48000.0, 512, error).instance;
            }
            ASSERT_NE(instance, nullptr) << error;
            const auto given = vst3 ? hostStateWith(states[i].state) : states[i].state;
            instance->setStateInformation(given.getData(), static_cast<int>(given.getSize()));
            expectCompleteState(*instance, vst3, i);
            expectStillPlays(*instance, vst3 ? saved : real, i);
            if (testing::Test::HasFatalFailure())
                return;
        }
        EXPECT_EQ(kindsSeen.size(), 11);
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
    const auto parameters = userParameters(*second.instance);
    ASSERT_EQ(parameters.size(), 91u);
    const auto& cutoff = parameters[static_cast<size_t>(indexOf(Param::cutoff))];
    ASSERT_EQ(cutoff.id, "cutoff");
    EXPECT_NEAR(makeRange(specOf(Param::cutoff)).convertFrom0to1(cutoff.parameter->getValue()), 750.0f, 0.5f);
}

namespace
{
/** Private data that looks like a value tree to its reader, with counts, sizes
    and nesting drawn from the values that break readers. */
juce::MemoryBlock hostileValueTree(std::mt19937& random)
{
    const int counts[] = { 0, 1, 2, 3, 127, 65536, 0x7fffffff, -1, -0x7fffffff, 1000000 };
    const auto count = [&] { return counts[random() % std::size(counts)]; };
    juce::MemoryOutputStream out;
    const int shape = static_cast<int>(random() % 6);
    const int levels = 1 + static_cast<int>(random() % 20000);
    if (shape == 0) // a chain of children, each claiming more
        for (int level = 0; level < levels; ++level)
        {
            out.writeString("T");
            out.writeCompressedInt(0);
            out.writeCompressedInt(count());
        }
    else if (shape == 1) // nested arrays in one property
    {
        out.writeString("T");
        out.writeCompressedInt(1);
        out.writeString("p");
        for (int level = 0; level < levels; ++level)
        {
            out.writeCompressedInt(count());
            out.writeByte(7); // an array
            out.writeCompressedInt(count());
        }
    }
    else if (shape == 2) // one property with a claimed size and a random kind
    {
        out.writeString("JUCEPrivateData");
        out.writeCompressedInt(count());
        out.writeString("Bypass");
        out.writeCompressedInt(count());
        out.writeByte(static_cast<char>(random() % 10));
    }
    else if (shape == 3) // many properties claimed, few present
    {
        out.writeString("T");
        out.writeCompressedInt(count());
        for (int k = 0; k < 3; ++k)
        {
            out.writeString("p" + juce::String(k));
            out.writeCompressedInt(5);
            out.writeByte(4); // a double
            out.writeDouble(1.0);
        }
        out.writeCompressedInt(count());
    }
    else if (shape == 4) // a compressed int claiming more than four bytes
    {
        out.writeString("T");
        out.writeByte(static_cast<char>(0x80 | (random() % 0x80)));
    }
    for (int k = 0, extra = static_cast<int>(random() % 16); k < extra; ++k) // and a tail of noise
        out.writeByte(static_cast<char>(random()));
    return out.getMemoryBlock();
}

/** The real component state with other private data behind its XML: the
    trailer the VST3 wrapper reads is the data, its size and the marker. */
juce::MemoryBlock withPrivateData(const juce::MemoryBlock& real, const juce::MemoryBlock& data)
{
    uint64_t realSize = 0;
    std::memcpy(&realSize, static_cast<const char*>(real.getData()) + real.getSize() - privateDataMarkerLength - 8, 8);
    const auto xmlPart = real.getSize() - privateDataMarkerLength - 8 - static_cast<size_t>(realSize);
    juce::MemoryBlock b(real.getData(), xmlPart);
    b.append(data.getData(), data.getSize());
    const uint64_t size = data.getSize();
    b.append(&size, 8);
    b.append("JUCEPrivateData", privateDataMarkerLength);
    return b;
}

/** The real private data (the bytes between the XML part and the size field). */
juce::MemoryBlock privateDataOf(const juce::MemoryBlock& real)
{
    uint64_t size = 0;
    std::memcpy(&size, static_cast<const char*>(real.getData()) + real.getSize() - privateDataMarkerLength - 8, 8);
    return { static_cast<const char*>(real.getData()) + real.getSize() - privateDataMarkerLength - 8 - size,
             static_cast<size_t>(size) };
}

struct FuzzFixture
{
    juce::String error;
    LoadedPlugin plugin = loadPlugin(defaultPluginPath(), 48000.0, 512, error);
    juce::MemoryBlock real;  // a component state with cutoff 750
    juce::MemoryBlock saved; // the host state around it

    FuzzFixture()
    {
        if (plugin.instance == nullptr)
            return;
        setParameter(*plugin.instance, "cutoff", 750.0, error);
        plugin.instance->getStateInformation(saved);
        real = componentState(saved);
    }

    /** The cutoff as the host reads it (NaN when the host lists no cutoff at its place). */
    float cutoff() const
    {
        const auto parameters = userParameters(*plugin.instance);
        const auto at = static_cast<size_t>(indexOf(Param::cutoff));
        if (parameters.size() <= at || parameters[at].id != "cutoff")
            return std::nanf("");
        return makeRange(specOf(Param::cutoff)).convertFrom0to1(parameters[at].parameter->getValue());
    }
};
} // namespace

// The private data behind the plug-in's XML is read by JUCE's value-tree
// reader: damaged, it is ignored or read in part, and the XML still restores.
TEST(StateFuzz, DamagedPrivateDataBehindASoundStateNeverCrashesOrHangs)
{
    FuzzFixture f;
    ASSERT_NE(f.plugin.instance, nullptr) << f.error;
    auto& instance = *f.plugin.instance;
    const auto original = privateDataOf(f.real);
    ASSERT_GT(original.getSize(), 8u);

    std::mt19937 random(20261217);
    for (int n = 0; n < 3000; ++n)
    {
        juce::MemoryBlock data;
        if (n % 3 == 0) // random bytes
        {
            data.setSize(random() % 200);
            for (size_t i = 0; i < data.getSize(); ++i)
                static_cast<uint8_t*>(data.getData())[i] = static_cast<uint8_t>(random());
        }
        else if (n % 3 == 1) // the real data with bits flipped
        {
            data = original;
            for (int k = 0, flips = 1 + static_cast<int>(random() % 4); k < flips; ++k)
                static_cast<uint8_t*>(data.getData())[random() % data.getSize()] ^= static_cast<uint8_t>(1u << (random() % 8));
        }
        else
            data = hostileValueTree(random);

        const auto host = hostStateWith(withPrivateData(f.real, data));
        ASSERT_TRUE(setParameter(instance, "cutoff", 2000.0, f.error)) << f.error;
        instance.setStateInformation(host.getData(), static_cast<int>(host.getSize()));
        ASSERT_NEAR(f.cutoff(), 750.0f, 0.5f) << "case " << n;
        if (n % 100 == 0)
        {
            expectCompleteState(instance, true, static_cast<size_t>(n));
            expectStillPlays(instance, f.saved, static_cast<size_t>(n));
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
}

// Damaged host states as the render tool reads them: its own check answers
// every one, and JUCE's host, given them anyway, neither crashes nor hangs.
TEST(StateFuzz, DamagedHostStatesAreAnsweredByTheToolsCheckAndSurvivedByTheHost)
{
    FuzzFixture f;
    ASSERT_NE(f.plugin.instance, nullptr) << f.error;
    auto& instance = *f.plugin.instance;
    const auto xml = juce::AudioProcessor::getXmlFromBinary(f.saved.getData(), static_cast<int>(f.saved.getSize()));
    ASSERT_NE(xml, nullptr);
    const auto text = xml->toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
    juce::String why;
    ASSERT_TRUE(checkHostState(f.saved, why)) << why;

    Damage damage;
    damage.fragments = {
        "<!DOCTYPE VST3PluginState [ <!ENTITY e \"abc;&\"> ]>",
        "<!DOCTYPE VST3PluginState [ <!ENTITY e \"&e;&e;\"> ]>",
        "<!ENTITY e \"<A><A><A>\">",
        "&e;",
        "<?a?>x",
        "<?a",
        "<A>",
        "</A>",
        "<![CDATA[",
        "]]>",
        "<!--",
        "&#xFFFFFFFF;",
        "&#99999999999999;",
        "&amp",
        "\"",
        "=",
        "/>",
        "\xF4\x90\x80",
        std::string(1, '\0'),
    };
    damage.maxEdits = 4;
    damage.longestCut = 40;
    damage.longestCopy = 200;
    damage.nesting = true;
    std::mt19937 random(20261218);
    int accepted = 0;
    for (int n = 0; n < 3000; ++n)
    {
        const auto t = damaged(text, damage, random);
        const auto host = wrapXmlText(juce::String::fromUTF8(t.data(), static_cast<int>(t.size())));
        if (checkHostState(host, why))
            ++accepted;
        else
            ASSERT_TRUE(why.isNotEmpty() && !why.containsChar('\n')) << "case " << n;
        instance.setStateInformation(host.getData(), static_cast<int>(host.getSize()));
        if (n % 200 == 0)
        {
            expectCompleteState(instance, true, static_cast<size_t>(n));
            expectStillPlays(instance, f.saved, static_cast<size_t>(n));
        }
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(accepted, 0); // some damage leaves a state the tool takes
}

// Damaged LV2 host states (the Turtle text JUCE's LV2 host saves, and the
// render tool writes and reads): the tool's check answers every one in a
// line, and what it accepts, handed to an LV2 instance as the tool hands it
// (a description it writes itself around the plug-in's state), leaves an
// instance that plays.
TEST(StateFuzz, DamagedLv2StatesAreAnsweredByTheToolsCheck)
{
    const auto lv2 = corvane::test::hostFormats()[1];
    ASSERT_TRUE(lv2.isLv2());
    auto plugin = lv2.load();
    ASSERT_NE(plugin.instance, nullptr);
    auto& instance = *plugin.instance;
    juce::String why;
    ASSERT_TRUE(setParameter(instance, "cutoff", 750.0, why)) << why;
    juce::MemoryBlock saved, own;
    instance.getStateInformation(saved);
    ASSERT_TRUE(pluginStateOf(saved, own, why)) << why;
    const auto sound = stateFileFor(instance, own);
    const std::string text(static_cast<const char*>(saved.getData()), saved.getSize());

    Damage damage;
    damage.fragments = {
        "\"",
        "\\\"",
        "\"\"\"",
        ">",
        "<",
        "] .",
        "[",
        "@prefix x: <y> .",
        std::string(1, '\0'),
        "\xF4\x90\x80",
        "<" CORVANE_LV2_URI ":StateString> \"",
        "99999999999.",
        "-1.",
        ".",
        "\n",
    };
    damage.maxEdits = 3;
    damage.longestCut = 60;
    damage.longestCopy = 300;
    std::mt19937 random(20261217);
    int accepted = 0;
    for (int n = 0; n < 1000; ++n)
    {
        const auto t = damaged(text, damage, random);
        const juce::MemoryBlock file(t.data(), t.size());
        juce::MemoryBlock state;
        if (pluginStateOf(file, state, why))
        {
            ++accepted;
            const auto handed = stateFileFor(instance, state);
            instance.setStateInformation(handed.getData(), static_cast<int>(handed.getSize()));
        }
        else
            ASSERT_TRUE(why.isNotEmpty() && !why.containsChar('\n')) << "case " << n;
        if (n % 100 == 0)
            expectStillPlays(instance, sound, static_cast<size_t>(n));
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(accepted, 0); // some damage leaves a state the tool takes
}
