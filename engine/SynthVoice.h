#pragma once

#include "EngineParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>
#include <functional>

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

/** Values of a render call that every voice's sample uses, worked out once per call. */
struct VoiceSettings
{
    explicit VoiceSettings(const EngineParams& params) noexcept
        : slots(params.unison < 1 ? 1 : (params.unison > 7 ? 7 : params.unison)), slotsRoot(std::sqrt(static_cast<float>(slots))),
          anyModulation(params.modSource[0] != 0 || params.modSource[1] != 0 || params.modSource[2] != 0 ||
                        params.modSource[3] != 0),
          cutoffLfoOctaves(2.0f * params.lfo2Depth), cutoffEnvOctaves(4.0f * params.filterEnvAmount),
          driftCentsPerLfo(3.0f * params.drift), vibratoCents(12.0f * params.lfo1Depth), noiseOn(params.noiseLevel > 0.0f)
    {
    }

    int slots;              // unison slots, 1..7
    float slotsRoot;        // sqrt(slots), the level divisor
    bool anyModulation;     // some matrix slot has a source
    float cutoffLfoOctaves; // octaves of cutoff per unit of the filter LFO
    float cutoffEnvOctaves; // octaves of cutoff per unit of the filter envelope
    float driftCentsPerLfo; // cents of pitch per unit of the pitch LFO, from the drift
    float vibratoCents;     // cents of pitch per unit of the pitch LFO, from its depth
    bool noiseOn;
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
    inline bool beginSample(const EngineParams& params, const VoiceSettings& settings, float p, float q, VoiceFrame& frame,
                            float* noise) noexcept;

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
    float nextRandom() noexcept
    {
        rngState ^= rngState << 13;
        rngState ^= rngState >> 17;
        rngState ^= rngState << 5;
        return static_cast<float>(rngState) * 4.656612873077393e-10f - 1.0f;
    }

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

inline bool SynthVoice::beginSample(const EngineParams& params, const VoiceSettings& settings, float p, float q,
                                    VoiceFrame& frame, float* noise) noexcept
{
    if (!ampEnv.isActive())
        return false;

    const float a = ampEnv.getNextSample();
    const float e = filterEnv.getNextSample();

    // Modulation matrix.
    float pitchMod = 0.0f, cutoffMod = 0.0f, levelMod = 0.0f, panMod = 0.0f;
    if (settings.anyModulation)
    {
        for (int j = 0; j < 4; ++j)
        {
            if (params.modSource[j] == 0) // "Off" adds nothing
                continue;
            float source = 0.0f;
            switch (params.modSource[j])
            {
                case 1: source = velocity; break;
                case 2: source = e; break;
                case 3: source = p; break;
                case 4: source = q; break;
                default: break;
            }
            const float x = source * params.modAmount[j];
            switch (params.modDest[j])
            {
                case 0: pitchMod += x * 1200.0f; break;
                case 1: cutoffMod += x * 4.0f; break;
                case 2: levelMod += x; break;
                case 3: panMod += x; break;
                default: break;
            }
        }
    }

    // Cutoff, shared by all slots; the key factor changes only with the note and the key tracking.
    if (note != keyFactorNote || !std::equal_to<float>()(params.keytrack, keyFactorTrack))
    {
        keyFactorNote = note;
        keyFactorTrack = params.keytrack;
        keyFactor = std::exp2(static_cast<float>(note - 60) * params.keytrack / 12.0f);
    }
    frame.cutoffHz = params.cutoff * keyFactor;
    frame.cutoffOctaves = settings.cutoffLfoOctaves * q + settings.cutoffEnvOctaves * e + cutoffMod;

    const float cents = settings.driftCentsPerLfo * p + settings.vibratoCents * p + driftCents + pitchMod;
    frame.frequency = frequency;
    frame.pitchOctaves = cents / 1200.0f;
    const float level = 1.0f + levelMod;
    frame.gain = a * velocity * (level < 0.0f ? 0.0f : (level > 2.0f ? 2.0f : level)) / settings.slotsRoot;
    frame.panMod = panMod;

    // Noise: one generator for all slots, one draw per slot in slot order.
    if (settings.noiseOn)
    {
        for (int i = 0; i < settings.slots; ++i)
        {
            const float w = nextRandom();
            pinkState = 0.98f * pinkState + 0.02f * w;
            noise[i] = params.noiseType == 0 ? w : 5.0f * pinkState;
        }
    }
    return true;
}

} // namespace corvane
