#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "model/PluginChoices.h"

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

/** Where notes go: the synth engine in the plug-in, a recorder in tests. */
class NoteTarget
{
public:
    virtual ~NoteTarget() = default;
    /** note: MIDI note 0..127; velocity: 0..1. */
    virtual void noteOn(int note, float velocity) = 0;
    /** note: MIDI note 0..127. */
    virtual void noteOff(int note) = 0;
};

/** The keys, the arpeggiator and the trance gate. It keeps which keys are held
    (and latched) with their velocities, sends the keys' notes on at once while
    it is off, and while it is on plays the held notes one step at a time. The
    arpeggiator and the gate share one step counter and the sixteen step levels:
    for the arpeggiator a level is the part of a step after which its note is
    released, for the gate the part of a cycle during which the sound passes. */
class Arpeggiator
{
public:
    /** The block's mode and step levels (0..1 each). */
    struct Pattern
    {
        ArpMode mode = ArpMode::up;
        std::array<float, 16> stepLevels{};
    };

    /** The pattern of the block to come, set before its keys and steps (audio thread). */
    void setPattern(const Pattern& blockPattern) noexcept { pattern = blockPattern; }

    /** Forgets the held and latched keys and the notes it started (the engine
        has silenced every voice), restarts the steps at 0 and the gate cycle;
        the direction, the velocities and the random state carry on. */
    void reset() noexcept;

    /** A key pressed (note 0..127, velocity 0..1): held for the steps; with the
        arpeggiator off its note starts at once. */
    void keyDown(int note, float velocity, bool arpOn, NoteTarget& target);

    /** A key let go: no longer held unless latched. With the arpeggiator off its
        note ends; with it on, a note the key started before the arpeggiator was
        switched on ends too (unless the arpeggiator sounds that note now: it
        ends it at its next release point). */
    void keyUp(int note, bool arpOn, bool latch, NoteTarget& target);

    /** All notes off or all sound off: every held and latched key and every note
        started is forgotten (the caller releases the voices). */
    void forgetAll() noexcept;

    /** A key choked (note 0..127, or below 0 for every key): it is no longer
        held or latched and the notes it started are forgotten (the caller
        silences their voices at once). */
    void forgetKey(int note) noexcept;

    /** Once per block with the arpeggiator off: the notes it started end. */
    void releaseWhenOff(NoteTarget& target);

    /** The arpeggiator's work for one sample while it is on: a new step at the
        end of a step, the note-length release. stepSamples: the step length in
        samples (not rounded). */
    void step(double stepSamples, NoteTarget& target);

    /** The trance gate's gain for the coming sample, 0..1. */
    float gateGain(double stepSamples) const noexcept;

    /** One sample on in the gate's cycle, whatever the switches. */
    void advanceGate(double stepSamples) noexcept
    {
        gatePosition += 1.0;
        if (gatePosition >= stepSamples)
            gatePosition -= stepSamples;
    }

private:
    friend struct test::Internals;

    ArpMode mode() const noexcept;
    float currentStepLevel() const noexcept;
    int heldNoteList(std::array<int, 128>& list) const noexcept;
    void startNote(int note, NoteTarget& target);
    void endNote(int note, NoteTarget& target);
    void releaseStepNotes(NoteTarget& target);
    void releaseStartedNotes(NoteTarget& target);

    Pattern pattern;
    std::array<bool, 128> heldNotes{};
    std::array<float, 128> noteVelocities{};
    uint32_t arpRandomState = 0x87654321u;
    int arpStepIndex = 0;
    int arpDirection = 1;
    int arpLastNote = -1;
    double arpCountdown = 0.0;
    double gatePosition = 0.0;

    // Notes the arpeggiator started and has not released yet, so that none is
    // left sounding when keys, the mode or the switch change between release points.
    std::array<bool, 128> arpSounding{};
    int arpSoundingCount = 0;

    // Notes started straight from the keys (arpeggiator off) and not yet let go:
    // their key-ups still end them after the arpeggiator is switched on.
    std::array<bool, 128> directSounding{};
};

} // namespace corvane
