#include "model/FactoryPresets.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <map>

using namespace corvane;
using namespace corvane::test;

namespace
{
// The bank as its rules describe it: per category (Lead, Pluck, Pad, Bass, Chord, Atmos, FX)
// the fixed literals of each key ("" = absent), and the per-preset rules.
const char* const categories[] = { "Lead", "Pluck", "Pad", "Bass", "Chord", "Atmos", "FX" };
const char* const names[7][9] = {
    { "Anthem Horizon", "Neon Summit", "Afterglow Signal", "Solar Anthem", "Skyline Runner", "Northern Pulse", "Mirage Ascent",
      "Crystal Current", "Midnight Lift" },
    { "Progressive Tide", "Glass Motif", "Coastal Keys", "Rainlit Steps", "Orbit Pluck", "Silver Arpeggio", "Distant Chimes",
      "Daybreak Sequence", "Shimmer Point" },
    { "Beach Haze", "Amber Shore", "Ocean Memory", "Sunset Drift", "Soft Meridian", "Warm Current", "Blue Latitude",
      "Nightfall Glow", "Golden Horizon" },
    { "Acid Current", "Rolling Ember", "Deep Circuit", "Low Orbit", "Resonant Motion", "Undertow Drive", "Subsurface Pulse",
      "Afterhours Roller", "Voltage Root" },
    { "Trance Lantern", "Chord Cascade", "Starlight Gate", "Violet Sequence", "Open Sky Chords", "Pulse Cathedral",
      "Arcade Harmony", "Twilight Gate", "Harmonic Lift" },
    { "Breakdown Air", "Distant Weather", "Empty Platform", "Celestial Dust", "Moonlit Vapor", "Quiet Terminal",
      "Beyond The Coast", "Aurora Room", "Slow Motion Light" },
    { "Rising Glass", "Reverse Dawn", "Signal Bloom", "White Horizon", "Falling Satellite", "Rushing Air", "Phase Ascent",
      "Storm Wake", "Departure Sweep" },
};

struct Column
{
    const char* key;
    std::array<const char*, 7> literal; // nullptr: computed per preset
};

const Column columns[] = {
    { "osc1Wave", { "0", "0", "2", "0", "0", "2", "0" } },
    { "osc2Wave", { "0", "3", "0", "1", "2", "3", "1" } },
    { "osc1Level", { "0.75", "0.73", "0.62", "0.7", "0.59", "0.53", "0.45" } },
    { "osc2Level", { "0.62", "0.31", "0.52", "0.25", "0.42", "0.4", "0.2" } },
    { "subLevel", { "", "", "", "0.44", "", "", "" } },
    { "noiseLevel", { "", "", "", "", "", "0.08", "0.33" } },
    { "unison", { "5", "3", "5", "1", "3", "4", "3" } },
    { "detune", {} },
    { "spread", { "0.65", "", "0.85", "", "", "", "" } },
    { "cutoff", {} },
    { "resonance", {} },
    { "drive", { "0.26", "", "", "0.46", "", "", "" } },
    { "ampA", { "0.007", "0.002", "1.3", "0.003", "0.02", "2.2", "0.7" } },
    { "ampD", { "0.23", "0.19", "1.7", "0.24", "0.32", "3.1", "1.8" } },
    { "ampS", { "0.78", "0.05", "0.75", "0.48", "0.55", "0.67", "0.53" } },
    { "ampR", { "0.26", "0.16", "2.8", "0.13", "0.28", "4.0", "2.3" } },
    { "filterEnvAmount", { "0.27", "0.63", "0.18", "0.74", "", "", "" } },
    { "filterD", { "", "0.17", "", "0.17", "", "", "" } },
    { "arpOn", { "", "", "", "", "1", "", "" } },
    { "gateOn", { "", "", "", "", "1", "", "" } },
    { "arpMode", { "", "", "", "", "4", "", "" } },
    { "lfo2Depth", { "", "", "", "", "", "0.23", "0.55" } },
    { "chorusMix", { "0.19", "0.12", "0.37", "0", "0.24", "0.28", "" } },
    { "phaserMix", { "", "", "", "", "", "0.2", "0.38" } },
    { "delayMix", {} },
    { "reverbMix", {} },
    { "osc2Semis", {} },
    { "osc2Cents", {} },
    { "warmth", {} },
    { "drift", {} },
    { "width", {} },
};

/** Exact decimal text of base + step * n, with `decimals` digits, trailing zeros dropped (keeping `minDecimals`). */
std::string decimal(long long baseUnits, long long stepUnits, int n, int decimals, int minDecimals)
{
    long long units = baseUnits + stepUnits * n;
    long long scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    std::string whole = std::to_string(units / scale);
    std::string fraction = std::to_string(units % scale);
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? whole : whole + "." + fraction;
}

std::string computed(const std::string& key, int c, int n)
{
    static const int detuneBase[] = { 11, 0, 14, 0, 3, 18, 28 };
    static const long long cutoffBase[] = { 511000, 364000, 217000, 48300, 294000, 154000, 126000 }; // hundredths
    static const long long cutoffStep[] = { 54750, 39000, 23250, 5175, 31500, 16500, 13500 };
    static const long long resonanceBase[] = { 60, 170, 10, 540, 140, 200, 500 }; // thousandths
    static const char* const delay[7][3] = { { "0.19", "0.23", "0.27" }, { "0.24", "0.28", "0.32" }, { "0.1", "0.14", "0.18" },
                                             { "0", "0.04", "0.08" },    { "0.2", "0.24", "0.28" },  { "0.18", "0.22", "0.26" },
                                             { "0.27", "0.31", "0.35" } };
    static const char* const reverb[7][4] = { { "0.077", "0.113", "0.148", "0.182" }, { "0.138", "0.172", "0.208", "0.242" },
                                              { "0.328", "0.362", "0.398", "0.432" }, { "0", "0.012", "0.048", "0.083" },
                                              { "0.198", "0.232", "0.268", "0.302" }, { "0.427", "0.462", "0.497", "0.532" },
                                              { "0.398", "0.432", "0.468", "0.503" } };
    static const char* const semis[] = { "0", "7", "-12", "12", "0", "-5", "7", "0", "12" };
    static const char* const cents[] = { "-6", "0", "4", "-11", "7", "2", "-3", "12", "-8" };
    static const char* const warmth[] = { "0.0", "0.12", "0.24", "0.36" };
    static const char* const drift[] = { "0.12", "0.2", "0.28", "0.36", "0.44" };
    static const char* const width[] = { "0.35", "0.48", "0.61", "0.74" };
    if (key == "detune")
        return std::to_string(detuneBase[c] + 2 * n);
    if (key == "cutoff")
        return decimal(cutoffBase[c], cutoffStep[c], n, 2, 1);
    if (key == "resonance")
        return decimal(resonanceBase[c], 25, n, 3, 0);
    if (key == "delayMix")
        return delay[c][n % 3];
    if (key == "reverbMix")
        return reverb[c][n % 4];
    if (key == "osc2Semis")
        return semis[n];
    if (key == "osc2Cents")
        return cents[n];
    if (key == "warmth")
        return warmth[n % 4];
    if (key == "drift")
        return drift[n % 5];
    return width[n % 4];
}

std::vector<std::pair<std::string, std::string>> expectedValues(int c, int n)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& column : columns)
    {
        if (column.literal[0] == nullptr)
            entries.emplace_back(column.key, computed(column.key, c, n));
        else if (*column.literal[static_cast<size_t>(c)] != '\0')
            entries.emplace_back(column.key, column.literal[static_cast<size_t>(c)]);
    }
    if (c == 3) // Bass: detune stands directly before osc2Semis
    {
        auto detune = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == "detune"; });
        const auto moved = *detune;
        entries.erase(detune);
        entries.insert(std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.first == "osc2Semis"; }), moved);
    }
    if (c == 4)
    {
        static const char* const pattern[] = { "0.82", "0.42", "0.67", "0.28" };
        for (int k = 0; k < 16; ++k)
            entries.emplace_back("step" + std::to_string(k), pattern[(k + n) % 4]);
    }
    return entries;
}

