#include "SynthVoice.h"

#include "Ladder24.h"
#include "Oscillator.h"
#include "Saturate.h"
#include "Svf12.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvane
{

namespace
{
template <typename T>
T clampTo(T value, T low, T high) noexcept
{
    return value < low ? low : (value > high ? high : value);
}

/** Unison coefficient of slot i of n: -1 .. +1 evenly, 0 for a single slot. */
float unisonPosition(int i, int n) noexcept
{
    return n == 1 ? 0.0f : 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f;
}

/** Exact float comparison, where a cache or a switch needs it. */
bool exactlyEqual(float a, float b) noexcept { return std::equal_to<float>()(a, b); }

/** ln 2 / 1200 in single precision: first-order cents-to-ratio factor for the detune. */
constexpr float detuneCentsFactor = 0.0005776227f;
} // namespace

float SynthVoice::noteFrequency(int n) noexcept
{
    return 440.0f * std::exp2(static_cast<float>(n - 69) / 12.0f);
}

void SynthVoice::prepare(double newSampleRate)
{
    sampleRate = newSampleRate;
    invSampleRate = 1.0 / sampleRate;
    slots.osc1.reset();
    slots.osc2.reset();
    slots.sub.reset();
    slots.ladder.reset();
    slots.svf.reset();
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

double SynthVoice::getOscillatorPhase(int slot) const noexcept { return slots.osc1.phase[slot]; }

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
    slots.ladder.reset();
    slots.svf.reset();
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

void SynthVoice::refreshPanCache(int unison, float spread) noexcept
{
    if (unison == cachedUnison && exactlyEqual(spread, cachedSpread))
        return;
    cachedUnison = unison;
    cachedSpread = spread;
    if (unison == 1)
    {
        panLeft[0] = panRight[0] = std::sqrt(0.5f);
        return;
    }
    for (int i = 0; i < unison; ++i)
    {
        const float x = unisonPosition(i, unison) * spread;
        panLeft[i] = std::sqrt((1.0f - x) * 0.5f);
        panRight[i] = std::sqrt((1.0f + x) * 0.5f);
    }
}

void SynthVoice::renderSample(const EngineParams& params, float p, float q, float& left, float& right)
{
    if (!ampEnv.isActive())
        return;

    const float a = ampEnv.getNextSample();
    const float e = filterEnv.getNextSample();
    const int n = clampTo(params.unison, 1, maxUnison);

    // Modulation matrix.
    float pitchMod = 0.0f, cutoffMod = 0.0f, levelMod = 0.0f, panMod = 0.0f;
    for (int j = 0; j < 4; ++j)
    {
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
    const float octaves = 2.0f * params.lfo2Depth * q + 4.0f * params.filterEnvAmount * e + cutoffMod;
    float fc = params.cutoff * keyFactor * std::exp2(octaves);
    if (fc < 20.0f)
        fc = 20.0f;
    else
        fc = std::min(fc, static_cast<float>(0.42 * sampleRate));
    lastCutoff = fc;

    if (n != positionsFor)
    {
        positionsFor = n;
        for (int i = 0; i < lanes::count; ++i)
            positions[i] = i < n ? unisonPosition(i, n) : 0.0f;
        rootOfUnison = std::sqrt(static_cast<float>(n));
    }
    const float gain = a * velocity * clampTo(1.0f + levelMod, 0.0f, 2.0f) / rootOfUnison;

    const float spread = clampTo((0.5f * params.width + 0.5f) * params.spread, 0.0f, 1.0f);
    refreshPanCache(n, spread);

    const float cents = 3.0f * params.drift * p + 12.0f * params.lfo1Depth * p + driftCents + pitchMod;
    const float base = frequency * std::exp2(cents / 1200.0f);
    if (!exactlyEqual(params.osc2Cents, ratioCents) || !exactlyEqual(params.osc2Semis, ratioSemis))
    {
        ratioCents = params.osc2Cents;
        ratioSemis = params.osc2Semis;
        ratio2 = std::exp2((params.osc2Cents / 100.0f + params.osc2Semis) / 12.0f);
    }
    const float duty = clampTo(params.pulseWidth, 0.05f, 0.95f);
    const int wave1 = clampTo(params.osc1Wave, 0, 3);
    const int wave2 = clampTo(params.osc2Wave, 0, 3);
    const int subShape = params.subWave == 0 ? Oscillator::pulse : Oscillator::sine;
    const float subDivisor = params.subOctave >= 2 ? 4.0f : 2.0f;
    const float preGain = 1.0f + 3.0f * clampTo(params.drive + 0.5f * params.grit, 0.0f, 1.0f);

    // Noise: one generator for all slots, one draw per slot in slot order.
    alignas(64) float noise[lanes::count] {};
    if (params.noiseLevel > 0.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const float w = nextRandom();
            pinkState = 0.98f * pinkState + 0.02f * w;
            noise[i] = params.noiseType == 0 ? w : 5.0f * pinkState;
        }
    }

    lanes::SlotInputs in;
    in.positions = positions;
    in.base = base;
    in.detune = params.detune;
    in.ratio2 = ratio2;
    in.subDivisor = subDivisor;
    in.noise = noise;
    in.invSampleRate = invSampleRate;
    in.slots = n;
    in.wave1 = wave1;
    in.wave2 = wave2;
    in.subShape = subShape;
    in.duty = duty;
    in.osc1Level = params.osc1Level;
    in.osc2Level = params.osc2Level;
    in.subLevel = params.subLevel;
    in.noiseLevel = params.noiseLevel;
    in.preGain = preGain;
    in.ladder = params.filterType == 0;
    // The cutoff is shared by all slots, so the filter coefficient is computed once
    // per voice sample (fc is already within both filters' own limits).
    in.filterCoefficient = in.ladder ? Ladder24::coefficient(fc, sampleRate) : Svf12::coefficient(fc, sampleRate);
    in.resonance = params.resonance;
    in.svMode = clampTo(params.svMode, 0, 2);
    in.gain = gain;
    in.panLeft = panLeft;
    in.panRight = panRight;
    in.panMod = panMod;
    in.spread = spread;
    lanes::runSlots(slots, in, left, right);
}

} // namespace corvane
