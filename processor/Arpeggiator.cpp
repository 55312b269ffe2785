#include "Arpeggiator.h"

#include "dsp/Xorshift.h"

#include <algorithm>

namespace corvane
{

void Arpeggiator::reset() noexcept
{
    arpCountdown = 0.0;
    gatePosition = 0.0;
    arpStepIndex = 0;
    arpLastNote = -1;
    heldNotes.fill(false);
    arpSounding.fill(false);
    arpSoundingCount = 0;
    directSounding.fill(false);
}

void Arpeggiator::keyDown(int note, float velocity, bool arpOn, NoteTarget& target)
{
    const auto n = static_cast<size_t>(note);
    heldNotes[n] = true;
    noteVelocities[n] = velocity;
    if (!arpOn)
    {
        target.noteOn(note, velocity);
        directSounding[n] = true;
    }
}

void Arpeggiator::keyUp(int note, bool arpOn, bool latch, NoteTarget& target)
{
    const auto n = static_cast<size_t>(note);
    if (!latch)
        heldNotes[n] = false;
    if (!arpOn || (directSounding[n] && !arpSounding[n]))
        target.noteOff(note);
    directSounding[n] = false;
}

void Arpeggiator::forgetAll() noexcept
{
    heldNotes.fill(false);
    arpLastNote = -1;
    arpSounding.fill(false);
    arpSoundingCount = 0;
    directSounding.fill(false);
}

void Arpeggiator::forgetKey(int note) noexcept
{
    if (note < 0)
    {
        forgetAll();
        return;
    }
    const auto n = static_cast<size_t>(note);
    heldNotes[n] = false;
    directSounding[n] = false;
    if (arpSounding[n])
    {
        arpSounding[n] = false;
        --arpSoundingCount;
    }
}

void Arpeggiator::releaseWhenOff(NoteTarget& target)
{
    if (arpSoundingCount > 0)
    {
        releaseStartedNotes(target);
        arpLastNote = -1;
    }
}

ArpMode Arpeggiator::mode() const noexcept { return pattern.mode; }

float Arpeggiator::currentStepLevel() const noexcept
{
    // The counter moves right after a step starts, so the sounding step is the one before it.
    const int slot = (((arpStepIndex + 15) % 16) + 16) % 16;
    return pattern.stepLevels[static_cast<size_t>(slot)];
}

int Arpeggiator::heldNoteList(std::array<int, 128>& list) const noexcept
{
    int count = 0;
    for (int note = 0; note < 128; ++note)
        if (heldNotes[static_cast<size_t>(note)])
            list[static_cast<size_t>(count++)] = note;
    return count;
}

void Arpeggiator::startNote(int note, NoteTarget& target)
{
    target.noteOn(note, noteVelocities[static_cast<size_t>(note)]);
    if (!arpSounding[static_cast<size_t>(note)])
    {
        arpSounding[static_cast<size_t>(note)] = true;
        ++arpSoundingCount;
    }
}

void Arpeggiator::endNote(int note, NoteTarget& target)
{
    target.noteOff(note);
    if (arpSounding[static_cast<size_t>(note)])
    {
        arpSounding[static_cast<size_t>(note)] = false;
        --arpSoundingCount;
    }
}

void Arpeggiator::releaseStartedNotes(NoteTarget& target)
{
    for (int note = 0; note < 128 && arpSoundingCount > 0; ++note)
        if (arpSounding[static_cast<size_t>(note)])
            endNote(note, target);
}

void Arpeggiator::releaseStepNotes(NoteTarget& target)
{
    if (mode() == ArpMode::chord)
    {
        // Every held note, and the chord's representative note (once is enough:
        // repeated note-offs within one sample change nothing).
        for (int note = 0; note < 128; ++note)
            if (heldNotes[static_cast<size_t>(note)])
                endNote(note, target);
        if (arpLastNote >= 0)
            endNote(arpLastNote, target);
    }
    else if (arpLastNote >= 0)
    {
        endNote(arpLastNote, target);
    }
    // Whatever those release points did not reach (a chord key let go before the
    // release, a chord left behind by a change to a single-note mode) goes too.
    releaseStartedNotes(target);
}

void Arpeggiator::step(double stepSamples, NoteTarget& target)
{
    if (arpCountdown <= 0.0)
    {
        releaseStepNotes(target);

        std::array<int, 128> held;
        const int count = heldNoteList(held);
        if (count > 0)
        {
            const ArpMode currentMode = mode();
            // A counter below 0 (UpDown turning at the bottom) selects its mirror image above 0.
            const int position = (arpStepIndex >= 0 ? arpStepIndex : -arpStepIndex) % count;
            int index = position;
            if (currentMode == ArpMode::down)
                index = count - 1 - position;
            else if (currentMode == ArpMode::random)
                index = static_cast<int>(xorshift32(arpRandomState) % static_cast<uint32_t>(count));

            arpLastNote = held[static_cast<size_t>(index)];
            if (currentMode == ArpMode::chord)
            {
                for (int i = 0; i < count; ++i)
                    startNote(held[static_cast<size_t>(i)], target);
                arpStepIndex += 1;
            }
            else if (currentMode == ArpMode::upDown)
            {
                startNote(arpLastNote, target);
                arpStepIndex += arpDirection;
                // Turn at the ends of the list, only when moving towards that end, so a
                // counter left outside the list walks back into it instead of bouncing.
                if ((arpDirection > 0 && arpStepIndex >= count - 1) || (arpDirection < 0 && arpStepIndex <= 0))
                    arpDirection = -arpDirection;
            }
            else
            {
                startNote(arpLastNote, target);
                arpStepIndex += 1;
            }
        }
        arpCountdown = stepSamples;
    }

    const double elapsed = 1.0 - arpCountdown / stepSamples;
    if (elapsed > static_cast<double>(currentStepLevel()) && arpLastNote >= 0)
    {
        releaseStepNotes(target);
        arpLastNote = -1;
    }
    arpCountdown -= 1.0;
}

float Arpeggiator::gateGain(double stepSamples) const noexcept
{
    const auto p = static_cast<float>(gatePosition / stepSamples);
    const float g = (currentStepLevel() - p) * 100.0f;
    return g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g);
}

} // namespace corvane
