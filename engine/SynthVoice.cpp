/*
 * Runs one voice's note lifecycle: startNote sets pitch, velocity, a fresh drift draw and both
 * envelope lanes' settings before triggering them, changeNote swaps only pitch and velocity, and
 * release sends both lanes into release once. The static helpers give equal-tempered frequencies
 * and equal-power unison panning.
 */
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
    // Spreads slots evenly over -1..+1, e.g. n = 3 gives -1, 0, +1; n = 1 returns 0 instead of
    // dividing by zero.
    return n == 1 ? 0.0f : 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f;
}

void SynthVoice::slotPan(int i, int n, float spread, float& left, float& right) noexcept
{
    if (n == 1)
    {
        // Centre gains of about 0.707 each, so left² + right² = 1.
        left = right = std::sqrt(0.5f);
        return;
    }
    const float x = unisonPosition(i, n) * spread;
    // Squares sum to 1 for any x in -1..1; x = 1 gives left 0, right 1.
    left = std::sqrt((1.0f - x) * 0.5f);
    right = std::sqrt((1.0f + x) * 0.5f);
}

// Note 69 is 440 Hz; note 81 gives 880 Hz.
float SynthVoice::noteFrequency(int n) noexcept { return 440.0f * std::exp2(static_cast<float>(n - 69) / 12.0f); }

void SynthVoice::prepare()
{
    ampEnv->reset(lane);
    filterEnv->reset(lane);
    keyHeld = false;
}

void SynthVoice::setEnvelope(lanes::EnvelopeLanes& envelope, float attack, float decay, float sustain,
                             float releaseTime) const noexcept
{
    // The 1 ms floors keep each stage's time above zero.
    envelope.setParameters(lane, std::max(attack, 0.001f), std::max(decay, 0.001f), clampTo(sustain, 0.0f, 1.0f),
                           std::max(releaseTime, 0.001f));
}

void SynthVoice::startNote(int newNote, float newVelocity, const EngineParams& params, bool retrigger)
{
    note = newNote;
    keyHeld = true;
    velocity = newVelocity;
    frequency = noteFrequency(note);
    // Drawn once per start, within ±noteDriftCents.
    driftCents = nextRandom() * noteDriftCents;
    setEnvelope(*ampEnv, params.ampAttackSeconds, params.ampDecaySeconds, params.ampSustainLevel, params.ampReleaseSeconds);
    setEnvelope(*filterEnv, params.filterAttackSeconds, params.filterDecaySeconds, params.filterSustainLevel,
                params.filterReleaseSeconds);
    // Without a retrigger, noteOn starts from the level the envelopes have reached.
    if (retrigger)
    {
        ampEnv->reset(lane);
        filterEnv->reset(lane);
    }
    ampEnv->noteOn(lane);
    filterEnv->noteOn(lane);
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
    // A voice already let go keeps its release: entering it again would restart
    // it from the lower level reached, and the note would fade away
    // exponentially instead of ending on time.
    if (!keyHeld)
        return;
    ampEnv->noteOff(lane);
    filterEnv->noteOff(lane);
    keyHeld = false;
}

} // namespace corvane
