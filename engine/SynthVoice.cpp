#include "SynthVoice.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace corvane
{

namespace
{
template <typename T> T clampTo(T value, T low, T high) noexcept { return value < low ? low : (value > high ? high : value); }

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

} // namespace corvane
