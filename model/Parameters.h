#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PluginChoices.h"

#include <array>
#include <atomic>
#include <string_view>

namespace corvane
{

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
    const char* id;
    const char* name;
    ParamKind kind;
    float minValue;
    float maxValue;
    float interval;     // 0 continuous, 1 whole numbers (floats and choices)
    float centre;       // skew centre of a float; only used when strictly inside the range
    float defaultValue; // own units; choice index; 0 or 1 for switches
    const char* unit;   // what a float's value counts, as a musician reads it; empty when a plain amount
    std::array<const char*, 7> choices;
};

// The one parameter table, in creation order (also the order of the
// processor's value pointers and of the host's parameter list). Rows P: ID,
// display name, kind (Float or Bool), minimum, maximum, interval, skew centre,
// default, unit. A skew centre at or beyond an end of the range leaves the
// range linear. Rows C, the choices: ID, display name, the choice (whose
// definition gives the items, their texts and so the range), the default
// item by its enumerator.
// Everything that names a parameter in code is generated from this list.
// clang-format off
#define CORVANE_PARAMETER_TABLE(P, C) \
    C(osc1Wave, "Osc 1 Wave", OscWave, saw) \
    C(osc2Wave, "Osc 2 Wave", OscWave, saw) \
    P(osc1Level, "Osc 1 Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.7f, "") \
    P(osc2Level, "Osc 2 Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "") \
    C(subWave, "Sub Wave", SubWave, square) \
    C(subOctave, "Sub Octave", SubOctave, one) \
    P(subLevel, "Sub Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, "") \
    C(noiseType, "Noise Type", NoiseType, white) \
    P(noiseLevel, "Noise Level", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(osc2Semis, "Osc 2 Semitones", Float, -24.0f, 24.0f, 1.0f, 1.0f, 0.0f, "semitones") \
    P(osc2Cents, "Osc 2 Cents", Float, -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, "cents") \
    P(pulseWidth, "Pulse Width", Float, 0.05f, 0.95f, 0.0f, 1.0f, 0.5f, "") \
    P(unison, "Unison Voices", Float, 1.0f, 7.0f, 1.0f, 1.0f, 1.0f, "voices") \
    P(detune, "Unison Detune", Float, 0.0f, 50.0f, 0.0f, 1.0f, 10.0f, "cents") \
    P(spread, "Stereo Spread", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "") \
    C(filterType, "Filter Type", FilterType, ladder24) \
    C(svMode, "SVF Mode", SvfMode, lowPass) \
    P(cutoff, "Cutoff", Float, 20.0f, 20000.0f, 0.0f, 1000.0f, 4000.0f, "Hz") \
    P(resonance, "Resonance", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, "") \
    P(drive, "Drive", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.15f, "") \
    P(keytrack, "Keytrack", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "") \
    P(filterEnvAmount, "Filter Envelope", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.35f, "") \
    P(ampA, "Amp Attack", Float, 0.001f, 10.0f, 0.0f, 0.1f, 0.01f, "s") \
    P(ampD, "Amp Decay", Float, 0.001f, 10.0f, 0.0f, 0.5f, 0.2f, "s") \
    P(ampS, "Amp Sustain", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(ampR, "Amp Release", Float, 0.001f, 15.0f, 0.0f, 0.5f, 0.3f, "s") \
    P(filterA, "Filter Attack", Float, 0.001f, 10.0f, 0.0f, 0.1f, 0.01f, "s") \
    P(filterD, "Filter Decay", Float, 0.001f, 10.0f, 0.0f, 0.5f, 0.25f, "s") \
    P(filterS, "Filter Sustain", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.1f, "") \
    P(filterR, "Filter Release", Float, 0.001f, 15.0f, 0.0f, 0.5f, 0.3f, "s") \
    P(lfo1Rate, "Pitch LFO Rate", Float, 0.02f, 20.0f, 0.0f, 2.0f, 4.0f, "Hz, or cycles per beat when synced") \
    P(lfo1Depth, "Pitch LFO Depth", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(lfo1Sync, "Pitch LFO Sync", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    P(lfo2Rate, "Filter LFO Rate", Float, 0.02f, 20.0f, 0.0f, 2.0f, 0.3f, "Hz, or cycles per beat when synced") \
    P(lfo2Depth, "Filter LFO Depth", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(lfo2Sync, "Filter LFO Sync", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    C(mod1Source, "Mod 1 Source", ModSource, off) \
    C(mod1Dest, "Mod 1 Destination", ModDest, pitch) \
    P(mod1Amount, "Mod 1 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    C(mod2Source, "Mod 2 Source", ModSource, off) \
    C(mod2Dest, "Mod 2 Destination", ModDest, pitch) \
    P(mod2Amount, "Mod 2 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    C(mod3Source, "Mod 3 Source", ModSource, off) \
    C(mod3Dest, "Mod 3 Destination", ModDest, pitch) \
    P(mod3Amount, "Mod 3 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    C(mod4Source, "Mod 4 Source", ModSource, off) \
    C(mod4Dest, "Mod 4 Destination", ModDest, pitch) \
    P(mod4Amount, "Mod 4 Amount", Float, -1.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    C(voiceMode, "Voice Mode", VoiceMode, poly) \
    P(polyphony, "Polyphony", Float, 1.0f, 16.0f, 1.0f, 1.0f, 16.0f, "voices") \
    P(arpOn, "Arpeggiator", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    C(arpMode, "Arp Mode", ArpMode, up) \
    C(arpRate, "Arp Rate", SyncDivision, sixteenth) \
    P(arpLatch, "Arp Latch", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    P(gateOn, "Trance Gate", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    P(chorusMix, "Chorus Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(phaserMix, "Phaser Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(delayMix, "Delay Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(delayFeedback, "Delay Feedback", Float, 0.0f, 0.92f, 0.0f, 1.0f, 0.35f, "") \
    C(delayDivision, "Delay Division", SyncDivision, eighth) \
    P(delayLow, "Delay High Pass", Float, 20.0f, 2000.0f, 0.0f, 300.0f, 100.0f, "Hz") \
    P(delayHigh, "Delay Low Pass", Float, 1000.0f, 20000.0f, 0.0f, 4000.0f, 8000.0f, "Hz") \
    P(reverbMix, "Reverb Mix", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(reverbSize, "Reverb Size", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.55f, "") \
    P(reverbDamp, "Reverb Damp", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.4f, "") \
    P(reverbPreDelay, "Reverb Pre Delay", Float, 0.0f, 200.0f, 0.0f, 1.0f, 20.0f, "ms") \
    P(reverbWidth, "Reverb Width", Float, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, "") \
    P(outputGain, "Output", Float, 0.0f, 2.0f, 0.0f, 1.0f, 0.8f, "linear gain factor") \
    P(warmth, "Warmth", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(drift, "Drift", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.2f, "") \
    P(space, "Space", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(grit, "Grit", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, "") \
    P(width, "Width", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, "") \
    P(vintage, "Vintage", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    P(bypass, "FX Bypass", Bool, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, "") \
    P(step0, "Step 1 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step1, "Step 2 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step2, "Step 3 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step3, "Step 4 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step4, "Step 5 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step5, "Step 6 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step6, "Step 7 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step7, "Step 8 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step8, "Step 9 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step9, "Step 10 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step10, "Step 11 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step11, "Step 12 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step12, "Step 13 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step13, "Step 14 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step14, "Step 15 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "") \
    P(step15, "Step 16 Gate", Float, 0.0f, 1.0f, 0.0f, 1.0f, 0.75f, "")
// clang-format on

/** A parameter by name: Param::cutoff is the cutoff's position in the table. */
enum class Param : int
{
#define CORVANE_PARAM_ENUM(id, ...) id,
    CORVANE_PARAMETER_TABLE(CORVANE_PARAM_ENUM, CORVANE_PARAM_ENUM)
#undef CORVANE_PARAM_ENUM
};

/** A choice's texts as a table row holds them: in item order, then empty. */
template <typename Choice> constexpr std::array<const char*, 7> choiceRowTexts() noexcept
{
    static_assert(itemCount<Choice>() <= 7, "a table row holds at most seven items");
    std::array<const char*, 7> texts{};
    for (size_t i = 0; i < choiceTextsOf<Choice>().size(); ++i)
        texts[i] = choiceTextsOf<Choice>()[i];
    return texts;
}

/** The 91 parameters in creation order. */
inline constexpr std::array<ParamSpec, 91> parameterSpecs{ {
#define CORVANE_PARAM_SPEC(id, name, kind, minimum, maximum, interval, centre, byDefault, unit)                                  \
 { #id, name, ParamKind::kind, minimum, maximum, interval, centre, byDefault, unit, {} },
#define CORVANE_CHOICE_SPEC(id, name, ChoiceType, byDefault)                                                                     \
 { #id,                                                                                                                          \
   name,                                                                                                                         \
   ParamKind::Choice,                                                                                                            \
   0.0f,                                                                                                                         \
   static_cast<float>(itemCount<ChoiceType>() - 1),                                                                              \
   1.0f,                                                                                                                         \
   1.0f,                                                                                                                         \
   static_cast<float>(choiceIndex(ChoiceType::byDefault)),                                                                       \
   "",                                                                                                                           \
   choiceRowTexts<ChoiceType>() },
    CORVANE_PARAMETER_TABLE(CORVANE_PARAM_SPEC, CORVANE_CHOICE_SPEC)
#undef CORVANE_PARAM_SPEC
#undef CORVANE_CHOICE_SPEC
} };

constexpr int numParameters = static_cast<int>(parameterSpecs.size());

/** A parameter that takes any value in its range: not a switch, a choice or a
    whole number (those move in steps). */
constexpr bool isContinuous(const ParamSpec& spec) noexcept { return spec.kind == ParamKind::Float && !(spec.interval > 0.0f); }

/** Position of a parameter in the table. */
constexpr int indexOf(Param p) noexcept { return static_cast<int>(p); }

/** The table row of a parameter. */
constexpr const ParamSpec& specOf(Param p) noexcept { return parameterSpecs[static_cast<size_t>(p)]; }

/** Modulation slot 0..3: its source, destination and amount parameters. */
constexpr Param modSourceParam(int slot) noexcept { return static_cast<Param>(indexOf(Param::mod1Source) + 3 * slot); }
constexpr Param modDestParam(int slot) noexcept { return static_cast<Param>(indexOf(Param::mod1Dest) + 3 * slot); }
constexpr Param modAmountParam(int slot) noexcept { return static_cast<Param>(indexOf(Param::mod1Amount) + 3 * slot); }

/** Gate step 0..15: its level parameter. */
constexpr Param stepParam(int step) noexcept { return static_cast<Param>(indexOf(Param::step0) + step); }

// The code relies on the count, on where each block of the table starts, and
// on the modulation slots and gate steps lying evenly spaced.
static_assert(numParameters == 91);
static_assert(indexOf(Param::osc1Wave) == 0 && indexOf(Param::spread) == 14, "oscillators and unison");
static_assert(indexOf(Param::filterType) == 15 && indexOf(Param::filterEnvAmount) == 21, "filter");
static_assert(indexOf(Param::ampA) == 22 && indexOf(Param::filterR) == 29, "envelopes");
static_assert(indexOf(Param::lfo1Rate) == 30 && indexOf(Param::lfo2Sync) == 35, "LFOs");
static_assert(indexOf(Param::mod1Source) == 36 && indexOf(Param::mod4Amount) == 47, "modulation slots");
static_assert(modSourceParam(3) == Param::mod4Source && modDestParam(3) == Param::mod4Dest &&
                  modAmountParam(3) == Param::mod4Amount && modDestParam(1) == Param::mod2Dest,
              "each modulation slot is source, destination, amount");
static_assert(indexOf(Param::voiceMode) == 48 && indexOf(Param::polyphony) == 49, "voices");
static_assert(indexOf(Param::arpOn) == 50 && indexOf(Param::gateOn) == 54, "arpeggiator and gate");
static_assert(indexOf(Param::chorusMix) == 55 && indexOf(Param::outputGain) == 67, "effects and output");
static_assert(indexOf(Param::warmth) == 68 && indexOf(Param::width) == 72, "macros");
static_assert(indexOf(Param::vintage) == 73 && indexOf(Param::bypass) == 74, "switches");
static_assert(indexOf(Param::step0) == 75 && stepParam(15) == Param::step15 && indexOf(Param::step15) == 90, "gate steps");
static_assert(std::string_view(specOf(Param::cutoff).id) == "cutoff" && std::string_view(specOf(Param::step15).id) == "step15");

/** The parameters' atomic raw values (own units), in table order. */
using RawParameters = std::array<std::atomic<float>*, numParameters>;

/** A parameter's atomic raw value among them. */
inline std::atomic<float>* rawOf(const RawParameters& raw, Param p) noexcept { return raw[static_cast<size_t>(indexOf(p))]; }

/** Every parameter's value in its own units, as the audio thread reads them
    once for a block (or a piece of one): the record the engine's, the
    arpeggiator's, the effects' and the output stage's settings are built
    from, so that no stage reads the parameter state itself. A value the host
    changes during the block is heard from the next one. */
struct ParameterValues
{
    std::array<float, numParameters> values{};

    float operator[](Param p) const noexcept { return values[static_cast<size_t>(indexOf(p))]; }
    /** A switch's state. */
    bool isOn(Param p) const noexcept { return (*this)[p] > 0.5f; }

    /** Loads every value from the parameter state's atomics (audio thread). */
    void read(const RawParameters& raw) noexcept
    {
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = raw[i]->load(std::memory_order_relaxed);
    }
};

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
