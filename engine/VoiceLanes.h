#pragma once

// The unison slots of all sixteen voices side by side: slot row s holds slot s
// of every voice, one lane per voice, stored as arrays so the compiler runs the
// sixteen voices of a row together in vector registers. Each lane computes
// exactly what one Oscillator, Ladder24 or Svf12 computes for its slot; the
// lanes of silent voices, and the rows at or beyond the unison count, keep
// their state untouched.

#include "EnvelopeLanes.h"
#include "Saturate.h"
#include "dsp/Choices.h"
#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvane::lanes
{

constexpr int voices = 16;
constexpr int rows = 7;

/** Oscillator, filter and integrator state of every slot of every voice. */
struct alignas(64) VoiceLanes
{
    double phase[3][rows][voices]{}; // oscillator 1, oscillator 2, sub
    double increment[3][rows][voices]{};
    float triangle[3][rows][voices]{};
    float stage[rows][4][voices]{};     // ladder stages
    float saturated[rows][4][voices]{}; // saturate() of each stage, kept for the next sample
    float ic1[rows][voices]{};          // state-variable integrators
    float ic2[rows][voices]{};

    /** Zeroes one voice's oscillator phases and triangle states. */
    void resetOscillators(int voice) noexcept;

    /** Zeroes one voice's ladder and state-variable filter states. */
    void resetFilters(int voice) noexcept;
};

/** What one sample gives the rows: per-voice values (one per lane) and the block's settings. */
struct RowInputs
{
    const int32_t* live;       // 1 for a sounding voice
    int lanesUsed;             // 1, 4, 8 or 16: the lanes up to the last sounding voice, rounded up
    const float* frequency;    // Hz, each voice's note
    const float* pitchOctaves; // cents / 1200: drift, vibrato and pitch modulation
    const float* cutoffHz;     // each voice's cutoff before its octave offset (cutoff x key tracking)
    const float* cutoffOctaves;
    const float* gain; // amplitude gain, 0 for silent voices
    const float* panMod;
    bool anyPanMod;               // some sounding voice has pan modulation this sample
    const float (*noise)[voices]; // per row and voice, 0 without noise
    const float* positions;       // unison coefficient per row, -1..1
    const float* panLeft;         // cached gains per row (no pan modulation)
    const float* panRight;
    float spread;
    float detune;     // cents
    float ratio2;     // interval of oscillator 2
    float subDivisor; // 2 or 4
    double invSampleRate;
    float cutoffLimit; // cutoffLimitPerSampleRate x sample rate
    float sampleRate;
    OscWave wave1, wave2, subShape;
    float duty;
    float osc1Level, osc2Level, subLevel, noiseLevel;
    float preGain;
    bool ladder;
    float resonance;
    SvfMode svMode;
};

/** What the voices' control step takes for one sample. */
struct ControlInputs
{
    float p = 0.0f, q = 0.0f;        // pitch and filter LFO values, -1..1
    float cutoff = 1000.0f;          // Hz, the smoothed cutoff
    const float* velocity = nullptr; // per voice
    const float* keyFactor = nullptr;
    const float* driftCents = nullptr;
    float cutoffLfoOctaves = 0.0f, cutoffEnvOctaves = 0.0f; // per unit of the filter LFO / envelope
    float driftCentsPerLfo = 0.0f, vibratoCents = 0.0f;     // per unit of the pitch LFO
    float slotsRoot = 1.0f;                                 // sqrt of the unison count
    int lanesUsed = voices;                                 // 1, 4, 8 or 16: the lanes up to the last sounding voice, rounded up
    ModSource modSource[4]{};
    ModDest modDest[4]{};
    float modAmount[4]{};
};

/** One sample of every voice's control: each voice whose amplitude envelope is
    active advances both envelopes (juce::ADSR's steps), runs the modulation
    matrix and gets its pitch offset, cutoff, gain and pan modulation, with
    live 1. Every other lane gets live 0, gain 0 and no pan modulation, and its
    envelopes stay as they are. Lanes from in.lanesUsed on (all silent) are left alone. */
void controlVoices(EnvelopeLanes& amp, EnvelopeLanes& filter, const ControlInputs& in, int32_t* live, float* pitchOctaves,
                   float* cutoffHz, float* cutoffOctaves, float* gain, float* panMod) noexcept;

/** Each voice's pitch and cutoff, then oscillators, mix, drive, filter, gain and
    panning of the first `count` rows; each voice's panned slots are added, in slot
    order, into left[v] and right[v], and its cutoff in Hz lands in cutoff[v]. */
void runRows(VoiceLanes& lanes, const RowInputs& in, int count, float* left, float* right, float* cutoff) noexcept;

} // namespace corvane::lanes
