#pragma once

#include "EngineParams.h"
#include "EnvelopeLanes.h"
#include "dsp/Xorshift.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace corvane
{

namespace test
{
struct Internals;
}
class SynthEngine;

/** One voice's own state: note, velocity, drift, key tracking and noise. Its
    envelopes are one lane of the engine's EnvelopeLanes, and its unison slots'
    oscillators and filters run in the engine's slot lanes. */
class SynthVoice
{
public:
    /** Silences the voice (the engine gives the sample rate to the envelopes). */
    void prepare();

    /** note: MIDI note 0..127; velocity: 0..1. */
    void startNote(int newNote, float newVelocity, const EngineParams& params, bool retrigger);

    /** Both envelopes enter their release from the current level; a voice
        already released keeps the release it is in. */
    void release();

    /** Legato change: new pitch and velocity, envelopes and phases keep running. */
    void changeNote(int newNote, float newVelocity);

    /** Connects the voice to its lane of the engine's amplitude and filter envelopes. */
    void attach(lanes::EnvelopeLanes& amp, lanes::EnvelopeLanes& filter, int laneIndex) noexcept
    {
        ampEnv = &amp;
        filterEnv = &filter;
        lane = laneIndex;
    }

    /** 2^((note - keytrackReferenceNote) x keytrack / 12), kept until the note or the key tracking changes. */
    float keyFactorFor(float keytrack) noexcept
    {
        if (note != keyFactorNote || !std::equal_to<float>()(keytrack, keyFactorTrack))
        {
            keyFactorNote = note;
            keyFactorTrack = keytrack;
            keyFactor = std::exp2(static_cast<float>(note - keytrackReferenceNote) * keytrack / 12.0f);
        }
        return keyFactor;
    }

    /** This sample's noise: one draw per slot in slot order from the voice's one
        generator; white or pink. */
    void drawNoise(int slots, NoiseType noiseType, float* noise) noexcept
    {
        for (int i = 0; i < slots; ++i)
        {
            const float w = nextRandom();
            pinkState = pinkNoisePole * pinkState + 0.02f * w;
            noise[i] = noiseType == NoiseType::white ? w : 5.0f * pinkState;
        }
    }

    bool isActive() const noexcept { return ampEnv->isActive(lane); }
    int getNote() const noexcept { return note; }
    float getVelocity() const noexcept { return velocity; }
    float getFrequency() const noexcept { return frequency; }
    float getDriftCents() const noexcept { return driftCents; }
    bool isKeyHeld() const noexcept { return keyHeld; }

    /** The voice's white-noise source: uniform in [-1, 1). */
    float nextRandom() noexcept { return static_cast<float>(xorshift32(rngState)) * 4.656612873077393e-10f - 1.0f; }

    static float noteFrequency(int note) noexcept;

    /** Equal-power gains of slot i of n at stereo spread s (0..1); n = 1 gives the centre. */
    static void slotPan(int i, int n, float spread, float& left, float& right) noexcept;

    /** Unison coefficient of slot i of n: -1 .. +1 evenly, 0 for a single slot. */
    static float unisonPosition(int i, int n) noexcept;

private:
    friend class SynthEngine;      // sets the age at each note start and steals by it
    friend struct test::Internals; // tests/support/Internals.h: what tests read inside

    void setEnvelope(lanes::EnvelopeLanes& envelope, float attack, float decay, float sustain, float release) const noexcept;

    lanes::EnvelopeLanes* ampEnv = nullptr; // the engine's envelopes; this voice is one lane
    lanes::EnvelopeLanes* filterEnv = nullptr;
    int lane = 0;
    int note = -1;
    float velocity = 0.0f;
    float driftCents = 0.0f;
    float pinkState = 0.0f;
    float frequency = 440.0f;
    uint32_t rngState = 0x12345678u;
    bool keyHeld = false;
    uint64_t age = 0; // the engine's note-start count at this voice's last start
    // keyFactor changes only with the note and the key tracking.
    int keyFactorNote = -1;
    float keyFactorTrack = -1.0f;
    float keyFactor = 1.0f;
};

} // namespace corvane
