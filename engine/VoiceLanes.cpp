#include "VoiceLanes.h"

#include "EngineParams.h"
#include "dsp/TargetClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace corvane::lanes
{

void VoiceLanes::resetOscillators(int voice) noexcept
{
    for (int o = 0; o < 3; ++o)
        for (int s = 0; s < rows; ++s)
        {
            phase[o][s][voice] = 0.0;
            triangle[o][s][voice] = 0.0f;
        }
}

void VoiceLanes::resetFilters(int voice) noexcept
{
    for (int s = 0; s < rows; ++s)
    {
        for (int k = 0; k < 4; ++k)
            stage[s][k][voice] = saturated[s][k][voice] = 0.0f;
        ic1[s][voice] = ic2[s][voice] = 0.0f;
    }
}

namespace
{
#if defined(__GNUC__)
# define CORVANE_LANE_INLINE __attribute__((always_inline)) inline
// Keep lane loops whole so the vectoriser sees them (a 16-lane loop would
// otherwise be unrolled into scalar code first); the lanes never overlap.
# define CORVANE_LANES _Pragma("GCC unroll 1") _Pragma("GCC ivdep")
#else
# define CORVANE_LANE_INLINE inline
# define CORVANE_LANES
#endif

/** The two-sample band-limiting correction, without branches. */
CORVANE_LANE_INLINE float polyBlep(float t, float dt, float invDt) noexcept
{
    const float u1 = t * invDt;
    const float after = 2.0f * u1 - u1 * u1 - 1.0f;
    const float u2 = (t - 1.0f) * invDt;
    const float before = u2 * u2 + 2.0f * u2 + 1.0f;
    const float r = t < dt ? after : (t > 1.0f - dt ? before : 0.0f);
    return dt > 0.0f ? r : 0.0f;
}

/** x - 1 when x >= 1: the fractional part for 0 <= x < 2. */
CORVANE_LANE_INLINE float wrapUnit(float x) noexcept { return x >= 1.0f ? x - 1.0f : x; }

/** Phases move on by their increments (0 for a silent voice, whose phase so stays put). */
CORVANE_LANE_INLINE void advance(double* phase, const double* increment, int lanesUsed) noexcept
{
    CORVANE_LANES
    for (int v = 0; v < lanesUsed; ++v)
    {
        const double p = phase[v] + increment[v];
        phase[v] = p >= 1.0 ? p - 1.0 : p;
    }
}

/** One row of one oscillator: a sample per lane of the given shape, then the phases advance. */
template <OscWave Shape>
CORVANE_LANE_INLINE void oscillate(double* phase, const double* increment, float* triangle, float duty, const int32_t* live,
                                   float* out, int lanesUsed) noexcept
{
    if constexpr (Shape == OscWave::sine)
    {
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
            out[v] = live[v] != 0 ? sinLane(6.2831855f * static_cast<float>(phase[v])) : 0.0f;
    }
    else
    {
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
        {
            const auto t = static_cast<float>(phase[v]);
            const auto dt = static_cast<float>(increment[v]);
            const float invDt = 1.0f / dt;
            if constexpr (Shape == OscWave::saw)
            {
                out[v] = 2.0f * t - 1.0f - polyBlep(t, dt, invDt);
            }
            else if constexpr (Shape == OscWave::pulse)
            {
                out[v] = (t < duty ? 1.0f : -1.0f) + polyBlep(t, dt, invDt) - polyBlep(wrapUnit(t - duty + 1.0f), dt, invDt);
            }
            else
            {
                const float square = (t < 0.5f ? 1.0f : -1.0f) + polyBlep(t, dt, invDt) - polyBlep(wrapUnit(t + 0.5f), dt, invDt);
                // A silent voice has an increment of 0 here, which leaves its state as it was.
                const float next = 4.0f * dt * square + (1.0f - dt) * triangle[v];
                triangle[v] = next;
                out[v] = next;
            }
        }
    }
    advance(phase, increment, lanesUsed);
}

CORVANE_LANE_INLINE void oscillateShape(OscWave shape, double* phase, const double* increment, float* triangle, float duty,
                                        const int32_t* live, float* out, int lanesUsed) noexcept
{
    switch (shape)
    {
        case OscWave::saw: oscillate<OscWave::saw>(phase, increment, triangle, duty, live, out, lanesUsed); break;
        case OscWave::pulse: oscillate<OscWave::pulse>(phase, increment, triangle, duty, live, out, lanesUsed); break;
        case OscWave::triangle: oscillate<OscWave::triangle>(phase, increment, triangle, duty, live, out, lanesUsed); break;
        case OscWave::sine: oscillate<OscWave::sine>(phase, increment, triangle, duty, live, out, lanesUsed); break;
        default:
            // An unknown shape is silent; the phase still runs.
            CORVANE_LANES
            for (int v = 0; v < lanesUsed; ++v)
                out[v] = 0.0f;
            advance(phase, increment, lanesUsed);
            break;
    }
}

/** Increments from frequencies in Hz, held to 0 .. 0.49; 0 for silent voices, so that
    their oscillators stand still (a sounding voice sets its increment anew every sample). */
CORVANE_LANE_INLINE void setIncrements(double* increment, const float* hz, double invSampleRate, const double* liveScale,
                                       int lanesUsed) noexcept
{
    CORVANE_LANES
    for (int v = 0; v < lanesUsed; ++v)
    {
        const double inc = static_cast<double>(hz[v]) * invSampleRate;
        increment[v] = std::min(std::max(inc, 0.0), 0.49) * liveScale[v];
    }
}
} // namespace

namespace
{
/** Per voice: the pitch, and the cutoff held to 20 Hz .. the limit with the
    filter coefficient it gives (shared by all of the voice's slots). */
template <int Lanes>
CORVANE_LANE_INLINE void voicePitchAndCutoff(const RowInputs& in, float* base, float* cutoff, float* coefficient) noexcept
{
    constexpr int lanesUsed = Lanes;
    {
        const float* const frequency = in.frequency;
        const float* const pitchOctaves = in.pitchOctaves;
        const float* const cutoffHz = in.cutoffHz;
        const float* const cutoffOctaves = in.cutoffOctaves;
        const float limit = in.cutoffLimit;
        const float ladderScale = -6.2831855f / in.sampleRate * 1.442695f;
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
            base[v] = frequency[v] * exp2Lane(pitchOctaves[v]);
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
        {
            const float fc = cutoffHz[v] * exp2Lane(cutoffOctaves[v]);
            cutoff[v] = fc < 20.0f ? 20.0f : std::min(fc, limit);
        }
        // Ladder: 1 - e^(-2 pi fc / rate), as a power of two.
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
            coefficient[v] = 1.0f - exp2Lane(cutoff[v] * ladderScale);
    }
    if (!in.ladder)
        for (int v = 0; v < lanesUsed; ++v)
            coefficient[v] = in.live[v] != 0 ? std::tan(3.1415927f * cutoff[v] / in.sampleRate) : 0.0f;
}

/** Each row's three oscillators, the mix with the noise and the drive, into
    xs[s]; liveScale: 1 for a sounding voice, 0 for a silent one. */
template <int Lanes>
CORVANE_LANE_INLINE void oscillateRows(VoiceLanes& lanes, const RowInputs& in, int count, const float* base,
                                       float inverseSubDivisor, const double* liveScale, float (&xs)[rows][voices]) noexcept
{
    constexpr int lanesUsed = Lanes;
    for (int s = 0; s < count; ++s)
    {
        // Slot frequencies: the detune in cents through the first-order approximation of 2^(cents/1200).
        alignas(64) float f1[voices], f2[voices], f3[voices];
        const float factor = in.positions[s] * in.detune * 0.0005776227f + 1.0f;
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
        {
            f1[v] = factor * base[v];
            f2[v] = f1[v] * in.ratio2;
            f3[v] = f1[v] * inverseSubDivisor; // exact: the divisor is a power of two
        }
        setIncrements(lanes.increment[0][s], f1, in.invSampleRate, liveScale, lanesUsed);
        setIncrements(lanes.increment[1][s], f2, in.invSampleRate, liveScale, lanesUsed);
        setIncrements(lanes.increment[2][s], f3, in.invSampleRate, liveScale, lanesUsed);

        alignas(64) float s1[voices], s2[voices], s3[voices];
        oscillateShape(in.wave1, lanes.phase[0][s], lanes.increment[0][s], lanes.triangle[0][s], in.duty, in.live, s1, lanesUsed);
        oscillateShape(in.wave2, lanes.phase[1][s], lanes.increment[1][s], lanes.triangle[1][s], in.duty, in.live, s2, lanesUsed);
        oscillateShape(in.subShape, lanes.phase[2][s], lanes.increment[2][s], lanes.triangle[2][s], 0.5f, in.live, s3, lanesUsed);
        float* const x = xs[s];
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
        {
            const float mix = s2[v] * in.osc2Level + s1[v] * in.osc1Level + s3[v] * in.subLevel + in.noise[s][v] * in.noiseLevel;
            x[v] = saturate(in.preGain * mix);
        }
    }
}

/** The ladder over every row, in place. Its four stages are a chain of soft
    clips within a row, but the rows are independent: each stage runs over all
    rows before the next, so that the rows' chains overlap instead of waiting
    for each other. */
template <int Lanes>
CORVANE_LANE_INLINE void ladderRows(VoiceLanes& lanes, const RowInputs& in, int count, float r, const float* coefficient,
                                    float (&xs)[rows][voices]) noexcept
{
    constexpr int lanesUsed = Lanes;
    alignas(64) float value[rows][voices];
    for (int s = 0; s < count; ++s)
    {
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
            value[s][v] = saturate(saturate(xs[s][v] - 3.8f * r * lanes.stage[s][3][v]));
    }
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s < count; ++s)
        {
            float* const stage = lanes.stage[s][k];
            float* const saturated = lanes.saturated[s][k];
            float* const rowValue = value[s];
            CORVANE_LANES
            for (int v = 0; v < lanesUsed; ++v)
            {
                const bool live = in.live[v] != 0;
                float st = stage[v] + coefficient[v] * (rowValue[v] - saturated[v]);
                st = std::abs(st) < 1e-20f ? 0.0f : st;
                const float sat = saturate(st);
                stage[v] = live ? st : stage[v];
                saturated[v] = live ? sat : saturated[v];
                rowValue[v] = sat;
            }
        }
    for (int s = 0; s < count; ++s)
    {
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
            xs[s][v] = lanes.stage[s][3][v];
    }
}

/** The state-variable filter over every row, in place, in its mode. */
template <int Lanes>
CORVANE_LANE_INLINE void stateVariableRows(VoiceLanes& lanes, const RowInputs& in, int count, float damping,
                                           const float* coefficient, float (&xs)[rows][voices]) noexcept
{
    constexpr int lanesUsed = Lanes;
    for (int s = 0; s < count; ++s)
    {
        float* const x = xs[s];
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
        {
            const bool live = in.live[v] != 0;
            const float g = coefficient[v];
            const float band = (g * (x[v] - lanes.ic2[s][v]) + lanes.ic1[s][v]) / (1.0f + g * (g + damping));
            const float low = lanes.ic2[s][v] + g * band;
            float a = 2.0f * band - lanes.ic1[s][v];
            float b = 2.0f * low - lanes.ic2[s][v];
            a = std::abs(a) < 1e-20f ? 0.0f : a;
            b = std::abs(b) < 1e-20f ? 0.0f : b;
            const float high = x[v] - damping * band - low;
            lanes.ic1[s][v] = live ? a : lanes.ic1[s][v];
            lanes.ic2[s][v] = live ? b : lanes.ic2[s][v];
            x[v] = in.svMode == SvfMode::highPass ? high : (in.svMode == SvfMode::bandPass ? band : low);
        }
    }
}

/** Each row's gain and panning, added into the voices' outputs in slot order. */
template <int Lanes>
CORVANE_LANE_INLINE void panRows(const RowInputs& in, int count, const float (&xs)[rows][voices], float* left,
                                 float* right) noexcept
{
    constexpr int lanesUsed = Lanes;
    for (int s = 0; s < count; ++s)
    {
        const float* const x = xs[s];
        const float rowPosition = in.positions[s] * in.spread;
        const float cachedLeft = in.panLeft[s];
        const float cachedRight = in.panRight[s];
        if (!in.anyPanMod)
        {
            CORVANE_LANES
            for (int v = 0; v < lanesUsed; ++v)
            {
                const float y = x[v] * in.gain[v];
                left[v] += cachedLeft * y;
                right[v] += cachedRight * y;
            }
            continue;
        }
        CORVANE_LANES
        for (int v = 0; v < lanesUsed; ++v)
        {
            const float y = x[v] * in.gain[v];
            // Exactly no pan modulation: the cached gains; otherwise this sample's own.
            const bool modulated = std::abs(in.panMod[v]) > 0.0f;
            float position = rowPosition + in.panMod[v];
            position = std::min(std::max(position, -1.0f), 1.0f);
            const float ownLeft = std::sqrt((1.0f - position) * 0.5f);
            const float ownRight = std::sqrt((1.0f + position) * 0.5f);
            const float gl = modulated ? ownLeft : cachedLeft;
            const float gr = modulated ? ownRight : cachedRight;
            left[v] += gl * y;
            right[v] += gr * y;
        }
    }
}

/** The rows over the first Lanes lanes: a fixed count lets every lane loop become
    straight vector code, without a remainder loop or a test of the count. */
template <int Lanes>
CORVANE_LANE_INLINE void runRowsWith(VoiceLanes& lanes, const RowInputs& in, int count, float* left, float* right,
                                     float* cutoff) noexcept
{
    alignas(64) float base[voices], coefficient[voices];
    voicePitchAndCutoff<Lanes>(in, base, cutoff, coefficient);
    const float r = in.resonance < 0.0f ? 0.0f : (in.resonance > 1.0f ? 1.0f : in.resonance);
    const float inverseSubDivisor = 1.0f / in.subDivisor;
    const float damping = 2.0f - 1.95f * r;
    alignas(64) double liveScale[voices];
    CORVANE_LANES
    for (int v = 0; v < Lanes; ++v)
        liveScale[v] = in.live[v] != 0 ? 1.0 : 0.0;
    alignas(64) float xs[rows][voices];
    oscillateRows<Lanes>(lanes, in, count, base, inverseSubDivisor, liveScale, xs);
    if (in.ladder)
        ladderRows<Lanes>(lanes, in, count, r, coefficient, xs);
    else
        stateVariableRows<Lanes>(lanes, in, count, damping, coefficient, xs);
    panRows<Lanes>(in, count, xs, left, right);
}

template <int Lanes>
CORVANE_LANE_INLINE void runRowsOver(VoiceLanes& lanes, const RowInputs& inputs, int count, float* left, float* right,
                                     float* cutoff) noexcept
{
    if constexpr (Lanes == 1)
        runRowsWith<1>(lanes, inputs, count, left, right, cutoff);
    else
    {
        // A local copy: stores into the lanes cannot touch it, so its values stay in
        // vector loops' registers (for one lane, copying costs more than it saves).
        const RowInputs in = inputs;
        runRowsWith<Lanes>(lanes, in, count, left, right, cutoff);
    }
}

} // namespace

