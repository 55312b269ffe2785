/*
 * Keeps every parameter in one X-macro table, CORVANE_PARAMETER_TABLE. The table is expanded
 * twice: once into the Param enumeration, whose values are the row indices, and once into the
 * constexpr parameterSpecs array. Names, IDs and order therefore all come from one list. Helper
 * functions map a Param to its index, its row, its ID string and its atomic raw value. The
 * modulation-slot and gate-step helpers compute a Param by arithmetic, which depends on how the
 * table is laid out. Compile-time checks pin that layout, the count of 91 and each choice row's
 * texts to the enumeration names the code reads them as, so a table edit that breaks any of these
 * fails to build.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/Choices.h"

#include <array>
#include <atomic>
#include <string_view>

namespace corvane
{

// Decides which JUCE parameter class createParameterLayout builds for a row, and how that row's
// default is read: a value in its own units, an item index, or a switch.
enum class ParamKind
{
    Float,
    Choice,
    Bool
};

/** One row of the parameter table: everything the layout, the processor and
    the editor need to know about a parameter. */
struct ParamSpec
{
    // The host-facing ID. It is produced from the table's first column with the # operator, so it
    // always spells the same as the Param enumerator.
    const char* id;
    const char* name;
    ParamKind kind;
    float minValue;
    float maxValue;
    float interval;     // 0 continuous, 1 whole numbers (floats and choices)
    float centre;       // skew centre of a float; only used when strictly inside the range
    float defaultValue; // own units; choice index; 0 or 1 for switches
    const char* unit;   // what a float's value counts, as a musician reads it; empty when a plain amount
    // Seven slots, which is the most any row uses (the sync divisions). Unused slots are null, and
    // choiceCount and choiceTextsAre rely on those nulls to find the end.
    std::array<const char*, 7> choices;
};

// Kept as a macro call inside each table row so its commas sit within parentheses and the whole
// list stays a single argument of P. It expands to the double braces that the aggregate
// initialisation of std::array needs.
#define CORVANE_CHOICES(...)                                                                                                     \
 {                                                                                                                               \
  {                                                                                                                              \
   __VA_ARGS__                                                                                                                   \
  }                                                                                                                              \
 }
// Empty braces value-initialise all seven choice slots to null, so choiceCount gives 0 for such a
// row.
#define CORVANE_NO_CHOICES                                                                                                       \
 {                                                                                                                               \
 }

