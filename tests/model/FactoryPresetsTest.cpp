/*
 * Checks the factory preset bank on three levels: the raw bank text parsed as JSON and matched
 * against the parameter specs, the processor's label list and how it applies a preset, and the
 * free functions presetLabels and findPresetValues fed damaged text. Labels take the form
 * "category / name", and applyFactoryPreset and findPresetValues match them exactly. Applying a
 * preset sets every parameter, so the result does not depend on what was set before.
 */
#include "model/FactoryPresets.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace corvane;
using namespace corvane::test;

// The bank's text is what its generator writes (the CTest factory-bank runs
// resources/make_factory.py and compares); here, what the plug-in needs of it:
// 63 presets of seven categories, each label once, and every value one its
// parameter can hold (a known ID, within the range, on the parameter's step).
TEST(FactoryBank, EveryValueIsOneItsParameterCanHold)
{
    // juce::JSON::parse gives a void var for malformed text, so a broken bank fails at isArray
    // instead of at the size check.
    const auto bank = juce::JSON::parse(factoryBankText());
    ASSERT_TRUE(bank.isArray());
    ASSERT_EQ(bank.size(), 63);
    std::map<juce::String, int> perCategory;
    std::set<juce::String> labels;
    for (int p = 0; p < bank.size(); ++p)
    {
        const auto& preset = bank[p];
        // Labels are built the same way applyFactoryPreset expects them, so the set catches two
        // presets that would share one menu entry.
        const auto label = preset["category"].toString() + " / " + preset["name"].toString();
        EXPECT_TRUE(labels.insert(label).second) << label << " twice";
        ++perCategory[preset["category"].toString()];
        // getDynamicObject returns null when "values" is missing or is not an object, and the
        // ASSERT stops before it is dereferenced.
        const auto* values = preset["values"].getDynamicObject();
        ASSERT_NE(values, nullptr) << label;
        EXPECT_GT(values->getProperties().size(), 10) << label;
        for (const auto& entry : values->getProperties())
        {
            const auto id = entry.name.toString();
            const int index = parameterIndexOf(id);
            ASSERT_GE(index, 0) << label << ": " << id;
            const auto& spec = parameterSpecs[static_cast<size_t>(index)];
            ASSERT_TRUE(entry.value.isDouble() || entry.value.isInt()) << label << ": " << id;
            const double value = entry.value;
            EXPECT_GE(value, spec.minValue) << label << ": " << id;
            EXPECT_LE(value, spec.maxValue) << label << ": " << id;
            // Stepped floats and all non-float kinds must hold whole numbers. For example, arpMode
            // 4 passes and 4.5 fails, because the check compares with std::round and not with the
            // spec's interval.
            if (spec.interval > 0.0f || spec.kind != ParamKind::Float)
            {
                EXPECT_EQ(value, std::round(value)) << label << ": " << id << " between steps";
            }
        }
    }
    // Comparing the whole map also fails on a misspelt or extra category, not just on wrong
    // counts. Seven categories of 9 make the 63 above.
    EXPECT_EQ(perCategory,
              (std::map<juce::String, int>{
                  { "Lead", 9 }, { "Pluck", 9 }, { "Pad", 9 }, { "Bass", 9 }, { "Chord", 9 }, { "Atmos", 9 }, { "FX", 9 } }));
}

TEST(FactoryPresets, LabelsInStoredOrder)
{
    CorvaneAudioProcessor p;
    const auto labels = p.getFactoryPresetNames();
    ASSERT_EQ(labels.size(), 63);
    EXPECT_EQ(labels[0], "Lead / Anthem Horizon");
    EXPECT_EQ(labels[36], "Chord / Trance Lantern");
    EXPECT_EQ(labels[62], "FX / Departure Sweep");
    // removeDuplicates(false) compares case-sensitively, so labels that differ only in case count
    // as distinct.
    juce::StringArray unique(labels);
    unique.removeDuplicates(false);
    EXPECT_EQ(unique.size(), 63);
}

