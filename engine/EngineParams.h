#pragma once

namespace corvane
{

/** Every voice-relevant parameter value, snapshotted once per audio block.

    Built by the processor; the engine only reads it. Choice and switch
    parameters are held as their truncated integer value. The macro controls
    (Warmth, Drift, Grit, Width) are already folded into the voice fields.
*/
struct EngineParams
{
    float osc1Level = 0.7f;
    float osc2Level = 0.5f;
    float subLevel = 0.15f;
    float noiseLevel = 0.0f;
    int osc1Wave = 0; // 0 Saw, 1 Pulse, 2 Triangle, 3 Sine
    int osc2Wave = 0;
    int subWave = 0;   // 0 Square, 1 Sine
    int subOctave = 1; // octaves below oscillator 1: 1 or 2
    int noiseType = 0; // 0 White, 1 Pink
    float osc2Semis = 0.0f;
    float osc2Cents = 0.0f;
    float pulseWidth = 0.5f;
    int unison = 1;
    int filterType = 0; // 0 Ladder 24, 1 State Variable 12
    int svMode = 0;     // 0 Low Pass, 1 High Pass, 2 Band Pass
    int voiceMode = 0;  // 0 Poly, 1 Mono, 2 Legato, 3 Unison
    int polyphony = 16;
    float detune = 10.0f; // cents
    float spread = 0.5f;
    float cutoff = 4000.0f; // Hz; the block loop overwrites it with the smoothed value
    float resonance = 0.2f;
    float drive = 0.15f;
    float keytrack = 0.5f;
    float filterEnvAmount = 0.35f;
    float ampA = 0.01f, ampD = 0.2f, ampS = 0.75f, ampR = 0.3f;
    float filterA = 0.01f, filterD = 0.25f, filterS = 0.1f, filterR = 0.3f;
    float lfo1Rate = 4.0f;
    float lfo1Depth = 0.0f;
    float lfo2Rate = 0.3f;
    float lfo2Depth = 0.0f;
    int lfo1Sync = 0;
    int lfo2Sync = 0;
    int modSource[4] = { 0, 0, 0, 0 }; // 0 Off, 1 Velocity, 2 Filter Env, 3 Pitch LFO, 4 Filter LFO
    int modDest[4] = { 0, 0, 0, 0 };   // 0 Pitch, 1 Cutoff, 2 Level, 3 Pan
    float modAmount[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    float drift = 0.2f;
    float grit = 0.0f;
    float width = 0.5f;
    int vintage = 0;
};

} // namespace corvane
