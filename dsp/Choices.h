#pragma once

#include <array>
#include <cstddef>

namespace corvane
{

// A choice is defined once, as one list of its items in order: each item's
// enumerator beside its text (the text a host and the editor show). From that
// list come the enumeration the code reads and the texts the parameter table
// gives the parameter, so the two can never disagree. A choice is read as its
// item index, truncated toward zero and held to the items (choiceOf).

/** The item texts of a choice, in item order (specialised by CORVANE_DEFINE_CHOICE). */
template <typename Choice> struct ChoiceItems;

#define CORVANE_CHOICE_ENUMERATOR(name, text) name,
#define CORVANE_CHOICE_TEXT(name, text) text,

/** Defines the enumeration Type and its item texts from ITEMS(X), a list of
    X(enumerator, "Text") in item order. */
#define CORVANE_DEFINE_CHOICE(Type, ITEMS)                                                                                       \
 enum class Type                                                                                                                 \
 {                                                                                                                               \
     ITEMS(CORVANE_CHOICE_ENUMERATOR)                                                                                            \
 };                                                                                                                              \
 template <> struct ChoiceItems<Type>                                                                                            \
 {                                                                                                                               \
  static constexpr std::array texts{ ITEMS(CORVANE_CHOICE_TEXT) };                                                               \
 };

// The choices the engine reads.
#define CORVANE_OSC_WAVE_ITEMS(X) X(saw, "Saw") X(pulse, "Pulse") X(triangle, "Triangle") X(sine, "Sine")
CORVANE_DEFINE_CHOICE(OscWave, CORVANE_OSC_WAVE_ITEMS)

#define CORVANE_SUB_WAVE_ITEMS(X) X(square, "Square") X(sine, "Sine")
CORVANE_DEFINE_CHOICE(SubWave, CORVANE_SUB_WAVE_ITEMS)

// Octaves below oscillator 1.
#define CORVANE_SUB_OCTAVE_ITEMS(X) X(one, "-1") X(two, "-2")
CORVANE_DEFINE_CHOICE(SubOctave, CORVANE_SUB_OCTAVE_ITEMS)

#define CORVANE_NOISE_TYPE_ITEMS(X) X(white, "White") X(pink, "Pink")
CORVANE_DEFINE_CHOICE(NoiseType, CORVANE_NOISE_TYPE_ITEMS)

#define CORVANE_FILTER_TYPE_ITEMS(X) X(ladder24, "Ladder 24") X(stateVariable12, "State Variable 12")
CORVANE_DEFINE_CHOICE(FilterType, CORVANE_FILTER_TYPE_ITEMS)

#define CORVANE_SVF_MODE_ITEMS(X) X(lowPass, "Low Pass") X(highPass, "High Pass") X(bandPass, "Band Pass")
CORVANE_DEFINE_CHOICE(SvfMode, CORVANE_SVF_MODE_ITEMS)

#define CORVANE_VOICE_MODE_ITEMS(X) X(poly, "Poly") X(mono, "Mono") X(legato, "Legato") X(unison, "Unison")
CORVANE_DEFINE_CHOICE(VoiceMode, CORVANE_VOICE_MODE_ITEMS)

#define CORVANE_MOD_SOURCE_ITEMS(X)                                                                                              \
 X(off, "Off") X(velocity, "Velocity") X(filterEnv, "Filter Env") X(pitchLfo, "Pitch LFO") X(filterLfo, "Filter LFO")
CORVANE_DEFINE_CHOICE(ModSource, CORVANE_MOD_SOURCE_ITEMS)

#define CORVANE_MOD_DEST_ITEMS(X) X(pitch, "Pitch") X(cutoff, "Cutoff") X(level, "Level") X(pan, "Pan")
CORVANE_DEFINE_CHOICE(ModDest, CORVANE_MOD_DEST_ITEMS)

/** The oscillator wave a sub wave plays: a square is a pulse at half duty. */
constexpr OscWave oscWaveOf(SubWave wave) noexcept { return wave == SubWave::square ? OscWave::pulse : OscWave::sine; }

/** The texts of a choice's items, in item order. */
template <typename Choice> constexpr const auto& choiceTextsOf() noexcept { return ChoiceItems<Choice>::texts; }

/** The number of items of a choice. */
template <typename Choice> constexpr int itemCount() noexcept { return static_cast<int>(ChoiceItems<Choice>::texts.size()); }

/** A choice from its raw parameter value: truncated toward zero, held to the items. */
template <typename Choice> constexpr Choice choiceOf(float rawValue) noexcept
{
    const int index = static_cast<int>(rawValue);
    constexpr int last = itemCount<Choice>() - 1;
    return static_cast<Choice>(index < 0 ? 0 : (index > last ? last : index));
}

/** The item index of a choice. */
template <typename Choice> constexpr int choiceIndex(Choice choice) noexcept { return static_cast<int>(choice); }

} // namespace corvane
