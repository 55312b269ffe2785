/*
 * Turns the static parameter table into what JUCE needs: ID lookups, choice item lists, ranges and
 * the parameter layout. Every function walks parameterSpecs in table order, so indices, IDs and
 * the created parameters share one order.
 */
#include "Parameters.h"

namespace corvane
{

// Filled once during static initialisation, so parameterIdAt is a plain array read.
const std::array<const char*, numParameters> parameterIds = []
{
    std::array<const char*, numParameters> ids{};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = parameterSpecs[i].id;
    return ids;
}();

// The index must lie in 0..numParameters-1.
const char* parameterIdAt(int index) { return parameterIds[static_cast<size_t>(index)]; }

// A linear, case-sensitive search by exact ID; an unknown ID gives -1.
int parameterIndexOf(const juce::String& id)
{
    for (int i = 0; i < numParameters; ++i)
        if (id == parameterIds[static_cast<size_t>(i)])
            return i;
    return -1;
}

juce::StringArray choiceTexts(const ParamSpec& spec)
{
    juce::StringArray items;
    for (int i = 0; i < choiceCount(spec); ++i)
        items.add(spec.choices[static_cast<size_t>(i)]);
    return items;
}

// Counts every non-null text; choiceRowTexts fills items first and leaves the rest null, so this
// is the item count, and 0 for float and switch rows.
int choiceCount(const ParamSpec& spec)
{
    int count = 0;
    for (const auto* text : spec.choices)
        if (text != nullptr)
            ++count;
    return count;
}

juce::NormalisableRange<float> makeRange(const ParamSpec& spec)
{
    juce::NormalisableRange<float> range(spec.minValue, spec.maxValue, spec.interval);
    // The skew applies only strictly inside the range: cutoff 20..20000 with centre 1000 puts 1000
    // Hz at the control's midpoint, while a level whose centre 1.0 equals its maximum stays
    // linear.
    if (spec.kind == ParamKind::Float && spec.centre > spec.minValue && spec.centre < spec.maxValue)
        range.setSkewForCentre(spec.centre);
    return range;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout(bool withUnitLabels)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& spec : parameterSpecs)
    {
        const juce::ParameterID id{ spec.id, 1 };
        switch (spec.kind)
        {
            case ParamKind::Float:
                layout.add(std::make_unique<juce::AudioParameterFloat>(
                    id, spec.name, makeRange(spec), spec.defaultValue,
                    juce::AudioParameterFloatAttributes().withLabel(withUnitLabels ? spec.unit : "")));
                break;
            case ParamKind::Choice:
                // The table stores the default item index as a float; it is truncated back to the
                // index here.
                layout.add(std::make_unique<juce::AudioParameterChoice>(id, spec.name, choiceTexts(spec),
                                                                        static_cast<int>(spec.defaultValue)));
                break;
            case ParamKind::Bool:
                // Switch defaults are stored as 0 or 1, and anything above 0.5 starts on.
                layout.add(std::make_unique<juce::AudioParameterBool>(id, spec.name, spec.defaultValue > 0.5f));
                break;
        }
    }
    return layout;
}

} // namespace corvane
