#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <memory>

namespace corvane
{

/** Limits on a plug-in state before it is parsed: ours is about 6 kB of XML two
    levels deep, so anything far larger or deeper is not ours and is ignored
    (JUCE's parser recurses once per level and slows down on huge input). */
constexpr size_t maxStateTextBytes = size_t{ 1 } << 20;
constexpr int maxStateNesting = 16;

/** True when the XML text has elements more than maxDepth levels deep (the
    root is level 1, an empty element counts as a level too). Reads
    the text once, without recursion; comments, CDATA sections, processing
    instructions, declarations and quoted attribute values open no level. */
bool xmlNestsDeeperThan(const char* text, size_t length, int maxDepth) noexcept;

/** The XML inside JUCE's binary wrapping (AudioProcessor::copyXmlToBinary),
    read as getXmlFromBinary reads it, but parsed only when its text is at most
    maxBytes long and nests at most maxDepth levels; nullptr otherwise. */
std::unique_ptr<juce::XmlElement> parseBoundedXmlBlock(const void* data, int sizeInBytes, size_t maxBytes, int maxDepth);

/** The parameter tree to hand to the value tree state when restoring the saved
    root element: exactly one PARAM with an id and a value per parameter, in
    table order. Each value is taken as JUCE's state tree would take it (from
    any child of the root with the parameter's id, the last such child, its
    last value attribute) and put in the parameter's range; a parameter without
    such an entry, or whose value is not a finite number, keeps its current value. */
juce::ValueTree restoredParameterState(const juce::XmlElement& root, juce::AudioProcessorValueTreeState& state);

} // namespace corvane
