// The voice path against a straightforward reference: one voice, slot by slot,
// written directly from the single-slot units (Oscillator, Ladder24, Svf12),
// with nothing hoisted or shared. The engine must match it sample by sample.

#include "engine/Saturate.h"
#include "engine/SynthEngine.h"
#include "engine/reference/Ladder24.h"
#include "engine/reference/Oscillator.h"
#include "engine/reference/Svf12.h"
#include "support/EngineRender.h"
#include "support/Measure.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

using namespace corvane;

namespace
{
// One rate for the reference and the engine, so per-sample increments agree exactly.
constexpr double rate = 48000.0;

// Renders one voice of the engine's voice path with plain single-slot units. Call start before
// sample, and release to let the envelopes fall.
class ReferenceVoice
{
public:
    ReferenceVoice()
    {
        // One unit of each kind for every unison slot. Unison is clamped to 1..7 in sample.
        for (int i = 0; i < 7; ++i)
        {
            osc1[i].prepare(rate);
            osc2[i].prepare(rate);
            sub[i].prepare(rate);
            ladder[i].prepare(rate);
            svf[i].prepare(rate);
        }
        amp.setSampleRate(rate);
        filter.setSampleRate(rate);
    }

    void start(int n, float v, const EngineParams& p)
    {
        note = n;
        velocity = v;
        // Equal temperament with note 69 at 440 Hz; note 60 gives about 261.63 Hz.
        frequency = 440.0f * std::exp2(static_cast<float>(n - 69) / 12.0f);
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        // One xorshift step, scaled to about [-1, 1) and doubled. So drift lies in ±2 cents and is
        // drawn once per start. The rng state is shared with random(), so noise drawn earlier
        // changes the next note's drift.
        drift = (static_cast<float>(rng) * 4.656612873077393e-10f - 1.0f) * 2.0f;
        // Times are floored at 1 ms and sustain is clamped to 0..1, so an attack of 0 behaves as 1
        // ms.
        amp.setParameters({ std::max(p.ampAttackSeconds, 0.001f), std::max(p.ampDecaySeconds, 0.001f),
                            std::clamp(p.ampSustainLevel, 0.0f, 1.0f), std::max(p.ampReleaseSeconds, 0.001f) });
        filter.setParameters({ std::max(p.filterAttackSeconds, 0.001f), std::max(p.filterDecaySeconds, 0.001f),
                               std::clamp(p.filterSustainLevel, 0.0f, 1.0f), std::max(p.filterReleaseSeconds, 0.001f) });
        // Reset before noteOn, so every start rises from level 0 instead of continuing from the
        // previous note.
        amp.reset();
        filter.reset();
        amp.noteOn();
        filter.noteOn();
        // Filter states restart with each note, but oscillator phases carry on.
        for (int i = 0; i < 7; ++i)
        {
            ladder[i].reset();
            svf[i].reset();
        }
    }

    void release()
    {
        amp.noteOff();
        filter.noteOff();
    }

    float random()
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<float>(rng) * 4.656612873077393e-10f - 1.0f;
    }

