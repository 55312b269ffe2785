#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace corvane
{

/** The factory preset bank text embedded in the module (factory.json). */
juce::String factoryBankText();

/** Labels ("Category / Name") of every preset of a bank text, in stored order;
    empty when the text is not a JSON array. */
juce::StringArray presetLabels(const juce::String& bankText);

/** The values of the first preset whose label equals `label` exactly, as
    (parameter ID, value in its own units) in stored order. False when no
    preset has that label (or the text is not a JSON array). */
bool findPresetValues(const juce::String& bankText, const juce::String& label,
                      std::vector<std::pair<juce::String, float>>& values);

} // namespace corvane
