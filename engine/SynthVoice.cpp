#include "SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvane
{

namespace
{
template <typename T> T clampTo(T value, T low, T high) noexcept { return value < low ? low : (value > high ? high : value); }

/** Exact float comparison, where a cache needs it. */
bool exactlyEqual(float a, float b) noexcept { return std::equal_to<float>()(a, b); }
} // namespace

float SynthVoice::unisonPosition(int i, int n) noexcept
{
    return n == 1 ? 0.0f : 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f;
}

void SynthVoice::slotPan(int i, int n, float spread, float& left, float& right) noexcept
{
    if (n == 1)
    {
        left = right = std::sqrt(0.5f);
        return;
    }
    const float x = unisonPosition(i, n) * spread;
    left = std::sqrt((1.0f - x) * 0.5f);
    right = std::sqrt((1.0f + x) * 0.5f);
}

float SynthVoice::noteFrequency(int n) noexcept { return 440.0f * std::exp2(static_cast<float>(n - 69) / 12.0f); }

void SynthVoice::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    ampEnv.setSampleRate(sampleRate);
    filterEnv.setSampleRate(sampleRate);
    ampEnv.reset();
    filterEnv.reset();
    keyHeld = false;
}

void SynthVoice::setEnvelope(juce::ADSR& envelope, float attack, float decay, float sustain, float releaseTime)
{
    juce::ADSR::Parameters parameters;
    parameters.attack = std::max(attack, 0.001f);
    parameters.decay = std::max(decay, 0.001f);
    parameters.sustain = clampTo(sustain, 0.0f, 1.0f);
    parameters.release = std::max(releaseTime, 0.001f);
    envelope.setParameters(parameters);
}

float SynthVoice::nextRandom() noexcept
{
    rngState ^= rngState << 13;
    rngState ^= rngState >> 17;
    rngState ^= rngState << 5;
    return static_cast<float>(rngState) * 4.656612873077393e-10f - 1.0f;
}

void SynthVoice::startNote(int newNote, float newVelocity, const EngineParams& params, bool retrigger)
{
    note = newNote;
    keyHeld = true;
    velocity = newVelocity;
    frequency = noteFrequency(note);
    driftCents = nextRandom() * 2.0f;
    setEnvelope(ampEnv, params.ampA, params.ampD, params.ampS, params.ampR);
    setEnvelope(filterEnv, params.filterA, params.filterD, params.filterS, params.filterR);
    if (retrigger)
    {
        ampEnv.reset();
        filterEnv.reset();
    }
    ampEnv.noteOn();
    filterEnv.noteOn();
}

void SynthVoice::changeNote(int newNote, float newVelocity)
{
    note = newNote;
    frequency = noteFrequency(note);
    keyHeld = true;
    velocity = newVelocity;
}

void SynthVoice::release()
{
    ampEnv.noteOff();
    filterEnv.noteOff();
    keyHeld = false;
}

bool SynthVoice::beginSample(const EngineParams& params, float p, float q, VoiceFrame& frame, float* noise)
{
    if (!ampEnv.isActive())
        return false;

    const float a = ampEnv.getNextSample();
    const float e = filterEnv.getNextSample();
    const int n = clampTo(params.unison, 1, maxUnison);

    // Modulation matrix.
    float pitchMod = 0.0f, cutoffMod = 0.0f, levelMod = 0.0f, panMod = 0.0f;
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

    // Cutoff, shared by all slots.
    if (note != keyFactorNote || !exactlyEqual(params.keytrack, keyFactorTrack))
    {
        keyFactorNote = note;
        keyFactorTrack = params.keytrack;
        keyFactor = std::exp2(static_cast<float>(note - 60) * params.keytrack / 12.0f);
    }
    frame.cutoffHz = params.cutoff * keyFactor;
    frame.cutoffOctaves = 2.0f * params.lfo2Depth * q + 4.0f * params.filterEnvAmount * e + cutoffMod;

    const float cents = 3.0f * params.drift * p + 12.0f * params.lfo1Depth * p + driftCents + pitchMod;
    frame.frequency = frequency;
    frame.pitchOctaves = cents / 1200.0f;
    frame.gain = a * velocity * clampTo(1.0f + levelMod, 0.0f, 2.0f) / std::sqrt(static_cast<float>(n));
    frame.panMod = panMod;

    // Noise: one generator for all slots, one draw per slot in slot order.
    if (params.noiseLevel > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const float w = nextRandom();
            pinkState = 0.98f * pinkState + 0.02f * w;
            noise[i] = params.noiseType == 0 ? w : 5.0f * pinkState;
        }
    }
    return true;
}

} // namespace corvane
