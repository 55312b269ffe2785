/*
 * Turns the parameter table into what the host and the rest of the plugin use: an array of IDs,
 * lookups between index and ID, a count of a choice row's texts, the value range of a float row,
 * and the JUCE parameter layout. Every function here only reads rows of parameterSpecs. The one
 * piece of state is the ID array, which is filled once at start-up. createParameterLayout walks
 * the rows in order and adds one parameter for each row, so a parameter's place in the host's list
 * matches its index in the table and in parameterIds.
 */
#include "Parameters.h"

namespace corvane
{

// Columns: ID, display name, kind, minimum, maximum, interval, skew centre, default, choice texts.
// A skew centre at or beyond an end of the range leaves the range linear.
const std::array<ParamSpec, numParameters> parameterSpecs{ {
    { "osc1Wave", "Osc 1 Wave", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Saw", "Pulse", "Triangle", "Sine" } },
    { "osc2Wave", "Osc 2 Wave", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Saw", "Pulse", "Triangle", "Sine" } },
    { "osc1Level", "Osc 1 Level", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.7f, {} },
    { "osc2Level", "Osc 2 Level", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "subWave", "Sub Wave", ParamKind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, { "Square", "Sine" } },
    { "subOctave", "Sub Octave", ParamKind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, { "-1", "-2" } },
    { "subLevel", "Sub Level", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, {} },
    { "noiseType", "Noise Type", ParamKind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, { "White", "Pink" } },
    { "noiseLevel", "Noise Level", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "osc2Semis", "Osc 2 Semitones", ParamKind::Float, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, {} },
    { "osc2Cents", "Osc 2 Cents", ParamKind::Float, -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, {} },
    { "pulseWidth", "Pulse Width", ParamKind::Float, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, {} },
    { "unison", "Unison Voices", ParamKind::Float, 1.0f, 7.0f, 1.0f, 1.0f, 1.0f, {} },
    { "detune", "Unison Detune", ParamKind::Float, 0.0f, 50.0f, 0.0f, 1.0f, 10.0f, {} },
    { "spread", "Stereo Spread", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "filterType", "Filter Type", ParamKind::Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, { "Ladder 24", "State Variable 12" } },
    { "svMode", "SVF Mode", ParamKind::Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, { "Low Pass", "High Pass", "Band Pass" } },
    { "cutoff", "Cutoff", ParamKind::Float, 20.0f, 20000.0f, 0.0f, 1000.0f, 4000.0f, {} },
    { "resonance", "Resonance", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, {} },
    { "drive", "Drive", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, {} },
    { "keytrack", "Keytrack", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "filterEnvAmount", "Filter Envelope", ParamKind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.35f, {} },
    { "ampA", "Amp Attack", ParamKind::Float, 0.001f, 10.0f, 0.0f, 0.1f, 0.01f, {} },
    { "ampD", "Amp Decay", ParamKind::Float, 0.001f, 10.0f, 0.0f, 0.5f, 0.2f, {} },
    { "ampS", "Amp Sustain", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "ampR", "Amp Release", ParamKind::Float, 0.001f, 15.0f, 0.0f, 0.5f, 0.3f, {} },
    { "filterA", "Filter Attack", ParamKind::Float, 0.001f, 10.0f, 0.0f, 0.1f, 0.01f, {} },
    { "filterD", "Filter Decay", ParamKind::Float, 0.001f, 10.0f, 0.0f, 0.5f, 0.25f, {} },
    { "filterS", "Filter Sustain", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.1f, {} },
    { "filterR", "Filter Release", ParamKind::Float, 0.001f, 15.0f, 0.0f, 0.5f, 0.3f, {} },
    { "lfo1Rate", "Pitch LFO Rate", ParamKind::Float, 0.02f, 20.0f, 0.0f, 2.0f, 4.0f, {} },
    { "lfo1Depth", "Pitch LFO Depth", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "lfo1Sync", "Pitch LFO Sync", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "lfo2Rate", "Filter LFO Rate", ParamKind::Float, 0.02f, 20.0f, 0.0f, 2.0f, 0.3f, {} },
    { "lfo2Depth", "Filter LFO Depth", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "lfo2Sync", "Filter LFO Sync", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "mod1Source",
      "Mod 1 Source",
      ParamKind::Choice,
      0.0f,
      4.0f,
      1.0f,
      1.0f,
      0.0f,
      { "Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO" } },
    { "mod1Dest", "Mod 1 Destination", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Pitch", "Cutoff", "Level", "Pan" } },
    { "mod1Amount", "Mod 1 Amount", ParamKind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mod2Source",
      "Mod 2 Source",
      ParamKind::Choice,
      0.0f,
      4.0f,
      1.0f,
      1.0f,
      0.0f,
      { "Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO" } },
    { "mod2Dest", "Mod 2 Destination", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Pitch", "Cutoff", "Level", "Pan" } },
    { "mod2Amount", "Mod 2 Amount", ParamKind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mod3Source",
      "Mod 3 Source",
      ParamKind::Choice,
      0.0f,
      4.0f,
      1.0f,
      1.0f,
      0.0f,
      { "Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO" } },
    { "mod3Dest", "Mod 3 Destination", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Pitch", "Cutoff", "Level", "Pan" } },
    { "mod3Amount", "Mod 3 Amount", ParamKind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "mod4Source",
      "Mod 4 Source",
      ParamKind::Choice,
      0.0f,
      4.0f,
      1.0f,
      1.0f,
      0.0f,
      { "Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO" } },
    { "mod4Dest", "Mod 4 Destination", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Pitch", "Cutoff", "Level", "Pan" } },
    { "mod4Amount", "Mod 4 Amount", ParamKind::Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "voiceMode", "Voice Mode", ParamKind::Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, { "Poly", "Mono", "Legato", "Unison" } },
    { "polyphony", "Polyphony", ParamKind::Float, 1.0f, 16.0f, 1.0f, 1.0f, 16.0f, {} },
    { "arpOn", "Arpeggiator", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "arpMode", "Arp Mode", ParamKind::Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, { "Up", "Down", "UpDown", "Random", "Chord" } },
    { "arpRate",
      "Arp Rate",
      ParamKind::Choice,
      0.0f,
      6.0f,
      1.0f,
      1.0f,
      4.0f,
      { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T" } },
    { "arpLatch", "Arp Latch", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "gateOn", "Trance Gate", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "chorusMix", "Chorus Mix", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "phaserMix", "Phaser Mix", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "delayMix", "Delay Mix", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "delayFeedback", "Delay Feedback", ParamKind::Float, 0.0f, 0.92f, 0.0f, 1.0f, 0.35f, {} },
    { "delayDivision",
      "Delay Division",
      ParamKind::Choice,
      0.0f,
      6.0f,
      1.0f,
      1.0f,
      3.0f,
      { "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T" } },
    { "delayLow", "Delay High Pass", ParamKind::Float, 20.0f, 2000.0f, 0.0f, 300.0f, 100.0f, {} },
    { "delayHigh", "Delay Low Pass", ParamKind::Float, 1000.0f, 20000.0f, 0.0f, 4000.0f, 8000.0f, {} },
    { "reverbMix", "Reverb Mix", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "reverbSize", "Reverb Size", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.55f, {} },
    { "reverbDamp", "Reverb Damp", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.4f, {} },
    { "reverbPreDelay", "Reverb Pre Delay", ParamKind::Float, 0.0f, 200.0f, 0.0f, 1.0f, 20.0f, {} },
    { "reverbWidth", "Reverb Width", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, {} },
    { "outputGain", "Output", ParamKind::Float, 0.0f, 2.0f, 0.0f, 1.0f, 0.8f, {} },
    { "warmth", "Warmth", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "drift", "Drift", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, {} },
    { "space", "Space", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "grit", "Grit", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, {} },
    { "width", "Width", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, {} },
    { "vintage", "Vintage", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "bypass", "FX Bypass", ParamKind::Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, {} },
    { "step0", "Step 1 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step1", "Step 2 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step2", "Step 3 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step3", "Step 4 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step4", "Step 5 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step5", "Step 6 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step6", "Step 7 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step7", "Step 8 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step8", "Step 9 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step9", "Step 10 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step10", "Step 11 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step11", "Step 12 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step12", "Step 13 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step13", "Step 14 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step14", "Step 15 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
    { "step15", "Step 16 Gate", ParamKind::Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, {} },
} };

// Built once during static initialisation by an immediately invoked lambda. It reads
// parameterSpecs, so the table must already be set up by then; the table is defined above it in
// this file. Because entry i is copied from row i, parameterIds and parameterSpecs can be indexed
// the same way.
const std::array<const char*, numParameters> parameterIds = []
{
    std::array<const char*, numParameters> ids{};
    // The array holds only the pointers, not copies of the text, so each entry points at the
    // string literal in its table row.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterSpecs[i].id;
    return ids;
}();

// Indexes the array without a check. The caller must pass 0..numParameters-1; any other value
// reads outside the array.
const char* parameterIdAt(int index) { return parameterIds[static_cast<size_t>(index)]; }

// A linear search over the IDs that compares the juce::String's text with each C string. For
// example, "cutoff" returns 17, while a misspelt "cutof" matches nothing and returns -1. If two
// rows ever shared an ID, the first one would win.
int parameterIndexOf(const juce::String& id)
{
    // numParameters is small (91 in the header's table), so a plain scan is used and no map is
    // built.
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterIds[static_cast<size_t>(i)])
            return i;
    return -1;
}

// Counts every non-null slot in the row's seven-slot choices array. A float or bool row written
// with empty braces has all seven slots null and gets 0. svMode has three texts followed by four
// nulls, so it gets 3.
int choiceCount(const ParamSpec& spec)
{
    int count = 0;
    // This loop does not stop at the first null. The count matches the leading texts only because
    // brace initialisation fills the slots from the front.
    for (const auto* text : spec.choices)
        if (text != nullptr)
            ++count;
    return count;
}

// Builds the range a float parameter uses to map between the host's normalised 0..1 and the
// parameter's own units. An interval of 0 makes the range continuous, and an interval of 1 snaps
// it to whole numbers.
juce::NormalisableRange<float> makeRange(const ParamSpec& spec)
{
    juce::NormalisableRange<float> range(spec.minValue, spec.maxValue, spec.interval);
    // A skew is applied only to float rows whose centre lies strictly inside the range. Example:
    // cutoff (20..20000, centre 1000) is skewed so that the normalised midpoint 0.5 maps to 1000
    // Hz. A 0..1 row with centre 1.0 fails the strict test, because 1.0 is not below the maximum,
    // so it stays linear.
    if (spec.kind == ParamKind::Float && spec.centre > spec.minValue && spec.centre < spec.maxValue)
        range.setSkewForCentre(spec.centre);
    return range;
}

// Adds one JUCE parameter for each table row, in table order. That order is the host's parameter
// list and the order of the processor's value pointers, so adding or reordering rows here changes
// the host's parameter list.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : parameterSpecs)
    {
        // Every parameter is given version hint 1 alongside its table ID.
        const juce::ParameterID id{ spec.id, 1 };
        // The switch covers the three ParamKind values. A kind with no case would add nothing for
        // its row and would shift every later host parameter against its table index.
        switch (spec.kind)
        {
            case ParamKind::Float:
                // The default is passed in the parameter's own units. For example, cutoff's
                // default is 4000 Hz, not a normalised position.
                layout.add(std::make_unique<juce::AudioParameterFloat>(id, spec.name, makeRange(spec), spec.defaultValue));
                break;
            case ParamKind::Choice:
            {
                juce::StringArray items;
                // Copies the first choiceCount texts into the item list. choiceCount runs again on
                // every pass of the loop, and it assumes the texts leave no gaps before the nulls.
                for (int i = 0; i < choiceCount(spec); ++i)
                    items.add(spec.choices[static_cast<size_t>(i)]);
                // The float default is cast to an item index by truncation. For example, arpRate's
                // 4.0f selects item 4, "1/16", and delayDivision's 3.0f selects "1/8".
                layout.add(
                    std::make_unique<juce::AudioParameterChoice>(id, spec.name, items, static_cast<int>(spec.defaultValue)));
                break;
            }
            case ParamKind::Bool:
                // A stored default of 0 or 1 becomes off or on by comparing it with 0.5.
                layout.add(std::make_unique<juce::AudioParameterBool>(id, spec.name, spec.defaultValue > 0.5f));
                break;
        }
    }
    return layout;
}

} // namespace corvane
