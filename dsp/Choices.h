#pragma once

#include <array>
#include <cstddef>

namespace corvane
{

// One enumeration per choice parameter, in the order of its choice texts; the
// parameter table checks at compile time that its texts agree with the names
// here in count and order. A choice is read as its item index, truncated
// toward zero and held to the enumeration's range (choiceOf).

enum class OscWave
{
    saw,
    pulse,
    triangle,
    sine
};
inline constexpr std::array<const char*, 4> oscWaveNames{ "Saw", "Pulse", "Triangle", "Sine" };

enum class SubWave
{
    square,
    sine
};
inline constexpr std::array<const char*, 2> subWaveNames{ "Square", "Sine" };

/** Octaves below oscillator 1. */
enum class SubOctave
{
    one,
    two
};
inline constexpr std::array<const char*, 2> subOctaveNames{ "-1", "-2" };

enum class NoiseType
{
    white,
    pink
};
inline constexpr std::array<const char*, 2> noiseTypeNames{ "White", "Pink" };

enum class FilterType
{
    ladder24,
    stateVariable12
};
inline constexpr std::array<const char*, 2> filterTypeNames{ "Ladder 24", "State Variable 12" };

enum class SvfMode
{
    lowPass,
    highPass,
    bandPass
};
inline constexpr std::array<const char*, 3> svfModeNames{ "Low Pass", "High Pass", "Band Pass" };

enum class VoiceMode
{
    poly,
    mono,
    legato,
    unison
};
inline constexpr std::array<const char*, 4> voiceModeNames{ "Poly", "Mono", "Legato", "Unison" };

enum class ModSource
{
    off,
    velocity,
    filterEnv,
    pitchLfo,
    filterLfo
};
inline constexpr std::array<const char*, 5> modSourceNames{ "Off", "Velocity", "Filter Env", "Pitch LFO", "Filter LFO" };

enum class ModDest
{
    pitch,
    cutoff,
    level,
    pan
};
inline constexpr std::array<const char*, 4> modDestNames{ "Pitch", "Cutoff", "Level", "Pan" };

enum class ArpMode
{
    up,
    down,
    upDown,
    random,
    chord
};
inline constexpr std::array<const char*, 5> arpModeNames{ "Up", "Down", "UpDown", "Random", "Chord" };

/** A note length for the arpeggiator's rate and the delay (lengths in syncDivisionBeats). */
enum class SyncDivision
{
    whole,
    half,
    quarter,
    eighth,
    sixteenth,
    eighthTriplet,
    sixteenthTriplet
};
inline constexpr std::array<const char*, 7> syncDivisionNames{ "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T" };

/** The item lengths, in beats (a beat is a quarter note), of the SyncDivision choices. */
inline constexpr std::array<float, 7> syncDivisionBeats{ 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.33333334f, 0.16666667f };

/** The choice texts of an enumeration, in item order. */
constexpr const auto& namesOf(OscWave) noexcept { return oscWaveNames; }
constexpr const auto& namesOf(SubWave) noexcept { return subWaveNames; }
constexpr const auto& namesOf(SubOctave) noexcept { return subOctaveNames; }
constexpr const auto& namesOf(NoiseType) noexcept { return noiseTypeNames; }
constexpr const auto& namesOf(FilterType) noexcept { return filterTypeNames; }
constexpr const auto& namesOf(SvfMode) noexcept { return svfModeNames; }
constexpr const auto& namesOf(VoiceMode) noexcept { return voiceModeNames; }
constexpr const auto& namesOf(ModSource) noexcept { return modSourceNames; }
constexpr const auto& namesOf(ModDest) noexcept { return modDestNames; }
constexpr const auto& namesOf(ArpMode) noexcept { return arpModeNames; }
constexpr const auto& namesOf(SyncDivision) noexcept { return syncDivisionNames; }

/** The number of items of a choice enumeration. */
template <typename Choice> constexpr int itemCount() noexcept { return static_cast<int>(namesOf(Choice{}).size()); }

/** A choice from its raw parameter value: truncated toward zero, held to the items. */
template <typename Choice> constexpr Choice choiceOf(float rawValue) noexcept
{
    const int index = static_cast<int>(rawValue);
    constexpr int last = itemCount<Choice>() - 1;
    return static_cast<Choice>(index < 0 ? 0 : (index > last ? last : index));
}

/** The item index of a choice. */
template <typename Choice> constexpr int choiceIndex(Choice choice) noexcept { return static_cast<int>(choice); }

/** A note length in beats. */
constexpr float beatsOf(SyncDivision division) noexcept { return syncDivisionBeats[static_cast<size_t>(choiceIndex(division))]; }

} // namespace corvane
