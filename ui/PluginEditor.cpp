#include "PluginEditor.h"

#include "plugin/PluginProcessor.h"

CorvaneAudioProcessorEditor::CorvaneAudioProcessorEditor(CorvaneAudioProcessor& owner)
    : juce::AudioProcessorEditor(owner), processorRef(owner)
{
    setResizable(true, true);
    setResizeLimits(1000, 760, 2000, 1600);
    setSize(1400, 1000);
}

CorvaneAudioProcessorEditor::~CorvaneAudioProcessorEditor() = default;

void CorvaneAudioProcessorEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff14161c));
    g.setColour(juce::Colours::white);
    g.setFont(juce::FontOptions(28.0f));
    g.drawText(processorRef.getName().toUpperCase(), getLocalBounds(), juce::Justification::centred);
}
