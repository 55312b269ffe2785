#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace corvane
{

constexpr int numParameters = 91;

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
    std::array<const char*, 7> choices;
};

/** The 91 parameters in creation order (also the order of rawParameters). */
extern const std::array<ParamSpec, numParameters> parameterSpecs;

/** The 91 parameter IDs in creation order. */
extern const std::array<const char*, numParameters> parameterIds;

/** ID string at index 0..90. */
const char* parameterIdAt(int index);

/** Index of an ID, or -1 when no parameter has it. */
int parameterIndexOf(const juce::String& id);

/** Number of choice items of a choice parameter (0 otherwise). */
int choiceCount(const ParamSpec& spec);

/** The range a float parameter is created with (interval and skew applied). */
juce::NormalisableRange<float> makeRange(const ParamSpec& spec);

/** Builds the 91 parameters, in index order. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** The item lengths, in beats (a beat is a quarter note), behind the choices
    "1/1", "1/2", "1/4", "1/8", "1/16", "1/8T", "1/16T". */
constexpr std::array<float, 7> syncDivisionBeats{ 4.0f, 2.0f, 1.0f, 0.5f, 0.25f, 0.33333334f, 0.16666667f };

/** Division index from a raw choice value: truncated and limited to 0..6. */
inline int syncDivisionIndex(float rawValue) noexcept
{
    const int index = static_cast<int>(rawValue);
    return index < 0 ? 0 : (index > 6 ? 6 : index);
}

} // namespace corvane