namespace
{
/** One juce::ADSR step on every lane whose voice is active; out gets each lane's level. */
template <int Lanes> CORVANE_LANE_INLINE void stepEnvelope(EnvelopeLanes& env, const int32_t* active, float* out) noexcept
{
    CORVANE_LANES
    for (int v = 0; v < Lanes; ++v)
    {
        const int32_t s = env.state[v];
        const float x = env.value[v];
        const float up = x + env.attackRate[v];
        const bool attackDone = up >= 1.0f;
        const float down = x - env.decayRate[v];
        const bool decayDone = down <= env.sustainLevel[v];
        const float fall = x - env.releaseRate[v];
        const bool released = fall <= 0.0f;
        const bool isAttack = s == EnvelopeLanes::attack, isDecay = s == EnvelopeLanes::decay;
        const bool isSustain = s == EnvelopeLanes::sustain, isRelease = s == EnvelopeLanes::release;
        const float sustainLevel = env.sustainLevel[v];
        // One select per state, so that the loop stays free of branches.
        float next = x;
        next = isAttack ? (attackDone ? 1.0f : up) : next;
        next = isDecay ? (decayDone ? sustainLevel : down) : next;
        next = isSustain ? sustainLevel : next;
        next = isRelease ? (released ? 0.0f : fall) : next;
        const int32_t afterAttack = env.decayRate[v] > 0.0f ? EnvelopeLanes::decay : EnvelopeLanes::sustain;
        int32_t nextState = s;
        nextState = (isAttack & attackDone) ? afterAttack : nextState;
        nextState = (isDecay & decayDone) ? static_cast<int32_t>(EnvelopeLanes::sustain) : nextState;
        nextState = (isRelease & released) ? static_cast<int32_t>(EnvelopeLanes::idle) : nextState;
        const bool on = active[v] != 0;
        out[v] = s == EnvelopeLanes::idle ? 0.0f : next;
        env.value[v] = on ? next : x;
        env.state[v] = on ? nextState : s;
    }
}

template <int Lanes>
CORVANE_LANE_INLINE void controlVoicesOver(EnvelopeLanes& amp, EnvelopeLanes& filter, const ControlInputs& in, int32_t* live,
                                           float* pitchOctaves, float* cutoffHz, float* cutoffOctaves, float* gain,
                                           float* panMod) noexcept
{
    alignas(64) int32_t active[voices];
    alignas(64) float a[voices], e[voices];
    alignas(64) float pitchMod[voices]{}, cutoffMod[voices]{}, levelMod[voices]{}, panModulation[voices]{};
    CORVANE_LANES
    for (int v = 0; v < Lanes; ++v)
        active[v] = amp.state[v] != EnvelopeLanes::idle ? 1 : 0;
    stepEnvelope<Lanes>(amp, active, a);
    stepEnvelope<Lanes>(filter, active, e);

    // The modulation matrix: for each voice the slots in order, "Off" adding nothing.
    for (int j = 0; j < 4; ++j)
    {
        const ModSource source = in.modSource[j];
        if (source == ModSource::off)
            continue;
        const float amount = in.modAmount[j];
        alignas(64) float x[voices];
        CORVANE_LANES
        for (int v = 0; v < Lanes; ++v)
        {
            const float value =
                source == ModSource::velocity
                    ? in.velocity[v]
                    : (source == ModSource::filterEnv
                           ? e[v]
                           : (source == ModSource::pitchLfo ? in.p : (source == ModSource::filterLfo ? in.q : 0.0f)));
            x[v] = value * amount;
        }
        switch (in.modDest[j])
        {
            case ModDest::pitch:
                CORVANE_LANES
                for (int v = 0; v < Lanes; ++v)
                    pitchMod[v] += x[v] * matrixPitchCents;
                break;
            case ModDest::cutoff:
                CORVANE_LANES
                for (int v = 0; v < Lanes; ++v)
                    cutoffMod[v] += x[v] * matrixCutoffOctaves;
                break;
            case ModDest::level:
                CORVANE_LANES
                for (int v = 0; v < Lanes; ++v)
                    levelMod[v] += x[v];
                break;
            case ModDest::pan:
                CORVANE_LANES
                for (int v = 0; v < Lanes; ++v)
                    panModulation[v] += x[v];
                break;
            default: break;
        }
    }

    CORVANE_LANES
    for (int v = 0; v < Lanes; ++v)
    {
        const bool on = active[v] != 0;
        live[v] = active[v];
        cutoffHz[v] = in.cutoff * in.keyFactor[v];
        cutoffOctaves[v] = in.cutoffLfoOctaves * in.q + in.cutoffEnvOctaves * e[v] + cutoffMod[v];
        const float cents = in.driftCentsPerLfo * in.p + in.vibratoCents * in.p + in.driftCents[v] + pitchMod[v];
        pitchOctaves[v] = cents / 1200.0f;
        const float level = 1.0f + levelMod[v];
        const float g = a[v] * in.velocity[v] * (level < 0.0f ? 0.0f : (level > 2.0f ? 2.0f : level)) / in.slotsRoot;
        gain[v] = on ? g : 0.0f;
        panMod[v] = on ? panModulation[v] : 0.0f;
    }
}
} // namespace

