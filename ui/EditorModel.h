#pragma once

#include "model/ScopeBuffer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>

namespace corvane::ui
{

/** What the window needs of the plug-in, and all it sees of it: the
    parameters, the oscilloscope ring and the factory presets. The plug-in
    implements it; the window knows nothing else of the plug-in's classes. */
class EditorModel
{
public:
    virtual ~EditorModel() = default;

    /** The plug-in the window belongs to, as the host sees it. */
    virtual juce::AudioProcessor& getProcessor() noexcept = 0;

    /** The parameters and their state tree, for the controls' attachments. */
    virtual juce::AudioProcessorValueTreeState& getParameterState() noexcept = 0;

    /** The oscilloscope ring: written only by the audio thread, slot by slot, read
        by the window. The write position counts every sample written so far. */
    virtual const ScopeBuffer& getScopeBuffer() const noexcept = 0;
    virtual uint32_t getScopeWritePosition() const noexcept = 0;

    /** Labels of the factory presets, "Category / Name", in stored order. Message thread only. */
    virtual juce::StringArray getFactoryPresetNames() const = 0;

    /** Resets every parameter to its default, then sets the preset's values.
        False (and nothing changed) when no preset has exactly this label. Message thread only. */
    virtual bool applyFactoryPreset(const juce::String& label) = 0;
};

} // namespace corvane::ui
