#pragma once

#include "dsp/FastMath.h"

#include <algorithm>

namespace corvane::macro
{

// The five macros (each 0..1) move copies of the settings they target, never
// the parameters themselves: the host and the editor see the parameters as
// they were set. Sums are formed in the order written, then limited. The voice
// settings take two laws each where the voices use a macro again on top of the
// first (spread, drive, the pitch LFO's drift): both are applied here, so the
// engine receives final values only.

/** Filter cutoff in Hz, reduced by Warmth (not limited). */
inline float cutoffHz(float cutoff, float warmth) noexcept { return cutoff * (1.0f - 0.55f * warmth); }

/** Filter drive 0..1, raised by Warmth and Grit; the voices add half the Grit again before the filter. */
inline float drive(float drive, float warmth, float grit) noexcept
{
    const float folded = clamp01(drive + 0.15f * warmth + 0.35f * grit);
    return clamp01(folded + 0.5f * grit);
}

/** Filter resonance 0..1, raised by Grit. */
inline float resonance(float resonance, float grit) noexcept { return clamp01(resonance + 0.15f * grit); }

/** Unison detune in cents 0..50, raised by Drift. */
inline float detuneCents(float detune, float drift) noexcept { return std::clamp(detune + 8.0f * drift, 0.0f, 50.0f); }

/** Pitch LFO depth 0..1, raised by Drift. */
inline float pitchLfoDepth(float depth, float drift) noexcept { return clamp01(depth + 0.0025f * drift); }

/** The pitch LFO's extra vibrato from Drift, in cents per unit of the LFO. */
inline float driftVibratoCents(float drift) noexcept { return 3.0f * drift; }

/** Unison stereo spread 0..1, raised by Width, then scaled by it in the voices. */
inline float spread(float spread, float width) noexcept
{
    const float folded = clamp01(spread + 0.4f * width);
    return clamp01((0.5f * width + 0.5f) * folded);
}

/** Reverb width 0..1, raised by Width. */
inline float reverbWidth(float reverbWidth, float width) noexcept { return clamp01(reverbWidth + 0.2f * width); }

/** Reverb room size 0..1, raised by Space. */
inline float reverbRoomSize(float size, float space) noexcept { return clamp01(size + 0.2f * space); }

/** Delay mix 0..1, raised by Space (read every sample). */
inline float delayMix(float mix, float space) noexcept { return clamp01(mix + 0.2f * space); }

/** Reverb mix 0..1, raised by Space (read every sample). */
inline float reverbMix(float mix, float space) noexcept { return clamp01(mix + 0.4f * space); }

} // namespace corvane::macro