std::string expectedText()
{
    std::string text = "[\r\n";
    for (int c = 0; c < 7; ++c)
        for (int n = 0; n < 9; ++n)
        {
            text += "  {\r\n    \"category\": \"" + std::string(categories[c]) + "\",\r\n    \"name\": \"" + names[c][n] +
                    "\",\r\n    \"values\": {\r\n";
            const auto entries = expectedValues(c, n);
            for (size_t i = 0; i < entries.size(); ++i)
                text += "      \"" + entries[i].first + "\": " + entries[i].second + (i + 1 < entries.size() ? ",\r\n" : "\r\n");
            text += std::string("    }\r\n  }") + (c == 6 && n == 8 ? "\r\n" : ",\r\n");
        }
    return text + "]\r\n";
}
} // namespace

TEST(FactoryBank, TheEmbeddedTextIsExactlyWhatTheRulesDescribe)
{
    const auto text = factoryBankText();
    const auto expected = expectedText();
    EXPECT_EQ(text.getNumBytesAsUTF8(), 42274u);
    EXPECT_EQ(expected.size(), 42274u);
    EXPECT_TRUE(text.toStdString() == expected) << "the embedded bank differs from its rules";

    // Parsed: every preset's keys in order, and each value as the number its literal gives.
    const auto bank = juce::JSON::parse(text);
    ASSERT_TRUE(bank.isArray());
    ASSERT_EQ(bank.size(), 63);
    for (int c = 0; c < 7; ++c)
        for (int n = 0; n < 9; ++n)
        {
            const auto& preset = bank[c * 9 + n];
            EXPECT_EQ(preset["category"].toString(), categories[c]);
            EXPECT_EQ(preset["name"].toString(), names[c][n]);
            const auto& members = preset["values"].getDynamicObject()->getProperties();
            const auto entries = expectedValues(c, n);
            ASSERT_EQ(members.size(), static_cast<int>(entries.size())) << names[c][n];
            for (int i = 0; i < members.size(); ++i)
            {
                EXPECT_EQ(members.getName(i).toString(), juce::String(entries[static_cast<size_t>(i)].first)) << names[c][n];
                EXPECT_DOUBLE_EQ(static_cast<double>(members.getValueAt(i)), std::stod(entries[static_cast<size_t>(i)].second))
                    << names[c][n] << " " << entries[static_cast<size_t>(i)].first;
                EXPECT_GE(parameterIndexOf(members.getName(i).toString()), 0);
            }
        }
}

