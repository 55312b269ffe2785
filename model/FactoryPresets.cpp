/*
 * Reads the embedded JSON preset bank, an array of preset objects each labelled "category / name".
 * Both lookups parse the whole text again on each call, so labels from presetLabels match
 * findPresetValues only when both get the same text.
 */
#include "FactoryPresets.h"

#include "CorvaneResources.h"

namespace corvane
{

namespace
{
// A missing category or name gives an empty part, so a preset with neither is labelled " / ".
juce::String labelOf(const juce::var& preset)
{
    return preset.getProperty("category", "").toString() + " / " + preset.getProperty("name", "").toString();
}
} // namespace

juce::String factoryBankText()
{
    return juce::String::fromUTF8(CorvaneResources::factory_json, CorvaneResources::factory_jsonSize);
}

juce::StringArray presetLabels(const juce::String& bankText)
{
    juce::StringArray labels;
    const auto bank = juce::JSON::parse(bankText);
    if (const auto* presets = bank.getArray())
        for (const auto& preset : *presets)
            labels.add(labelOf(preset));
    return labels;
}

bool findPresetValues(const juce::String& bankText, const juce::String& label,
                      std::vector<std::pair<juce::String, float>>& values)
{
    values.clear();
    const auto bank = juce::JSON::parse(bankText);
    const auto* presets = bank.getArray();
    if (presets == nullptr)
        return false;
    for (const auto& preset : *presets)
    {
        if (labelOf(preset) != label)
            continue;
        // Each value is cast to float; a matching preset without a values object still returns
        // true, with values left empty.
        if (const auto* object = preset.getProperty("values", juce::var()).getDynamicObject())
            for (const auto& member : object->getProperties())
                values.emplace_back(member.name.toString(), static_cast<float>(member.value));
        return true;
    }
    return false;
}

} // namespace corvane
