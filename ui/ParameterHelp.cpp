/*
 * Turns parameters into tooltip text. A fixed table gives each parameter a one-phrase description.
 * parameterValueText formats a raw value by the parameter's kind, its unit and a few special
 * cases, and parameterTooltip joins the spec's name, the phrase and that value text. The table is
 * indexed directly by indexOf, so two compile-time checks require exactly numParameters rows, each
 * at its own parameter's index. A parameter added without a row, or with a row out of place, fails
 * the build rather than showing another parameter's phrase.
 */
#include "ParameterHelp.h"

#include <cmath>

namespace corvane::ui
{

namespace
{
// Pairs a parameter with its phrase. The parameter is read only by the compile-time order check,
// which compares it with the row's position; lookups go by index alone.
struct Help
{
    Param parameter;
    // Points at a string literal with static storage, so the pointer parameterHelp returns stays
    // valid for the whole run of the program and needs no copy.
    const char* phrase;
};

// One phrase per parameter, in table order.
constexpr Help helpTable[] = {
    { Param::osc1Wave, "Shape of oscillator 1" },
    { Param::osc2Wave, "Shape of oscillator 2" },
    { Param::osc1Level, "How loud oscillator 1 is in the mix" },
    { Param::osc2Level, "How loud oscillator 2 is in the mix" },
    { Param::subWave, "Shape of the sub-oscillator" },
    { Param::subOctave, "How many octaves below the note the sub-oscillator sounds" },
    { Param::subLevel, "How loud the sub-oscillator is in the mix" },
    { Param::noiseType, "Colour of the noise source" },
    { Param::noiseLevel, "How loud the noise is in the mix" },
    { Param::osc2Semis, "Tuning of oscillator 2 in semitones" },
    { Param::osc2Cents, "Fine tuning of oscillator 2" },
    { Param::pulseWidth, "Duty cycle of the pulse wave" },
    { Param::unison, "Copies of each voice, detuned and spread" },
    { Param::detune, "How far the unison copies are detuned" },
    { Param::spread, "How wide the unison copies are spread in stereo" },
    { Param::filterType, "Which filter shapes the sound" },
    { Param::svMode, "Response of the state-variable filter" },
    { Param::cutoff, "Corner frequency of the filter" },
    { Param::resonance, "Emphasis at the cutoff" },
    { Param::drive, "Saturation before the filter" },
    { Param::keytrack, "How much the cutoff follows the note played" },
    { Param::filterEnvAmount, "How far the filter envelope moves the cutoff" },
    { Param::ampA, "Time the level takes to rise" },
    { Param::ampD, "Time the level takes to fall to the sustain" },
    { Param::ampS, "Level held while the key is down" },
    { Param::ampR, "Time the level takes to fade after the key is let go" },
    { Param::filterA, "Time the filter envelope takes to rise" },
    { Param::filterD, "Time the filter envelope takes to fall to its sustain" },
    { Param::filterS, "Filter envelope level held while the key is down" },
    { Param::filterR, "Time the filter envelope takes to fall after the key is let go" },
    { Param::lfo1Rate, "Speed of the pitch LFO (cycles per beat when synced)" },
    { Param::lfo1Depth, "How much the pitch LFO bends the pitch (vibrato)" },
    { Param::lfo1Sync, "Locks the pitch LFO to the host tempo" },
    { Param::lfo2Rate, "Speed of the filter LFO (cycles per beat when synced)" },
    { Param::lfo2Depth, "How much the filter LFO moves the cutoff" },
    { Param::lfo2Sync, "Locks the filter LFO to the host tempo" },
    { Param::mod1Source, "What modulation slot 1 follows" },
    { Param::mod1Dest, "What modulation slot 1 moves" },
    { Param::mod1Amount, "How strongly modulation slot 1 acts, and in which direction" },
    { Param::mod2Source, "What modulation slot 2 follows" },
    { Param::mod2Dest, "What modulation slot 2 moves" },
    { Param::mod2Amount, "How strongly modulation slot 2 acts, and in which direction" },
    { Param::mod3Source, "What modulation slot 3 follows" },
    { Param::mod3Dest, "What modulation slot 3 moves" },
    { Param::mod3Amount, "How strongly modulation slot 3 acts, and in which direction" },
    { Param::mod4Source, "What modulation slot 4 follows" },
    { Param::mod4Dest, "What modulation slot 4 moves" },
    { Param::mod4Amount, "How strongly modulation slot 4 acts, and in which direction" },
    { Param::voiceMode, "How notes take voices" },
    { Param::polyphony, "How many voices can sound at once" },
    { Param::arpOn, "Plays the held notes one step at a time" },
    { Param::arpMode, "Order in which the arpeggiator plays the held notes" },
    { Param::arpRate, "Length of an arpeggiator and gate step" },
    { Param::arpLatch, "Keeps notes playing after the keys are let go" },
    { Param::gateOn, "Chops the sound with the 16-step pattern" },
    { Param::chorusMix, "How much chorus is heard" },
    { Param::phaserMix, "How much phaser is heard" },
    { Param::delayMix, "How much of the echoes is heard" },
    { Param::delayFeedback, "How long the echoes keep repeating" },
    { Param::delayDivision, "Time between echoes, in note lengths" },
    { Param::delayLow, "Lower corner of the echoes' band" },
    { Param::delayHigh, "Upper corner of the echoes' band" },
    { Param::reverbMix, "How much reverb is heard" },
    { Param::reverbSize, "Size of the reverb room" },
    { Param::reverbDamp, "How quickly the reverb loses its highs" },
    { Param::reverbPreDelay, "Time before the reverb starts" },
    { Param::reverbWidth, "Stereo width of the reverb" },
    { Param::outputGain, "Level of the whole output" },
    { Param::warmth, "Darker, softly driven sound" },
    { Param::drift, "Wider unison detune and vibrato at the pitch LFO's rate" },
    { Param::space, "More delay and reverb, in a larger room" },
    { Param::grit, "More drive and resonance" },
    { Param::width, "Wider unison spread and reverb" },
    { Param::vintage, "Gentle saturation, lower resolution and a little noise at the output" },
    { Param::bypass, "Switches the effects off" },
    { Param::step0, "Level of step 1: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step1, "Level of step 2: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step2, "Level of step 3: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step3, "Level of step 4: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step4, "Level of step 5: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step5, "Level of step 6: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step6, "Level of step 7: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step7, "Level of step 8: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step8, "Level of step 9: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step9, "Level of step 10: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step10, "Level of step 11: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step11, "Level of step 12: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step12, "Level of step 13: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step13, "Level of step 14: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step14, "Level of step 15: how long the arpeggiator's note and the gate stay open in that step" },
    { Param::step15, "Level of step 16: how long the arpeggiator's note and the gate stay open in that step" },
};
// A missing or extra row stops the build. Together with the order check below, this lets
// parameterHelp index the table directly instead of searching it.
static_assert(std::size(helpTable) == static_cast<size_t>(numParameters));

// Runs at compile time and walks every row, returning false at the first one whose parameter's
// index differs from its position. For example, swapping the osc1Wave and osc2Wave rows makes row
// 0 report index 1.
constexpr bool inTableOrder()
{
    for (size_t i = 0; i < std::size(helpTable); ++i)
        if (indexOf(helpTable[i].parameter) != static_cast<int>(i))
            return false;
    return true;
}
// Being a static_assert, a misordered row is a build error, so the phrase found at a parameter's
// index is always the one written for that parameter.
static_assert(inTableOrder(), "one phrase per parameter, in table order");

// A value's unit as a suffix: the table's unit up to its first comma (a
// rate's "Hz, or cycles per beat when synced" shows as Hz).
juce::String unitOf(Param p) { return juce::String(specOf(p).unit).upToFirstOccurrenceOf(",", false, false); }
} // namespace

// An O(1) lookup: the checks above guarantee that row i holds the parameter whose index is i. The
// text is never built at run time.
const char* parameterHelp(Param p) noexcept { return helpTable[static_cast<size_t>(indexOf(p))].phrase; }

// Chooses a format by the spec's kind. Booleans read On or Off, choices show their item text, and
// the output gain turns into decibels. Every other value is a number whose decimal count shrinks
// as its magnitude grows, followed by the spec's unit when it has one.
juce::String parameterValueText(Param p, float value)
{
    const auto& spec = specOf(p);
    if (spec.kind == ParamKind::Bool)
        return value > 0.5f ? "On" : "Off";
    if (spec.kind == ParamKind::Choice)
    {
        // Truncates toward zero and clamps into the item range. A value of 2.9 picks item 2, and a
        // stray -1 or a value past the end shows the first or last item instead of reading outside
        // the choices.
        const int item = juce::jlimit(0, choiceCount(spec) - 1, static_cast<int>(value));
        return spec.choices[static_cast<size_t>(item)];
    }
    if (p == Param::outputGain) // a linear factor, shown as decibels
        return value > 0.0f ? juce::String(20.0f * std::log10(value), 1) + " dB" : "-inf dB";
    const float magnitude = std::abs(value);
    // Decimals fall as the size grows: 12.5 keeps one and shows 12.5, 2.25 keeps two, and 0.125
    // keeps three. Values of 100 and above are given 0 decimals. The magnitude is used so that -25
    // gets the same single decimal as 25.
    auto text = juce::String(value, magnitude >= 100.0f ? 0 : (magnitude >= 10.0f ? 1 : (magnitude >= 1.0f ? 2 : 3)));
    const auto unit = unitOf(p);
    // A unitless parameter gets no trailing space. Otherwise the number and the unit are joined by
    // one space, as in 440 Hz.
    return unit.isEmpty() ? text : text + " " + unit;
}

juce::String parameterTooltip(Param p, float value)
{
    // Builds "Name: phrase. value". For example, a boolean at 1 ends in ". On". None of the
    // table's phrases ends with a full stop, so this join adds the only one.
    return juce::String(specOf(p).name) + ": " + parameterHelp(p) + ". " + parameterValueText(p, value);
}

} // namespace corvane::ui
