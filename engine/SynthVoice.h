#pragma once

#include "EngineParams.h"
#include "SlotBank.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace corvane
{

/** One voice: up to 7 unison slots of two oscillators, a sub-oscillator, noise,
    drive and a filter, with shared envelopes, modulation and panning. */
class SynthVoice
{
public:
    static constexpr int maxUnison = 7;

    /** Sample rate in Hz; silences the voice and clears oscillators and filters. */
    void prepare(double newSampleRate);

    /** note: MIDI note 0..127; velocity: 0..1. */
    void startNote(int newNote, float newVelocity, const EngineParams& params, bool retrigger);

    /** Both envelopes enter their release from the current level. */
    void release();

    /** Legato change: new pitch and velocity, envelopes and phases keep running. */
    void changeNote(int newNote, float newVelocity);

    /** Adds one sample into the accumulators; p and q are the pitch and filter LFO values (-1..1). */
    void renderSample(const EngineParams& params, float p, float q, float& left, float& right);

    bool isActive() const noexcept { return ampEnv.isActive(); }
    int getNote() const noexcept { return note; }
    float getVelocity() const noexcept { return velocity; }
    float getFrequency() const noexcept { return frequency; }
    float getDriftCents() const noexcept { return driftCents; }
    bool isKeyHeld() const noexcept { return keyHeld; }
    uint64_t age = 0;

    /** The cutoff this voice used for its last sample, in Hz. */
    float getLastCutoff() const noexcept { return lastCutoff; }
    double getOscillatorPhase(int slot) const noexcept;
    float getPanLeft(int slot) const noexcept { return panLeft[slot]; }
    float getPanRight(int slot) const noexcept { return panRight[slot]; }

    /** The voice's white-noise source: uniform in [-1, 1). */
    float nextRandom() noexcept;

    static float noteFrequency(int note) noexcept;

private:
    static void setEnvelope(juce::ADSR& envelope, float attack, float decay, float sustain, float release);
    void refreshPanCache(int unison, float spread) noexcept;

    double sampleRate = 44100.0;
    double invSampleRate = 1.0 / 44100.0;
    lanes::SlotState slots;
    juce::ADSR ampEnv;
    juce::ADSR filterEnv;
    int note = -1;
    float velocity = 0.0f;
    float driftCents = 0.0f;
    float pinkState = 0.0f;
    float frequency = 440.0f;
    float cachedSpread = -1.0f;
    int cachedUnison = 0;
    float panLeft[lanes::count] {};
    float panRight[lanes::count] {};
    uint32_t rngState = 0x12345678u;
    // Values that change only with the note or the block, kept with the inputs they came from.
    int keyFactorNote = -1;
    float keyFactorTrack = -1.0f;
    float keyFactor = 1.0f;
    float ratioCents = 0.0f, ratioSemis = 0.0f, ratio2 = 1.0f;
    int positionsFor = 0;
    float positions[lanes::count] {};
    float rootOfUnison = 1.0f;
    bool keyHeld = false;
    float lastCutoff = 0.0f;
};

} // namespace corvane
