#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class CorvaneAudioProcessor;

/** The plug-in window. */
class CorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit CorvaneAudioProcessorEditor(CorvaneAudioProcessor& processor);
    ~CorvaneAudioProcessorEditor() override;

    void paint(juce::Graphics& g) override;

private:
    CorvaneAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneAudioProcessorEditor)
};