TEST(FactoryPresets, LabelsInStoredOrder)
{
    CorvaneAudioProcessor p;
    const auto labels = p.getFactoryPresetNames();
    ASSERT_EQ(labels.size(), 63);
    EXPECT_EQ(labels[0], "Lead / Anthem Horizon");
    EXPECT_EQ(labels[36], "Chord / Trance Lantern");
    EXPECT_EQ(labels[62], "FX / Departure Sweep");
    juce::StringArray unique(labels);
    unique.removeDuplicates(false);
    EXPECT_EQ(unique.size(), 63);
}

TEST(FactoryPresets, ApplyingResetsEverythingFirst)
{
    CorvaneAudioProcessor p;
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

    ASSERT_TRUE(p.applyFactoryPreset("Lead / Anthem Horizon"));
    EXPECT_EQ(getParam(p, "arpOn"), 0.0f);
    EXPECT_EQ(getParam(p, "gateOn"), 0.0f);
    EXPECT_EQ(getParam(p, "arpMode"), 0.0f);
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(getParam(p, idOf(stepParam(k))), 0.75f);
    EXPECT_FLOAT_EQ(getParam(p, "detune"), 11.0f);
    EXPECT_NEAR(getParam(p, "osc2Cents"), -6.0f, 1e-3f); // through the normalised, skewed range
    EXPECT_NEAR(p.getParameterState().getParameter("cutoff")->getValue(), 0.730f, 0.001f);

    ASSERT_TRUE(p.applyFactoryPreset("Bass / Acid Current"));
    EXPECT_NEAR(p.getParameterState().getParameter("cutoff")->getValue(), 0.421f, 0.001f);
    EXPECT_FLOAT_EQ(getParam(p, "cutoff"), 483.0f);

    // Twice gives the same values.
    std::vector<float> first, second;
    p.applyFactoryPreset("Atmos / Slow Motion Light");
    for (int i = 0; i < numParameters; ++i)
        first.push_back(p.rawValue(i));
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
    for (const char* label :
         { "lead / anthem horizon", "Lead / Anthem Horizon ", "", "Lead/Anthem Horizon", "(choose a preset)" })
        EXPECT_FALSE(p.applyFactoryPreset(label)) << label;
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ(p.rawValue(i), before[static_cast<size_t>(i)]) << parameterIdAt(i);
}

TEST(FactoryPresets, DamagedBankText)
{
    std::vector<std::pair<juce::String, float>> values;
    for (const char* damaged : { "not json at all", "{\"category\": \"Lead\"}", "", "[1, 2", "42" })
    {
        EXPECT_TRUE(presetLabels(damaged).isEmpty()) << damaged;
        EXPECT_FALSE(findPresetValues(damaged, "Lead / Anthem Horizon", values)) << damaged;
    }
    // Elements without a category or name still get a label; unknown keys are kept for the caller to skip.
    const juce::String partial =
        R"([{"category": "Lead"}, {"name": "Solo", "values": {"cutoff": 300, "nothing": 1}}, {"category": "X", "name": "Y", "values": 5}])";
    EXPECT_EQ(presetLabels(partial), juce::StringArray({ "Lead / ", " / Solo", "X / Y" }));
    ASSERT_TRUE(findPresetValues(partial, " / Solo", values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].first, "cutoff");
    EXPECT_EQ(values[0].second, 300.0f);
    EXPECT_TRUE(findPresetValues(partial, "X / Y", values));
    EXPECT_TRUE(values.empty());
}