    // Adds into left and right rather than overwriting them, so the caller must zero them first.
    // While the amp envelope is idle, nothing is added.
    void sample(const EngineParams& prm, float p, float q, float& left, float& right)
    {
        if (!amp.isActive())
            return;
        // Both envelopes advance once per sample, however many slots sound.
        const float a = amp.getNextSample();
        const float e = filter.getNextSample();
        const int n = std::clamp(prm.unison, 1, 7);
        float pitchMod = 0, cutoffMod = 0, levelMod = 0, panMod = 0;
        // Four matrix slots. Each source is picked by its choice index: 0 is a zero source, then
        // velocity, the filter envelope, p and q. One unit moves pitch 1200 cents, cutoff 4
        // octaves, and level or pan by 1.
        for (int j = 0; j < 4; ++j)
        {
            const float sources[] = { 0.0f, velocity, e, p, q };
            const float x = sources[static_cast<size_t>(choiceIndex(prm.modSource[j]))] * prm.modAmount[j];
            if (prm.modDest[j] == ModDest::pitch)
                pitchMod += x * 1200.0f;
            if (prm.modDest[j] == ModDest::cutoff)
                cutoffMod += x * 4.0f;
            if (prm.modDest[j] == ModDest::level)
                levelMod += x;
            if (prm.modDest[j] == ModDest::pan)
                panMod += x;
        }
        // Keytrack 1 doubles the cutoff per octave from note 60 (1000 Hz at note 72 gives 2000).
        // The filter LFO adds ±2 octaves and the envelope ±4.
        float fc = prm.cutoffHz * std::exp2(static_cast<float>(note - 60) * prm.keytrack / 12.0f) *
                   std::exp2(2.0f * prm.lfo2Depth * q + 4.0f * prm.filterEnvAmount * e + cutoffMod);
        // Limited to 20 Hz .. 20160 Hz at this rate.
        fc = fc < 20.0f ? 20.0f : std::min(fc, static_cast<float>(0.42 * rate));
        // The level is clamped to 0..2. Dividing by √n keeps stacked slots from growing louder;
        // three slots are scaled by about 0.577.
        const float gain = a * velocity * std::clamp(1.0f + levelMod, 0.0f, 2.0f) / std::sqrt(static_cast<float>(n));
        const float s = prm.spread;
        const float cents = prm.driftVibratoCents * p + 12.0f * prm.lfo1Depth * p + drift + pitchMod;
        const float base = frequency * std::exp2(cents / 1200.0f);
        // Semitones plus cents over 100. For example, 7 semitones and -8 cents give 6.92
        // semitones, a ratio of about 1.491.
        const float ratio2 = std::exp2((prm.osc2Cents / 100.0f + prm.osc2Semitones) / 12.0f);
        for (int i = 0; i < n; ++i)
        {
            // Slots are spread evenly over -1..+1 (three give -1, 0, +1). A single slot sits at 0.
            const float k = n == 1 ? 0.0f : 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f;
            // A linear detune of 0.0005776227 per cent; at 25 cents the outer slots are off by
            // ±1.444%.
            const float f = (k * prm.detuneCents * 0.0005776227f + 1.0f) * base;
            osc1[i].setFrequency(f);
            osc2[i].setFrequency(f * ratio2);
            sub[i].setFrequency(prm.subOctave == SubOctave::one ? f / 2.0f : f / 4.0f);
            osc1[i].dutyCycle = osc2[i].dutyCycle = std::clamp(prm.pulseWidth, 0.05f, 0.95f);
            float noise = 0.0f;
            // A random value is drawn only while noise is on, once per slot per sample. The pink
            // filter is shared by all slots, and the factor 5 raises its level.
            if (prm.noiseLevel > 0.0f)
            {
                const float w = random();
                pink = 0.98f * pink + 0.02f * w;
                noise = prm.noiseType == NoiseType::white ? w : 5.0f * pink;
            }
            const float s1 = osc1[i].nextSample(choiceIndex(prm.osc1Wave));
            const float s2 = osc2[i].nextSample(choiceIndex(prm.osc2Wave));
            const float s3 = sub[i].nextSample(prm.subWave == SubWave::square ? 1 : 3);
            const float mix = s2 * prm.osc2Level + s1 * prm.osc1Level + s3 * prm.subLevel + noise * prm.noiseLevel;
            // Drive sets a pre-gain of 1 to 4 ahead of the saturation.
            const float x = saturate((1.0f + 3.0f * prm.drive) * mix);
            float y = prm.filterType == FilterType::ladder24 ? ladder[i].process(x, fc, prm.resonance)
                                                             : svf[i].process(x, fc, prm.resonance, choiceIndex(prm.svMode));
            y *= gain;
            // A single slot without pan modulation stays centred. Otherwise the slot's position
            // plus pan modulation is clamped to -1..+1.
            const float position = n == 1 && panMod == 0.0f ? 0.0f : std::clamp(k * s + panMod, -1.0f, 1.0f);
            // Constant-power pan: position 0 gives √0.5 on each side, and -1 gives left 1, right
            // 0.
            left += std::sqrt((1.0f - position) * 0.5f) * y;
            right += std::sqrt((1.0f + position) * 0.5f) * y;
        }
    }

private:
    Oscillator osc1[7], osc2[7], sub[7];
    Ladder24 ladder[7];
    Svf12 svf[7];
    juce::ADSR amp, filter;
    int note = -1;
    float velocity = 0, frequency = 440, drift = 0, pink = 0;
    // A fixed seed makes every new reference draw the same drift and noise sequence.
    uint32_t rng = 0x12345678u;
};