TEST(FactoryPresets, ApplyingResetsEverythingFirst)
{
    CorvaneAudioProcessor p;
    // Both values are moved off what the preset gives, so reading 0.0 and 0.8 afterwards shows
    // they were overwritten.
    setParam(p, "mod1Amount", 0.7f);
    setParam(p, "outputGain", 1.5f);
    ASSERT_TRUE(p.applyFactoryPreset("Chord / Trance Lantern"));
    EXPECT_EQ(getParam(p, "arpOn"), 1.0f);
    EXPECT_EQ(getParam(p, "gateOn"), 1.0f);
    EXPECT_EQ(getParam(p, "arpMode"), 4.0f);
    EXPECT_FLOAT_EQ(getParam(p, "step0"), 0.82f);
    EXPECT_FLOAT_EQ(getParam(p, "step1"), 0.42f);
    EXPECT_FLOAT_EQ(getParam(p, "mod1Amount"), 0.0f);
    EXPECT_FLOAT_EQ(getParam(p, "outputGain"), 0.8f);

    // Applied after the arpeggiated chord preset, this shows that arpOn, gateOn, arpMode and all
    // 16 steps return to their own values instead of keeping the previous preset's.
    ASSERT_TRUE(p.applyFactoryPreset("Lead / Anthem Horizon"));
    EXPECT_EQ(getParam(p, "arpOn"), 0.0f);
    EXPECT_EQ(getParam(p, "gateOn"), 0.0f);
    EXPECT_EQ(getParam(p, "arpMode"), 0.0f);
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(getParam(p, idOf(stepParam(k))), 0.75f);
    EXPECT_FLOAT_EQ(getParam(p, "detune"), 11.0f);
    EXPECT_NEAR(getParam(p, "osc2Cents"), -6.0f, 1e-3f); // through the normalised, skewed range
    // getValue is the normalised 0..1 position, not Hz. Here 0.730 is checked, and below 0.421
    // corresponds to 483 Hz.
    EXPECT_NEAR(p.getParameterState().getParameter("cutoff")->getValue(), 0.730f, 0.001f);

    ASSERT_TRUE(p.applyFactoryPreset("Bass / Acid Current"));
    EXPECT_NEAR(p.getParameterState().getParameter("cutoff")->getValue(), 0.421f, 0.001f);
    EXPECT_FLOAT_EQ(getParam(p, "cutoff"), 483.0f);

    // Twice gives the same values.
    std::vector<float> first, second;
    p.applyFactoryPreset("Atmos / Slow Motion Light");
    for (int i = 0; i < numParameters; ++i)
        first.push_back(p.rawValue(i));
    // Cutoff is moved between the two applications, so equal raw values show that nothing of the
    // prior state leaks through.
    setParam(p, "cutoff", 99.0f);
    p.applyFactoryPreset("Atmos / Slow Motion Light");
    for (int i = 0; i < numParameters; ++i)
        second.push_back(p.rawValue(i));
    EXPECT_EQ(first, second);
    EXPECT_FLOAT_EQ(getParam(p, "cutoff"), 2860.0f);
    EXPECT_FLOAT_EQ(getParam(p, "detune"), 34.0f);
}

TEST(FactoryPresets, UnknownLabelsChangeNothing)
{
    CorvaneAudioProcessor p;
    setParam(p, "cutoff", 777.0f);
    setParam(p, "arpOn", 1.0f);
    std::vector<float> before;
    for (int i = 0; i < numParameters; ++i)
        before.push_back(p.rawValue(i));
    // Lower case, a trailing space, the empty string, no spaces around the slash and a menu
    // placeholder are all refused, because labels are matched exactly.
    for (const char* label :
         { "lead / anthem horizon", "Lead / Anthem Horizon ", "", "Lead/Anthem Horizon", "(choose a preset)" })
        EXPECT_FALSE(p.applyFactoryPreset(label)) << label;
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(p.rawValue(i), before[static_cast<size_t>(i)]) << parameterIdAt(i);
}

TEST(FactoryPresets, DamagedBankText)
{
    std::vector<std::pair<juce::String, float>> values;
    // Malformed JSON, an object instead of an array, empty text, a cut array and a bare number all
    // give no labels and no values.
    for (const char* damaged : { "not json at all", "{\"category\": \"Lead\"}", "", "[1, 2", "42" })
    {
        EXPECT_TRUE(presetLabels(damaged).isEmpty()) << damaged;
        EXPECT_FALSE(findPresetValues(damaged, "Lead / Anthem Horizon", values)) << damaged;
    }
    // Elements without a category or name still get a label; unknown keys are kept for the caller to skip.
    const juce::String partial =
        R"([{"category": "Lead"}, {"name": "Solo", "values": {"cutoff": 300, "nothing": 1}}, {"category": "X", "name": "Y", "values": 5}])";
    // A missing category or name leaves that side of " / " empty.
    EXPECT_EQ(presetLabels(partial), juce::StringArray({ "Lead / ", " / Solo", "X / Y" }));
    ASSERT_TRUE(findPresetValues(partial, " / Solo", values));
    // The unknown "nothing" key is returned alongside cutoff.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, "cutoff");
    EXPECT_EQ(values[0].second, 300.0f);
    // "values": 5 is not an object, yet the preset is found. The vector, which held two entries
    // from the previous call, comes back empty.
    EXPECT_TRUE(findPresetValues(partial, "X / Y", values));
    EXPECT_TRUE(values.empty());
}