// The one parameter table, in creation order (also the order of the
// processor's value pointers and of the host's parameter list). Columns: ID,
// display name, kind, minimum, maximum, interval, skew centre, default, unit,
// choice texts. A skew centre at or beyond an end of the range leaves the range linear.
// Everything that names a parameter in code is generated from this list.
// clang-format off
#define CORVANE_PARAMETER_TABLE(P) \
    P(osc1Wave, "Osc 1 Wave", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Saw", "Pulse", "Triangle", "Sine")) \
    P(osc2Wave, "Osc 2 Wave", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Saw", "Pulse", "Triangle", "Sine")) \
    P(osc1Level, "Osc 1 Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.7f, "", CORVANE_NO_CHOICES) \
    P(osc2Level, "Osc 2 Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "", CORVANE_NO_CHOICES) \
    P(subWave, "Sub Wave", Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Square", "Sine")) \
    P(subOctave, "Sub Octave", Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("-1", "-2")) \
    P(subLevel, "Sub Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, "", CORVANE_NO_CHOICES) \
    P(noiseType, "Noise Type", Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("White", "Pink")) \
    P(noiseLevel, "Noise Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(osc2Semis, "Osc 2 Semitones", Float, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "semitones", CORVANE_NO_CHOICES) \
    P(osc2Cents, "Osc 2 Cents", Float, -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, "cents", CORVANE_NO_CHOICES) \
    P(pulseWidth, "Pulse Width", Float, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, "", CORVANE_NO_CHOICES) \
    P(unison, "Unison Voices", Float, 1.0f, 7.0f, 1.0f, 1.0f, 1.0f, "voices", CORVANE_NO_CHOICES) \
    P(detune, "Unison Detune", Float, 0.0f, 50.0f, 0.0f, 1.0f, 10.0f, "cents", CORVANE_NO_CHOICES) \
    P(spread, "Stereo Spread", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "", CORVANE_NO_CHOICES) \
    P(filterType, "Filter Type", Choice, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Ladder 24", "State Variable 12")) \
    P(svMode, "SVF Mode", Choice, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Low Pass", "High Pass", "Band Pass")) \
    P(cutoff, "Cutoff", Float, 20.0f, 20000.0f, 0.0f, 1000.0f, 4000.0f, "Hz", CORVANE_NO_CHOICES) \
    P(resonance, "Resonance", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, "", CORVANE_NO_CHOICES) \
    P(drive, "Drive", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, "", CORVANE_NO_CHOICES) \
    P(keytrack, "Keytrack", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "", CORVANE_NO_CHOICES) \
    P(filterEnvAmount, "Filter Envelope", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.35f, "", CORVANE_NO_CHOICES) \
    P(ampA, "Amp Attack", Float, 0.001f, 10.0f, 0.0f, 0.1f, 0.01f, "s", CORVANE_NO_CHOICES) \
    P(ampD, "Amp Decay", Float, 0.001f, 10.0f, 0.0f, 0.5f, 0.2f, "s", CORVANE_NO_CHOICES) \
    P(ampS, "Amp Sustain", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(ampR, "Amp Release", Float, 0.001f, 15.0f, 0.0f, 0.5f, 0.3f, "s", CORVANE_NO_CHOICES) \
    P(filterA, "Filter Attack", Float, 0.001f, 10.0f, 0.0f, 0.1f, 0.01f, "s", CORVANE_NO_CHOICES) \
    P(filterD, "Filter Decay", Float, 0.001f, 10.0f, 0.0f, 0.5f, 0.25f, "s", CORVANE_NO_CHOICES) \
    P(filterS, "Filter Sustain", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.1f, "", CORVANE_NO_CHOICES) \
    P(filterR, "Filter Release", Float, 0.001f, 15.0f, 0.0f, 0.5f, 0.3f, "s", CORVANE_NO_CHOICES) \
    P(lfo1Rate, "Pitch LFO Rate", Float, 0.02f, 20.0f, 0.0f, 2.0f, 4.0f, "Hz, or cycles per beat when synced", CORVANE_NO_CHOICES) \
    P(lfo1Depth, "Pitch LFO Depth", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(lfo1Sync, "Pitch LFO Sync", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(lfo2Rate, "Filter LFO Rate", Float, 0.02f, 20.0f, 0.0f, 2.0f, 0.3f, "Hz, or cycles per beat when synced", CORVANE_NO_CHOICES) \
    P(lfo2Depth, "Filter LFO Depth", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(lfo2Sync, "Filter LFO Sync", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(mod1Source, "Mod 1 Source", Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO")) \
    P(mod1Dest, "Mod 1 Destination", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Pitch", "Cutoff", "Level", "Pan")) \
    P(mod1Amount, "Mod 1 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(mod2Source, "Mod 2 Source", Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO")) \
    P(mod2Dest, "Mod 2 Destination", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Pitch", "Cutoff", "Level", "Pan")) \
    P(mod2Amount, "Mod 2 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(mod3Source, "Mod 3 Source", Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO")) \
    P(mod3Dest, "Mod 3 Destination", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Pitch", "Cutoff", "Level", "Pan")) \
    P(mod3Amount, "Mod 3 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(mod4Source, "Mod 4 Source", Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO")) \
    P(mod4Dest, "Mod 4 Destination", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Pitch", "Cutoff", "Level", "Pan")) \
    P(mod4Amount, "Mod 4 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(voiceMode, "Voice Mode", Choice, 0.0f, 3.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Poly", "Mono", "Legato", "Unison")) \
    P(polyphony, "Polyphony", Float, 1.0f, 16.0f, 1.0f, 1.0f, 16.0f, "voices", CORVANE_NO_CHOICES) \
    P(arpOn, "Arpeggiator", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(arpMode, "Arp Mode", Choice, 0.0f, 4.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_CHOICES("Up", "Down", "UpDown", "Random", "Chord")) \
    P(arpRate, "Arp Rate", Choice, 0.0f, 6.0f, 1.0f, 1.0f, 4.0f, "", CORVANE_CHOICES("1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T")) \
    P(arpLatch, "Arp Latch", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(gateOn, "Trance Gate", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(chorusMix, "Chorus Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(phaserMix, "Phaser Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(delayMix, "Delay Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(delayFeedback, "Delay Feedback", Float, 0.0f, 0.92f, 0.0f, 1.0f, 0.35f, "", CORVANE_NO_CHOICES) \
    P(delayDivision, "Delay Division", Choice, 0.0f, 6.0f, 1.0f, 1.0f, 3.0f, "", CORVANE_CHOICES("1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T")) \
    P(delayLow, "Delay High Pass", Float, 20.0f, 2000.0f, 0.0f, 300.0f, 100.0f, "Hz", CORVANE_NO_CHOICES) \
    P(delayHigh, "Delay Low Pass", Float, 1000.0f, 20000.0f, 0.0f, 4000.0f, 8000.0f, "Hz", CORVANE_NO_CHOICES) \
    P(reverbMix, "Reverb Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(reverbSize, "Reverb Size", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.55f, "", CORVANE_NO_CHOICES) \
    P(reverbDamp, "Reverb Damp", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.4f, "", CORVANE_NO_CHOICES) \
    P(reverbPreDelay, "Reverb Pre Delay", Float, 0.0f, 200.0f, 0.0f, 1.0f, 20.0f, "ms", CORVANE_NO_CHOICES) \
    P(reverbWidth, "Reverb Width", Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "", CORVANE_NO_CHOICES) \
    P(outputGain, "Output", Float, 0.0f, 2.0f, 0.0f, 1.0f, 0.8f, "linear gain factor", CORVANE_NO_CHOICES) \
    P(warmth, "Warmth", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(drift, "Drift", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, "", CORVANE_NO_CHOICES) \
    P(space, "Space", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(grit, "Grit", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(width, "Width", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "", CORVANE_NO_CHOICES) \
    P(vintage, "Vintage", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(bypass, "FX Bypass", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "", CORVANE_NO_CHOICES) \
    P(step0, "Step 1 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step1, "Step 2 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step2, "Step 3 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step3, "Step 4 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step4, "Step 5 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step5, "Step 6 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step6, "Step 7 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step7, "Step 8 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step8, "Step 9 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step9, "Step 10 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step10, "Step 11 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step11, "Step 12 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step12, "Step 13 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step13, "Step 14 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step14, "Step 15 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES) \
    P(step15, "Step 16 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "", CORVANE_NO_CHOICES)
// clang-format on

/** A parameter by name: Param::cutoff is the cutoff's position in the table. */
enum class Param : int
{
// Each row becomes one enumerator in table order, so an enumerator's value is its row index. The
// variadic parameter swallows every column after the ID.
#define CORVANE_PARAM_ENUM(id, ...) id,
    CORVANE_PARAMETER_TABLE(CORVANE_PARAM_ENUM)
#undef CORVANE_PARAM_ENUM
};

/** The 91 parameters in creation order. */
inline constexpr std::array<ParamSpec, 91> parameterSpecs{ {
#define CORVANE_PARAM_SPEC(id, name, kind, minimum, maximum, interval, centre, byDefault, unit, choiceTexts)                     \
 { #id, name, ParamKind::kind, minimum, maximum, interval, centre, byDefault, unit, choiceTexts },
    CORVANE_PARAMETER_TABLE(CORVANE_PARAM_SPEC)
#undef CORVANE_PARAM_SPEC
} };

// The count is taken from the array itself rather than written by hand. The static_assert below
// still pins it at 91, so adding a row means updating that check as well.
constexpr int numParameters = static_cast<int>(parameterSpecs.size());

/** Position of a parameter in the table. */
constexpr int indexOf(Param p) noexcept { return static_cast<int>(p); }

/** The table row of a parameter. */
constexpr const ParamSpec& specOf(Param p) noexcept { return parameterSpecs[static_cast<size_t>(p)]; }

/** Modulation slot 0..3: its source, destination and amount parameters. */
constexpr Param modSourceParam(int slot) noexcept { return static_cast<Param>(indexOf(Param::mod1Source) + 3 * slot); }
// Each slot takes three consecutive rows: source, destination, amount. Slot s has its source at
// 36+3s, its destination at 37+3s and its amount at 38+3s. Example: modDestParam(2) is 37+6 = 43,
// which is mod3Dest. The slot number is not checked, so a value outside 0..3 gives some other
// parameter.
constexpr Param modDestParam(int slot) noexcept { return static_cast<Param>(indexOf(Param::mod1Dest) + 3 * slot); }
// Same stride of three, starting from mod1Amount (38). Example: modAmountParam(1) is 41, which is
// mod2Amount.
constexpr Param modAmountParam(int slot) noexcept { return static_cast<Param>(indexOf(Param::mod1Amount) + 3 * slot); }

/** Gate step 0..15: its level parameter. */
constexpr Param stepParam(int step) noexcept { return static_cast<Param>(indexOf(Param::step0) + step); }

// The code relies on the count, on where each block of the table starts, and
// on the modulation slots and gate steps lying evenly spaced.
static_assert(numParameters == 91);
// These checks fix the first and last index of each block of the table. A row added, removed or
// moved before a block fails the build here, and every piece of code that relies on that position
// should be checked before the numbers are changed.
static_assert(indexOf(Param::osc1Wave) == 0 && indexOf(Param::spread) == 14, "oscillators and unison");
static_assert(indexOf(Param::filterType) == 15 && indexOf(Param::filterEnvAmount) == 21, "filter");
static_assert(indexOf(Param::ampA) == 22 && indexOf(Param::filterR) == 29, "envelopes");
static_assert(indexOf(Param::lfo1Rate) == 30 && indexOf(Param::lfo2Sync) == 35, "LFOs");
static_assert(indexOf(Param::mod1Source) == 36 && indexOf(Param::mod4Amount) == 47, "modulation slots");
// Checks the stride of three at the last slot and at a middle slot. A row placed between two slots
// breaks this even if the block's end index still matches.
static_assert(modSourceParam(3) == Param::mod4Source && modDestParam(3) == Param::mod4Dest &&
                  modAmountParam(3) == Param::mod4Amount && modDestParam(1) == Param::mod2Dest,
              "each modulation slot is source, destination, amount");
static_assert(indexOf(Param::voiceMode) == 48 && indexOf(Param::polyphony) == 49, "voices");
static_assert(indexOf(Param::arpOn) == 50 && indexOf(Param::gateOn) == 54, "arpeggiator and gate");
// The effects rows run from chorusMix at 55 to outputGain at 67, 13 rows in all, and the macros
// start right after them.
static_assert(indexOf(Param::chorusMix) == 55 && indexOf(Param::outputGain) == 67, "effects and output");
static_assert(indexOf(Param::warmth) == 68 && indexOf(Param::width) == 72, "macros");
static_assert(indexOf(Param::vintage) == 73 && indexOf(Param::bypass) == 74, "switches");
// step0 sits at 75 and step15 at 90, which is 75+15 and the table's last row. The sixteen steps
// are therefore contiguous, and stepParam's addition can never run past the table.
static_assert(indexOf(Param::step0) == 75 && stepParam(15) == Param::step15 && indexOf(Param::step15) == 90, "gate steps");
// Confirms that the # operator turned the enumerator names into the expected ID strings, both at a
// row in the middle of the table and at the last row.
static_assert(std::string_view(specOf(Param::cutoff).id) == "cutoff" && std::string_view(specOf(Param::step15).id) == "step15");

/** True when a choice parameter's texts are exactly the names, in count and order. */
template <size_t N> constexpr bool choiceTextsAre(Param p, const std::array<const char*, N>& names) noexcept
{
    // The seven choice slots of the parameter's table row.
    const auto& texts = specOf(p).choices;
    // Rejects the row if it is not a choice, if there are more names than slots, or if the row has
    // more texts than names (slot N is non-null). Example: svMode checked against only {"Low
    // Pass", "High Pass"} has N=2, and texts[2] is "Band Pass", so the result is false. When N is
    // 7 there is no slot after the names left to check.
    if (specOf(p).kind != ParamKind::Choice || N > texts.size() || (N < texts.size() && texts[N] != nullptr))
        return false;
    // Compares the text of each string rather than its pointer, so separate literals with the same
    // spelling match. A null before slot N means the row has fewer texts than names, and the check
    // fails.
    for (size_t i = 0; i < N; ++i)
        if (texts[i] == nullptr || std::string_view(texts[i]) != std::string_view(names[i]))
            return false;
    // Reached only when the first N texts equal the names one for one and nothing follows them.
    return true;
}

// Every choice parameter and the enumeration the code reads it as agree.
static_assert(choiceTextsAre(Param::osc1Wave, oscWaveNames) && choiceTextsAre(Param::osc2Wave, oscWaveNames));
// Each choice parameter is checked against the name array of the enumeration it is read as.
// Renaming, adding or reordering an item on only one side fails the build.
static_assert(choiceTextsAre(Param::subWave, subWaveNames) && choiceTextsAre(Param::subOctave, subOctaveNames));
static_assert(choiceTextsAre(Param::noiseType, noiseTypeNames) && choiceTextsAre(Param::filterType, filterTypeNames));
static_assert(choiceTextsAre(Param::svMode, svfModeNames) && choiceTextsAre(Param::voiceMode, voiceModeNames));
// All four modulation sources are checked against the same modSourceNames, so a source index means
// the same thing in every slot.
static_assert(choiceTextsAre(Param::mod1Source, modSourceNames) && choiceTextsAre(Param::mod4Source, modSourceNames));
static_assert(choiceTextsAre(Param::mod2Source, modSourceNames) && choiceTextsAre(Param::mod3Source, modSourceNames));
// Likewise, all four modulation destinations share modDestNames.
static_assert(choiceTextsAre(Param::mod1Dest, modDestNames) && choiceTextsAre(Param::mod4Dest, modDestNames));
static_assert(choiceTextsAre(Param::mod2Dest, modDestNames) && choiceTextsAre(Param::mod3Dest, modDestNames));
static_assert(choiceTextsAre(Param::arpMode, arpModeNames));
// arpRate and delayDivision both use syncDivisionNames, so one division index selects the same
// musical length in the arpeggiator and in the delay.
static_assert(choiceTextsAre(Param::arpRate, syncDivisionNames) && choiceTextsAre(Param::delayDivision, syncDivisionNames));

/** The parameters' atomic raw values (own units), in table order. */
using RawParameters = std::array<std::atomic<float>*, numParameters>;

/** A parameter's atomic raw value among them. */
inline std::atomic<float>* rawOf(const RawParameters& raw, Param p) noexcept { return raw[static_cast<size_t>(indexOf(p))]; }

/** The 91 parameter IDs in creation order. */
extern const std::array<const char*, numParameters> parameterIds;

/** ID string at index 0..90. */
const char* parameterIdAt(int index);

/** ID string of a parameter. */
constexpr const char* idOf(Param p) noexcept { return specOf(p).id; }

/** Index of an ID, or -1 when no parameter has it. */
int parameterIndexOf(const juce::String& id);

/** Number of choice items of a choice parameter (0 otherwise). */
int choiceCount(const ParamSpec& spec);

/** The choice texts of a choice parameter, in item order. */
juce::StringArray choiceTexts(const ParamSpec& spec);

/** The range a float parameter is created with (interval and skew applied). */
juce::NormalisableRange<float> makeRange(const ParamSpec& spec);

/** Builds the 91 parameters, in index order. With unit labels, each float
    parameter that has a unit carries it as its label. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(bool withUnitLabels);

} // namespace corvane
