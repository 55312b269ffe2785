#pragma once

#include "dsp/Choices.h"

namespace corvane
{

/** How far the depth and amount settings reach, per unit of the setting. */
constexpr float vibratoCentsPerDepth = 12.0f;     // the pitch LFO's depth: cents of vibrato
constexpr float cutoffLfoOctavesPerDepth = 2.0f;  // the filter LFO's depth: octaves of cutoff sweep
constexpr float filterEnvOctavesPerAmount = 4.0f; // the filter envelope's amount: octaves of cutoff
constexpr float matrixPitchCents = 1200.0f;       // a matrix slot's amount on Pitch: cents
constexpr float matrixCutoffOctaves = 4.0f;       // a matrix slot's amount on Cutoff: octaves
/** Each note's own random tuning offset, fixed for the note: up to this many cents either way. */
constexpr float noteDriftCents = 2.0f;
/** Key tracking's reference: the note whose cutoff key tracking leaves as set (middle C). */
constexpr int keytrackReferenceNote = 60;
/** The filter's corner is held below this share of the sample rate, whatever the cutoff and its modulation. */
constexpr double cutoffLimitPerSampleRate = 0.42;
/** Pink noise is white noise through a one-pole low-pass with this pole, one
    step per unison slot: its corner rises with the number of slots. */
constexpr float pinkNoisePole = 0.98f;

/** Every voice setting the engine uses, taken once per audio block.

    Built by the processor, with the macro laws already applied (the engine
    applies none of its own); the engine only reads it. Levels, amounts and
    depths are plain factors unless their name gives a unit. A default-built
    record is the default patch's voice, macros included (a processor test
    holds it to the parameter table).
*/
struct EngineParams
{
    float osc1Level = 0.7f;
    float osc2Level = 0.5f;
    float subLevel = 0.15f;
    float noiseLevel = 0.0f;
    OscWave osc1Wave = OscWave::saw;
    OscWave osc2Wave = OscWave::saw;
    SubWave subWave = SubWave::square;
    SubOctave subOctave = SubOctave::one;
    NoiseType noiseType = NoiseType::white;
    float osc2Semitones = 0.0f;
    float osc2Cents = 0.0f;
    float pulseWidth = 0.5f; // duty cycle, held to 0.05..0.95
    int unison = 1;          // slots per voice, 1..7
    FilterType filterType = FilterType::ladder24;
    SvfMode svMode = SvfMode::lowPass;
    VoiceMode voiceMode = VoiceMode::poly;
    int polyphony = 16;        // voices
    float detuneCents = 11.6f; // the outermost unison slot's detune
    float spread = 0.525f;     // 0..1, the unison slots' stereo spread
    float cutoffHz = 4000.0f;  // the block loop overwrites it with the smoothed value
    float resonance = 0.2f;
    float drive = 0.15f; // 0..1, the drive into the filter
    float keytrack = 0.5f;
    float filterEnvAmount = 0.35f; // -1..1, filterEnvOctavesPerAmount octaves per unit
    float ampAttackSeconds = 0.01f, ampDecaySeconds = 0.2f, ampSustainLevel = 0.75f, ampReleaseSeconds = 0.3f;
    float filterAttackSeconds = 0.01f, filterDecaySeconds = 0.25f, filterSustainLevel = 0.1f, filterReleaseSeconds = 0.3f;
    float lfo1Rate = 4.0f;     // Hz, or cycles per beat when synced
    float lfo1Depth = 0.0005f; // 0..1, vibratoCentsPerDepth cents of vibrato per unit
    float lfo2Rate = 0.3f;     // Hz, or cycles per beat when synced
    float lfo2Depth = 0.0f;    // 0..1, cutoffLfoOctavesPerDepth octaves of cutoff sweep per unit
    bool lfo1Sync = false;
    bool lfo2Sync = false;
    ModSource modSource[4] = { ModSource::off, ModSource::off, ModSource::off, ModSource::off };
    ModDest modDest[4] = { ModDest::pitch, ModDest::pitch, ModDest::pitch, ModDest::pitch };
    float modAmount[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; // -1..1
    float driftVibratoCents = 0.6f;                  // the pitch LFO's extra depth from the Drift macro, cents per unit
    bool vintage = false;
};

} // namespace corvane