// Renders the engine and the reference sample by sample and returns their largest difference. The
// LFOs are kept here as phase accumulators, and their increments are capped at 0.49.
double maxDifference(const EngineParams& p)
{
    SynthEngine engine;
    engine.prepare(rate);
    ReferenceVoice reference;
    double lfo1 = 0.0, lfo2 = 0.0;
    const double inc1 = std::min(0.49, p.lfo1Rate / rate), inc2 = std::min(0.49, p.lfo2Rate / rate);

    // Mono: every note on voice 0. 60 for 0.25 s, 67 for 0.35 s, then the release tail.
    struct Event
    {
        int at;
        int note;
        bool on;
    };
    // 60 from sample 0, 67 from 12000, and release at 28800 of 40000 samples. This relies on mono
    // mode, with every note on voice 0.
    const Event events[] = { { 0, 60, true }, { 12000, 67, true }, { 28800, 67, false } };
    test::LargestDifference<double> worst;
    for (int n = 0; n < 40000; ++n)
    {
        for (const auto& ev : events)
            if (ev.at == n)
            {
                if (ev.on)
                {
                    engine.noteOn(ev.note, 0.8f, p);
                    // Release before restart, so the envelopes see a noteOff before the next
                    // noteOn.
                    reference.release();
                    reference.start(ev.note, 0.8f, p);
                }
                else
                {
                    engine.noteOff(ev.note);
                    reference.release();
                }
            }
        float engineLeft = 0.0f, engineRight = 0.0f;
        // The engine renders one sample into the single-sample outputs at tempo 120.
        test::renderWith(engine, &engineLeft, &engineRight, 0, 1, p, 120.0f);
        // Each LFO is read before its phase advances, so the first sample sits at phase 0.
        const auto pv = static_cast<float>(std::sin(2.0 * M_PI * lfo1));
        const auto qv = static_cast<float>(std::sin(2.0 * M_PI * lfo2));
        lfo1 += inc1;
        lfo1 -= lfo1 >= 1.0 ? 1.0 : 0.0;
        lfo2 += inc2;
        lfo2 -= lfo2 >= 1.0 ? 1.0 : 0.0;
        float refLeft = 0.0f, refRight = 0.0f;
        reference.sample(p, pv, qv, refLeft, refRight);
        // The engine's output is expected to equal 0.18 times the reference's sum.
        worst.add(static_cast<double>(engineLeft), static_cast<double>(0.18f * refLeft));
        worst.add(static_cast<double>(engineRight), static_cast<double>(0.18f * refRight));
    }
    return worst.value();
}
} // namespace

TEST(ReferenceVoice, EngineMatchesTheStraightforwardVoiceSampleBySample)
{
    EngineParams ladder; // saw, saw, square sub, ladder, vibrato, filter LFO and envelope, velocity on cutoff
    ladder.voiceMode = VoiceMode::mono;
    ladder.unison = 3;
    ladder.detuneCents = 25.0f;
    ladder.spread = 0.8f;
    ladder.resonance = 0.6f;
    ladder.drive = 0.4f;
    ladder.lfo1Depth = 0.3f;
    ladder.lfo2Depth = 0.4f;
    ladder.osc2Semitones = 7.0f;
    ladder.osc2Cents = -8.0f;
    ladder.modSource[0] = ModSource::velocity;
    ladder.modDest[0] = ModDest::cutoff;
    ladder.modAmount[0] = 0.3f;
    // A bound of 2e-5 allows only float rounding between the two paths.
    EXPECT_LT(maxDifference(ladder), 2e-5);

    // Copying keeps mono mode and the other ladder settings. Only the listed fields change.
    EngineParams svf = ladder; // pulse, triangle, sine sub, pink noise, band-pass, pan modulation, 7 slots
    svf.osc1Wave = OscWave::pulse;
    svf.osc2Wave = OscWave::triangle;
    svf.subWave = SubWave::sine;
    svf.subOctave = SubOctave::two;
    svf.pulseWidth = 0.3f;
    svf.noiseLevel = 0.2f;
    svf.noiseType = NoiseType::pink;
    svf.filterType = FilterType::stateVariable12;
    svf.svMode = SvfMode::bandPass;
    svf.unison = 7;
    svf.modSource[1] = ModSource::pitchLfo;
    svf.modDest[1] = ModDest::pan;
    svf.modAmount[1] = 0.5f;
    EXPECT_LT(maxDifference(svf), 2e-5);

    EngineParams single; // one slot, sine, high-pass
    single.voiceMode = VoiceMode::mono;
    single.osc1Wave = OscWave::sine;
    single.filterType = FilterType::stateVariable12;
    single.svMode = SvfMode::highPass;
    single.cutoffHz = 300.0f;
    EXPECT_LT(maxDifference(single), 2e-5);
}
