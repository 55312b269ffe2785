/*
 * Builds a fixed four-bar demo phrase as MIDI events timed in samples. Each listed note's start
 * and length in beats are scaled by samples per beat and rounded, giving one note-on and one
 * note-off on channel 1. The events are then sorted by sample position.
 */
#include "PluginHost.h"

#include <cmath>

namespace corvane::host
{

std::vector<TimedMidi> demoPhrase(double bpm, double sampleRate)
{
    // Four bars: a pad chord per bar, a bass note on each beat pair and a short melody.
    struct Note
    {
        double startBeat, lengthBeats;
        int note;
        int velocity;
    };
    // Each chord lasts 3.8 beats and each bass note 1.8 beats, so every one ends before the next
    // starts, at beat 4 or beat 2.
    const Note notes[] = {
        { 0, 3.8, 57, 90 },    { 0, 3.8, 60, 85 },    { 0, 3.8, 64, 85 },  // A minor
        { 4, 3.8, 53, 90 },    { 4, 3.8, 57, 85 },    { 4, 3.8, 60, 85 },  // F major
        { 8, 3.8, 48, 90 },    { 8, 3.8, 55, 85 },    { 8, 3.8, 64, 85 },  // C major
        { 12, 3.8, 55, 90 },   { 12, 3.8, 59, 85 },   { 12, 3.8, 62, 85 }, // G major
        { 0, 1.8, 33, 110 },   { 2, 1.8, 33, 100 },   { 4, 1.8, 29, 110 },   { 6, 1.8, 29, 100 },    { 8, 1.8, 36, 110 },
        { 10, 1.8, 36, 100 },  { 12, 1.8, 31, 110 },  { 14, 1.8, 31, 100 },  { 1, 0.45, 76, 100 },   { 1.5, 0.45, 79, 95 },
        { 2, 0.95, 81, 105 },  { 5, 0.45, 77, 100 },  { 5.5, 0.45, 76, 95 }, { 6, 0.95, 72, 105 },   { 9, 0.45, 74, 100 },
        { 9.5, 0.45, 76, 95 }, { 10, 0.95, 79, 105 }, { 13, 0.45, 79, 100 }, { 13.5, 0.45, 78, 95 }, { 14, 1.9, 79, 110 },
    };

    // At 120 bpm and 48000 Hz, a beat is 0.5 s, or 24000 samples, so beat 1.5 falls at sample
    // 36000.
    const double samplesPerBeat = 60.0 / bpm * sampleRate;
    std::vector<TimedMidi> events;
    for (const auto& n : notes)
    {
        const auto on = static_cast<int64_t>(std::llround(n.startBeat * samplesPerBeat));
        const auto off = static_cast<int64_t>(std::llround((n.startBeat + n.lengthBeats) * samplesPerBeat));
        events.push_back({ on, juce::MidiMessage::noteOn(1, n.note, static_cast<juce::uint8>(n.velocity)) });
        events.push_back({ off, juce::MidiMessage::noteOff(1, n.note) });
    }
    // The stable sort keeps the listing order among events that fall on the same sample.
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedMidi& a, const TimedMidi& b) { return a.samplePosition < b.samplePosition; });
    return events;
}

} // namespace corvane::host