CORVANE_CLONES_AVX512_AVX2
void controlVoices(EnvelopeLanes& amp, EnvelopeLanes& filter, const ControlInputs& in, int32_t* live, float* pitchOctaves,
                   float* cutoffHz, float* cutoffOctaves, float* gain, float* panMod) noexcept
{
    // Voices are taken from the lowest index up, so often only the first lanes sound;
    // a lone voice 0 runs as plain scalar code.
    if (in.lanesUsed == 1)
        controlVoicesOver<1>(amp, filter, in, live, pitchOctaves, cutoffHz, cutoffOctaves, gain, panMod);
    else if (in.lanesUsed <= 4)
        controlVoicesOver<4>(amp, filter, in, live, pitchOctaves, cutoffHz, cutoffOctaves, gain, panMod);
    else if (in.lanesUsed <= 8)
        controlVoicesOver<8>(amp, filter, in, live, pitchOctaves, cutoffHz, cutoffOctaves, gain, panMod);
    else
        controlVoicesOver<voices>(amp, filter, in, live, pitchOctaves, cutoffHz, cutoffOctaves, gain, panMod);
}

// Built for plain x86-64, for AVX2 and for AVX-512; the loader picks the variant
// the CPU runs. All compute the same values (no FMA contraction in this library).
CORVANE_CLONES_AVX512_AVX2
void runRows(VoiceLanes& lanes, const RowInputs& inputs, int count, float* left, float* right, float* cutoff) noexcept
{
    // Voices are taken from the lowest index up, so often only the first lanes sound;
    // a lone voice 0 runs as plain scalar code.
    if (inputs.lanesUsed == 1)
        runRowsOver<1>(lanes, inputs, count, left, right, cutoff);
    else if (inputs.lanesUsed <= 4)
        runRowsOver<4>(lanes, inputs, count, left, right, cutoff);
    else if (inputs.lanesUsed <= 8)
        runRowsOver<8>(lanes, inputs, count, left, right, cutoff);
    else
        runRowsOver<voices>(lanes, inputs, count, left, right, cutoff);
}

} // namespace corvane::lanes
