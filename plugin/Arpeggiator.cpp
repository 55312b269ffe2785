// The arpeggiator and the trance gate. They share one step counter and the
// sixteen step levels step0..step15: for the arpeggiator a level is the part of
// a step after which its note is released, for the gate the part of a cycle
// during which the sound passes.

#include "PluginProcessor.h"

using namespace corvane;

namespace
{
constexpr int arpModeIndex = 51;
constexpr int arpRateIndex = 52;
constexpr int step0Index = 75;

enum ArpMode
{
    arpUp = 0,
    arpDown = 1,
    arpUpDown = 2,
    arpRandom = 3,
    arpChord = 4
};
} // namespace

double CorvaneAudioProcessor::arpStepSamples() const noexcept
{
    const double stepSeconds =
        (60.0 / static_cast<double>(currentBpm)) *
        static_cast<double>(syncDivisionBeats[static_cast<size_t>(syncDivisionIndex(rawValue(arpRateIndex)))]);
    return stepSeconds * currentSampleRate;
}

int CorvaneAudioProcessor::arpMode() const noexcept { return static_cast<int>(rawValue(arpModeIndex)); }

float CorvaneAudioProcessor::currentStepLevel() const noexcept
{
    // The counter moves right after a step starts, so the sounding step is the one before it.
    const int slot = (((arpStepIndex + 15) % 16) + 16) % 16;
    return rawValue(step0Index + slot);
}

int CorvaneAudioProcessor::heldNoteList(std::array<int, 128>& list) const noexcept
{
    int count = 0;
    for (int note = 0; note < 128; ++note)
        if (heldNotes[static_cast<size_t>(note)])
            list[static_cast<size_t>(count++)] = note;
    return count;
}

void CorvaneAudioProcessor::arpNoteOn(int note, const EngineParams& params)
{
    engine.noteOn(note, noteVelocities[static_cast<size_t>(note)], params);
    if (!arpSounding[static_cast<size_t>(note)])
    {
        arpSounding[static_cast<size_t>(note)] = true;
        ++arpSoundingCount;
    }
}

void CorvaneAudioProcessor::arpNoteOff(int note)
{
    engine.noteOff(note);
    if (arpSounding[static_cast<size_t>(note)])
    {
        arpSounding[static_cast<size_t>(note)] = false;
        --arpSoundingCount;
    }
}

void CorvaneAudioProcessor::releaseArpNotes()
{
    for (int note = 0; note < 128 && arpSoundingCount > 0; ++note)
        if (arpSounding[static_cast<size_t>(note)])
            arpNoteOff(note);
}

void CorvaneAudioProcessor::releaseStepNotes()
{
    if (arpMode() == arpChord)
    {
        // Every held note, and the chord's representative note (once is enough:
        // repeated note-offs within one sample change nothing).
        for (int note = 0; note < 128; ++note)
            if (heldNotes[static_cast<size_t>(note)])
                arpNoteOff(note);
        if (arpLastNote >= 0)
            arpNoteOff(arpLastNote);
    }
    else if (arpLastNote >= 0)
    {
        arpNoteOff(arpLastNote);
    }
    // Whatever those release points did not reach (a chord key let go before the
    // release, a chord left behind by a change to a single-note mode) goes too.
    releaseArpNotes();
}

void CorvaneAudioProcessor::arpeggiatorStep(double stepSamples, const EngineParams& params)
{
    if (arpCountdown <= 0.0)
    {
        releaseStepNotes();

        std::array<int, 128> held;
        const int count = heldNoteList(held);
        if (count > 0)
        {
            const int mode = arpMode();
            // A counter below 0 (UpDown turning at the bottom) selects its mirror image above 0.
            const int position = (arpStepIndex >= 0 ? arpStepIndex : -arpStepIndex) % count;
            int index = position;
            if (mode == arpDown)
                index = count - 1 - position;
            else if (mode == arpRandom)
                index = static_cast<int>(xorshift32(arpRandomState) % static_cast<uint32_t>(count));

            arpLastNote = held[static_cast<size_t>(index)];
            if (mode == arpChord)
            {
                for (int i = 0; i < count; ++i)
                    arpNoteOn(held[static_cast<size_t>(i)], params);
                arpStepIndex += 1;
            }
            else if (mode == arpUpDown)
            {
                arpNoteOn(arpLastNote, params);
                arpStepIndex += arpDirection;
                // Turn at the ends of the list, only when moving towards that end, so a
                // counter left outside the list walks back into it instead of bouncing.
                if ((arpDirection > 0 && arpStepIndex >= count - 1) || (arpDirection < 0 && arpStepIndex <= 0))
                    arpDirection = -arpDirection;
            }
            else
            {
                arpNoteOn(arpLastNote, params);
                arpStepIndex += 1;
            }
        }
        arpCountdown = stepSamples;
    }

    const double elapsed = 1.0 - arpCountdown / stepSamples;
    if (elapsed > static_cast<double>(currentStepLevel()) && arpLastNote >= 0)
    {
        releaseStepNotes();
        arpLastNote = -1;
    }
    arpCountdown -= 1.0;
}

float CorvaneAudioProcessor::gateGain(double stepSamples) const noexcept
{
    const auto p = static_cast<float>(gatePosition / stepSamples);
    return juce::jlimit(0.0f, 1.0f, (currentStepLevel() - p) * 100.0f);
}
