#pragma once

#include "EngineParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace corvane
{

/** What a sounding voice gives its unison slots for one sample. The engine
    turns the octave offsets into the pitch and cutoff, all voices together. */
struct VoiceFrame
{
    float frequency = 0.0f;    // Hz, the note
    float pitchOctaves = 0.0f; // cents / 1200: drift, vibrato and pitch modulation
    float cutoffHz = 0.0f;     // cutoff x key tracking
    float cutoffOctaves = 0.0f;
    float gain = 0.0f; // envelope x velocity x level modulation / sqrt(slots)
    float panMod = 0.0f;
};

/** One voice's own state: note, envelopes, modulation, drift and noise.
    Its unison slots' oscillators and filters run in the engine's lanes. */
class SynthVoice
{
public:
    static constexpr int maxUnison = 7;

    /** Sample rate in Hz; silences the voice. */
    void prepare(double newSampleRate);

    /** note: MIDI note 0..127; velocity: 0..1. */
    void startNote(int newNote, float newVelocity, const EngineParams& params, bool retrigger);

    /** Both envelopes enter their release from the current level. */
    void release();

    /** Legato change: new pitch and velocity, envelopes and phases keep running. */
    void changeNote(int newNote, float newVelocity);

    /** Advances the envelopes and works out this sample's pitch, cutoff, gain and
        pan modulation; p and q are the pitch and filter LFO values (-1..1).
        noise receives one value per slot (in slot order) when the noise is on.
        False, with nothing advanced, for a silent voice. */
    bool beginSample(const EngineParams& params, float p, float q, VoiceFrame& frame, float* noise);

    bool isActive() const noexcept { return ampEnv.isActive(); }
    int getNote() const noexcept { return note; }
    float getVelocity() const noexcept { return velocity; }
    float getFrequency() const noexcept { return frequency; }
    float getDriftCents() const noexcept { return driftCents; }
    bool isKeyHeld() const noexcept { return keyHeld; }
    uint64_t age = 0;

    /** The cutoff this voice used for its last sample, in Hz. */
    float getLastCutoff() const noexcept { return lastCutoff; }
    void setLastCutoff(float hz) noexcept { lastCutoff = hz; }

    /** The voice's white-noise source: uniform in [-1, 1). */
    float nextRandom() noexcept;

    static float noteFrequency(int note) noexcept;

    /** Equal-power gains of slot i of n at stereo spread s (0..1); n = 1 gives the centre. */
    static void slotPan(int i, int n, float spread, float& left, float& right) noexcept;

    /** Unison coefficient of slot i of n: -1 .. +1 evenly, 0 for a single slot. */
    static float unisonPosition(int i, int n) noexcept;

private:
    static void setEnvelope(juce::ADSR& envelope, float attack, float decay, float sustain, float release);

    double sampleRate = 44100.0;
    juce::ADSR ampEnv;
    juce::ADSR filterEnv;
    int note = -1;
    float velocity = 0.0f;
    float driftCents = 0.0f;
    float pinkState = 0.0f;
    float frequency = 440.0f;
    uint32_t rngState = 0x12345678u;
    bool keyHeld = false;
    float lastCutoff = 0.0f;
    // keyFactor changes only with the note and the key tracking.
    int keyFactorNote = -1;
    float keyFactorTrack = -1.0f;
    float keyFactor = 1.0f;
};

} // namespace corvane
