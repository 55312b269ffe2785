#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace corvane
{

/** Limits on a plug-in state before it is parsed: ours is about 6 kB of XML two
    levels deep, so anything far larger or deeper is not ours and is ignored
    (JUCE's parser recurses once per level and slows down on huge input). */
constexpr size_t maxStateTextBytes = size_t{ 1 } << 20;

/** The root element of the plug-in's own state (the parameter state's type). */
constexpr const char* stateRootTag = "PARAMETERS";
constexpr int maxStateNesting = 16;

/** Why a state's XML text is not taken, found before it is parsed. */
enum class XmlTextFault
{
    none,
    tooLarge,              // longer than the limit
    notUtf8,               // not valid UTF-8
    tooDeep,               // elements nest deeper than the limit
    declaration,           // a DOCTYPE, ENTITY or other <!...> declaration
    processingInstruction, // a <?...?> after the XML declaration
    entityReference,       // an & other than the five predefined entities or a character number
};

/** A one-line description of a fault, for error messages. */
const char* describe(XmlTextFault fault) noexcept;

/** Reads XML text once, without recursion, and says whether it holds anything
    a saved state never does. Elements deeper than maxDepth are a fault (the
    root is level 1, an empty element counts as a level too); comments and
    CDATA sections are skipped and open no level. What JUCE's parser would
    expand or loop on (declarations, entities, processing instructions after
    the XML declaration) is refused outright. */
XmlTextFault findXmlTextFault(const char* text, size_t length, size_t maxBytes, int maxDepth) noexcept;

/** The XML inside JUCE's binary wrapping (AudioProcessor::copyXmlToBinary),
    read as getXmlFromBinary reads it, but parsed only when findXmlTextFault
    finds nothing in its text; nullptr otherwise, with the fault in *fault
    when that is given. */
std::unique_ptr<juce::XmlElement> parseBoundedXmlBlock(const void* data, int sizeInBytes, size_t maxBytes, int maxDepth,
                                                       XmlTextFault* fault = nullptr);

/** The parameter tree of a state: one PARAM with an id and a value per
    parameter, in the order a fresh instance saves them (JUCE's state tree
    orders its entries by ID), so that saving, restoring and saving again
    gives the same bytes. */
juce::ValueTree parameterStateTree(juce::AudioProcessorValueTreeState& state);

/** The 0..1 position at which the value tree state holds exactly this value
    of the parameter (what it reads out, saves and plays), if there is one
    near the value's own position. JUCE's state holds a position's value
    converted to a position and back once more, which need not give the value
    a state saved; every value it has held has such a position, so a saved
    song restored there plays and saves again exactly as it was saved. */
std::optional<float> positionHolding(const juce::RangedAudioParameter& parameter, float value) noexcept;

/** The parameter tree to hand to the value tree state when restoring the saved
    root element, in parameterStateTree's order. Each value is taken as JUCE's
    state tree would take it (from any child of the root with the parameter's
    id, the last such child, its last value attribute) and put in the
    parameter's range (kept exactly where positionHolding finds it a
    position); a parameter without such an entry takes its default, so a song
    opens the same in any instance. A value that is not a finite number keeps
    the parameter's current value. */
juce::ValueTree restoredParameterState(const juce::XmlElement& root, juce::AudioProcessorValueTreeState& state);

} // namespace corvane
