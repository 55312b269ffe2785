/*
 * Checks the processor's parameter table as hosts and the audio code see it: the ids and their
 * order, display names, how a host's normalised value maps to each parameter's own units, stepping
 * and limits, choice texts and fresh defaults. Each test builds its own processor, looks
 * parameters up by id through `param`, and reads values in their own units with `getParam`.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::getParam;

namespace
{
// Looks a parameter up by id in the processor's parameter state; the id must exist, since the
// result is dereferenced at once.
juce::RangedAudioParameter& param(CorvaneAudioProcessor& p, const char* id) { return *p.getParameterState().getParameter(id); }
} // namespace

TEST(Parameters, NinetyOneIdsInCreationOrder)
{
    // Space-separated tokens with no quote characters, so each id becomes one entry, in the order
    // the parameters are created.
    const juce::StringArray expected = juce::StringArray::fromTokens(
        "osc1Wave osc2Wave osc1Level osc2Level subWave subOctave subLevel noiseType noiseLevel osc2Semis osc2Cents "
        "pulseWidth unison detune spread filterType svMode cutoff resonance drive keytrack filterEnvAmount ampA ampD "
        "ampS ampR filterA filterD filterS filterR lfo1Rate lfo1Depth lfo1Sync lfo2Rate lfo2Depth lfo2Sync "
        "mod1Source mod1Dest mod1Amount mod2Source mod2Dest mod2Amount mod3Source mod3Dest mod3Amount mod4Source "
        "mod4Dest mod4Amount voiceMode polyphony arpOn arpMode arpRate arpLatch gateOn chorusMix phaserMix delayMix "
        "delayFeedback delayDivision delayLow delayHigh reverbMix reverbSize reverbDamp reverbPreDelay reverbWidth "
        "outputGain warmth drift space grit width vintage bypass step0 step1 step2 step3 step4 step5 step6 step7 "
        "step8 step9 step10 step11 step12 step13 step14 step15",
        " ", "");
    // Guards the literal list itself, so a dropped or doubled id fails here rather than shifting
    // every later index.
    ASSERT_EQ(expected.size(), 91);

    CorvaneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ(parameters.size(), 91);
    for (int i = 0; i < 91; ++i)
    {
        // The library's index-to-id table, the host's parameter order and the list must all agree
        // at every index.
        EXPECT_EQ(juce::String(parameterIdAt(i)), expected[i]) << "index " << i;
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i]);
        ASSERT_NE(withId, nullptr);
        EXPECT_EQ(withId->getParameterID(), expected[i]) << "host order, index " << i;
        EXPECT_EQ(withId->getVersionHint(), 1);
        EXPECT_TRUE(parameters[i]->isAutomatable());
        // Compares pointers: the raw value the audio code reads at index i must be the very value
        // the parameter state holds for that id.
        EXPECT_EQ(processor.getRawParameters()[static_cast<size_t>(i)],
                  processor.getParameterState().getRawParameterValue(expected[i]));
    }
}

TEST(Parameters, DisplayNames)
{
    CorvaneAudioProcessor p;
    // The low and high delay ids carry the high-pass and low-pass names respectively, and step ids
    // count from 0 while their names count from 1.
    const std::pair<const char*, const char*> cases[] = {
        { "osc2Semis", "Osc 2 Semitones" },
        { "unison", "Unison Voices" },
        { "filterEnvAmount", "Filter Envelope" },
        { "lfo1Rate", "Pitch LFO Rate" },
        { "mod1Source", "Mod 1 Source" },
        { "mod3Dest", "Mod 3 Destination" },
        { "mod4Amount", "Mod 4 Amount" },
        { "delayLow", "Delay High Pass" },
        { "delayHigh", "Delay Low Pass" },
        { "reverbPreDelay", "Reverb Pre Delay" },
        { "outputGain", "Output" },
        { "bypass", "FX Bypass" },
        { "step0", "Step 1 Gate" },
        { "step15", "Step 16 Gate" },
        { "gateOn", "Trance Gate" },
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(param(p, id).getName(64), juce::String(name)) << id;
}

// A host's half-way value lands on each float's centre (one point of the
// curve fixes its skew); ranges without a centre inside stay linear.
TEST(Parameters, NormalisedHalfFollowsTheSkewCentre)
{
    CorvaneAudioProcessor p;
    const std::pair<const char*, float> cases[] = {
        { "cutoff", 1000.0f },  { "detune", 1.0f },     { "reverbPreDelay", 1.0f }, { "ampA", 0.1f },
        { "outputGain", 1.0f }, { "delayLow", 300.0f }, { "delayHigh", 4000.0f },   { "lfo2Rate", 2.0f },
        { "osc1Level", 0.5f },  { "mod1Amount", 0.0f }, { "osc2Semis", 1.0f },      { "osc2Cents", 1.0f },
        { "ampD", 0.5f },       { "ampR", 0.5f },       { "lfo1Rate", 2.0f },       { "resonance", 0.5f },
        { "pulseWidth", 0.5f },
    };
    for (const auto& [id, expected] : cases)
    {
        param(p, id).setValueNotifyingHost(0.5f);
        // Relative tolerance plus a small absolute one, so an expected value of 0 (mod1Amount)
        // still has a margin.
        EXPECT_NEAR(getParam(p, id), expected, expected * 1e-4f + 1e-6f) << id;
    }
}

TEST(Parameters, SteppedAndLimitedValues)
{
    CorvaneAudioProcessor p;
    // Normalised values that fall between steps must still give whole numbers for these stepped
    // parameters.
    for (const char* id : { "osc2Semis", "unison", "polyphony" })
    {
        for (float normalised : { 0.013f, 0.37f, 0.5f, 0.71f, 0.999f })
        {
            param(p, id).setValueNotifyingHost(normalised);
            const float value = getParam(p, id);
            EXPECT_FLOAT_EQ(value, std::round(value)) << id << " at " << normalised;
        }
    }
    // The top of the host's range and an out-of-range set of 5.0 both give the 0.92 ceiling.
    param(p, "delayFeedback").setValueNotifyingHost(1.0f);
    EXPECT_FLOAT_EQ(getParam(p, "delayFeedback"), 0.92f);
    corvane::test::setParam(p, "delayFeedback", 5.0f);
    EXPECT_FLOAT_EQ(getParam(p, "delayFeedback"), 0.92f);
}

TEST(Parameters, ChoiceTexts)
{
    CorvaneAudioProcessor p;
    const std::pair<const char*, const char*> cases[] = {
        { "osc1Wave", "Saw,Pulse,Triangle,Sine" },
        { "subWave", "Square,Sine" },
        { "subOctave", "-1,-2" },
        { "noiseType", "White,Pink" },
        { "filterType", "Ladder 24,State Variable 12" },
        { "svMode", "Low Pass,High Pass,Band Pass" },
        { "mod2Source", "Off,Velocity,Filter Env,Pitch LFO,Filter LFO" },
        { "mod2Dest", "Pitch,Cutoff,Level,Pan" },
        { "voiceMode", "Poly,Mono,Legato,Unison" },
        { "arpMode", "Up,Down,UpDown,Random,Chord" },
        { "arpRate", "1/1,1/2,1/4,1/8,1/16,1/8T,1/16T" },
        { "delayDivision", "1/1,1/2,1/4,1/8,1/16,1/8T,1/16T" },
    };
    for (const auto& [id, texts] : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*>(&param(p, id));
        ASSERT_NE(choice, nullptr) << id;
        // Order matters: a choice's index is its value, so the joined list fixes which text each
        // index shows.
        EXPECT_EQ(choice->choices.joinIntoString(","), juce::String(texts)) << id;
    }
}

TEST(Parameters, FreshDefaults)
{
    CorvaneAudioProcessor p;
    // The default index 4 is "1/16" in the arpRate list above; for delayDivision, index 3 is
    // "1/8".
    EXPECT_EQ(param(p, "arpRate").getCurrentValueAsText(), "1/16");
    EXPECT_EQ(getParam(p, "arpRate"), 4.0f);
    EXPECT_EQ(param(p, "delayDivision").getCurrentValueAsText(), "1/8");
    EXPECT_EQ(getParam(p, "delayDivision"), 3.0f);
    EXPECT_FLOAT_EQ(getParam(p, "outputGain"), 0.8f);
    EXPECT_FLOAT_EQ(getParam(p, "cutoff"), 4000.0f);
    EXPECT_FLOAT_EQ(getParam(p, "polyphony"), 16.0f);
    // Every one of the 16 gate steps starts at 0.75.
    for (int k = 0; k < 16; ++k)
        EXPECT_FLOAT_EQ(getParam(p, idOf(stepParam(k))), 0.75f);
    // These switches start off and are real bool parameters, so a host shows them as on/off.
    for (const char* id : { "lfo1Sync", "lfo2Sync", "arpOn", "arpLatch", "gateOn", "vintage", "bypass" })
    {
        EXPECT_EQ(getParam(p, id), 0.0f) << id;
        EXPECT_NE(dynamic_cast<juce::AudioParameterBool*>(&param(p, id)), nullptr) << id;
    }
}
