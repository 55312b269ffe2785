#include "engine/SynthEngine.h"
#include "support/EngineRender.h"
#include "support/Internals.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvane;
using namespace corvane::test;

namespace
{
constexpr double rate = 48000.0;

struct Rendered
{
    std::vector<float> left, right;
};

Rendered render(SynthEngine& engine, const EngineParams& params, int length, float bpm = 120.0f)
{
    Rendered out{ std::vector<float>(static_cast<size_t>(length)), std::vector<float>(static_cast<size_t>(length)) };
    for (int n = 0; n < length; ++n)
        renderWith(engine, out.left.data(), out.right.data(), n, 1, params, bpm);
    return out;
}

/** A pure, unfiltered sine voice: osc 1 Sine only, cutoff wide open, no drift. */
EngineParams sineParams()
{
    EngineParams p;
    p.osc1Wave = OscWave::sine;
    p.osc2Level = 0.0f;
    p.subLevel = 0.0f;
    p.cutoffHz = 20000.0f;
    p.filterEnvAmount = 0.0f;
    p.keytrack = 0.0f;
    p.driftVibratoCents = 0.0f;
    p.drive = 0.0f;
    p.ampAttackSeconds = 0.001f;
    p.ampSustainLevel = 1.0f;
    p.filterType = FilterType::stateVariable12; // low-pass at 0.42 fs: flat in the audio band
    return p;
}

std::vector<int> activeVoices(const SynthEngine& engine)
{
    std::vector<int> result;
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        if (Internals::voice(engine, i).isActive())
            result.push_back(i);
    return result;
}
} // namespace

TEST(SynthEngine, NotesSoundAtTheirPitchWithinTheDrift)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const auto& [note, hz] : { std::pair{ 69, 440.0 }, std::pair{ 81, 880.0 }, std::pair{ 45, 110.0 } })
        {
            SynthEngine engine;
            engine.prepare(sampleRate);
            const auto p = sineParams();
            engine.noteOn(note, 1.0f, p);
            const int second = static_cast<int>(sampleRate);
            const auto out = render(engine, p, second);
            const double measured = zeroCrossingFrequency(out.left.data(), second / 10, second, sampleRate);
            EXPECT_NEAR(centsBetween(measured, hz), 0.0, 2.05) << note << " at " << sampleRate << " Hz";
            EXPECT_NEAR(centsBetween(measured, hz), Internals::voice(engine, 0).getDriftCents(), 0.1)
                << note << " at " << sampleRate;
            for (size_t i = 0; i < out.left.size(); ++i)
                ASSERT_EQ(out.left[i], out.right[i]);
        }
}

TEST(SynthEngine, PolyTakesFreeVoicesThenStealsTheOldest)
{
    SynthEngine engine;
    engine.prepare(rate);
    EngineParams p;
    p.vintage = 1; // caps a polyphony of 16 at 8
    for (int i = 0; i < 8; ++i)
        engine.noteOn(60 + i, 1.0f, p);
    EXPECT_EQ(activeVoices(engine), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(Internals::voiceAge(Internals::voice(engine, 0)), 1u);
    engine.noteOn(80, 1.0f, p);
    EXPECT_EQ(Internals::voice(engine, 0).getNote(), 80); // the earliest started voice
    EXPECT_EQ(activeVoices(engine).size(), 8u);

    // A releasing voice is stolen like any other: voice 1 (note 61) is the oldest now.
    engine.noteOff(61);
    render(engine, p, 10);
    engine.noteOn(81, 1.0f, p);
    EXPECT_EQ(Internals::voice(engine, 1).getNote(), 81);
    // An idle voice among the first eight is always taken before stealing.
    engine.noteOff(64); // voice 4, idle after its 0.3 s release
    render(engine, p, 48000);
    ASSERT_FALSE(Internals::voice(engine, 4).isActive());
    engine.noteOn(82, 1.0f, p);
    EXPECT_EQ(Internals::voice(engine, 4).getNote(), 82);

    SynthEngine single;
    single.prepare(rate);
    EngineParams one;
    one.polyphony = 1;
    single.noteOn(60, 1.0f, one);
    render(single, one, 2000);
    single.noteOn(64, 1.0f, one);
    EXPECT_EQ(activeVoices(single), std::vector<int>{ 0 });
    EXPECT_EQ(Internals::voice(single, 0).getNote(), 64);
    // Restarted from level 0: the first sample of the new note is near silent.
    const auto out = render(single, one, 1);
    EXPECT_LT(std::abs(out.left[0]), 1e-3f);
}

TEST(SynthEngine, MonoAndLegato)
{
    auto p = sineParams();
    p.voiceMode = VoiceMode::mono;
    SynthEngine mono;
    mono.prepare(rate);
    mono.noteOn(60, 1.0f, p);
    render(mono, p, 4800);
    mono.noteOn(64, 0.5f, p);
    EXPECT_EQ(Internals::voice(mono, 0).getNote(), 64);
    EXPECT_EQ(Internals::voiceAge(Internals::voice(mono, 0)), 2u);
    mono.noteOff(60); // not voice 0's note any more: nothing happens
    EXPECT_TRUE(Internals::voice(mono, 0).isKeyHeld());
    mono.noteOff(64);
    EXPECT_FALSE(Internals::voice(mono, 0).isKeyHeld());

    p.voiceMode = VoiceMode::legato;
    SynthEngine legato;
    legato.prepare(rate);
    legato.noteOn(60, 1.0f, p);
    render(legato, p, 4800);
    const float drift = Internals::voice(legato, 0).getDriftCents();
    legato.noteOn(72, 0.5f, p);
    EXPECT_EQ(Internals::voice(legato, 0).getNote(), 72);
    EXPECT_EQ(Internals::voiceAge(Internals::voice(legato, 0)), 1u); // no restart
    EXPECT_EQ(Internals::voice(legato, 0).getDriftCents(), drift);
    const auto out = render(legato, p, 9600);
    // No envelope restart: the level jumps straight to the new velocity.
    EXPECT_NEAR(rms(out.left.data(), 0, 960) / rms(out.left.data(), 4800, 9600), 1.0, 0.05);
    EXPECT_NEAR(centsBetween(zeroCrossingFrequency(out.left.data(), 0, 9600, rate), SynthVoice::noteFrequency(72)), drift, 0.2);

    // After the key is released, the next key retriggers like Mono.
    legato.noteOff(72);
    render(legato, p, 10);
    legato.noteOn(74, 1.0f, p);
    EXPECT_EQ(Internals::voiceAge(Internals::voice(legato, 0)), 2u);
}

TEST(SynthEngine, UnisonModeRendersAtLeastTwoSlots)
{
    // Two detuned slots beat; one slot does not. Compare the envelope of the sum.
    const auto beating = [](VoiceMode voiceMode)
    {
        auto p = sineParams();
        p.voiceMode = voiceMode;
        p.unison = voiceMode == VoiceMode::unison ? 2 : 1; // the record's fold for Unison mode
        p.detuneCents = 50.0f;
        p.spread = 0.0f;
        SynthEngine engine;
        engine.prepare(rate);
        engine.noteOn(69, 1.0f, p);
        const auto out = render(engine, p, 48000);
        double low = 1e9, high = 0.0;
        for (int block = 10; block < 190; ++block)
        {
            const double level = rms(out.left.data(), block * 240, block * 240 + 240);
            low = std::min(low, level);
            high = std::max(high, level);
        }
        return high / low;
    };
    EXPECT_GT(beating(VoiceMode::unison), 3.0);
    EXPECT_LT(beating(VoiceMode::mono), 1.2);
}

TEST(SynthEngine, UnisonDetuneAndSpread)
{
    // Seven slots at detune 50: the outermost at about +-50 cents.
    auto p = sineParams();
    p.unison = 3;
    p.detuneCents = 50.0f;
    p.spread = 1.0f;
    SynthEngine engine;
    engine.prepare(rate);
    engine.noteOn(69, 1.0f, p);
    const auto& voice = Internals::voice(engine, 0);
    render(engine, p, 1);
    // Positions -1, 0, +1: the left slot only in the left channel.
    EXPECT_FLOAT_EQ(Internals::panLeft(engine, 0), 1.0f);
    EXPECT_FLOAT_EQ(Internals::panRight(engine, 0), 0.0f);
    EXPECT_FLOAT_EQ(Internals::panLeft(engine, 1), std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(Internals::panRight(engine, 2), 1.0f);

    // The right channel holds the centre and upper slots only: its highest
    // component sits 50 cents (first-order) above the note.
    const auto out = render(engine, p, 48000);
    const double upper = 440.0 * (1.0 + 50.0 * 0.0005776227) * std::exp2(voice.getDriftCents() / 1200.0);
    const double lower = 440.0 * (1.0 - 50.0 * 0.0005776227) * std::exp2(voice.getDriftCents() / 1200.0);
    std::vector<float> right(out.right.begin() + 4800, out.right.end());
    std::vector<float> left(out.left.begin() + 4800, out.left.end());
    EXPECT_GT(magnitudeAt(right, upper, rate), 10.0 * magnitudeAt(right, lower, rate));
    EXPECT_GT(magnitudeAt(left, lower, rate), 10.0 * magnitudeAt(left, upper, rate));
}

TEST(SynthEngine, EnvelopesAttackSustainReleaseAndIdle)
{
    auto p = sineParams();
    p.osc1Wave = OscWave::saw;
    p.ampAttackSeconds = 0.0f; // behaves as 1 ms
    p.ampSustainLevel = 1.0f;
    p.ampReleaseSeconds = 0.1f;
    SynthEngine engine;
    engine.prepare(rate);
    engine.noteOn(60, 1.0f, p);
    auto out = render(engine, p, 48 + 4800);
    // The attack reaches full level after 48 samples (1 ms), then holds: sustain 1.
    const double attack = rms(out.left.data(), 0, 24);
    const double held = rms(out.left.data(), 2400, 4800);
    EXPECT_LT(attack, 0.7 * held);
    EXPECT_NEAR(rms(out.left.data(), 100, 2400), held, 0.03 * held);

    const auto peak = [](const std::vector<float>& x, int begin, int end)
    {
        float m = 0.0f;
        for (int i = begin; i < end; ++i)
            m = std::max(m, std::abs(x[static_cast<size_t>(i)]));
        return m;
    };
    const float heldPeak = peak(out.left, 2400, 4800);
    engine.noteOff(60);
    out = render(engine, p, 4800 + 10);
    EXPECT_NEAR(peak(out.left, 0, 200), heldPeak, 0.03f * heldPeak);            // release starts from the current level
    EXPECT_NEAR(peak(out.left, 2300, 2500), 0.5f * heldPeak, 0.05f * heldPeak); // halfway after half the release
    EXPECT_FALSE(Internals::voice(engine, 0).isActive());
    EXPECT_EQ(engine.countActiveVoices(), 0);
    out = render(engine, p, 100);
    for (float s : out.left)
        EXPECT_EQ(s, 0.0f);

    // Letting go of a note again while it releases keeps its release: the
    // voice still falls silent at the end of the release time.
    engine.noteOn(60, 1.0f, p);
    render(engine, p, 2400);
    engine.noteOff(60);
    render(engine, p, 2400);
    engine.noteOff(60);
    render(engine, p, 2300);
    EXPECT_FALSE(activeVoices(engine).empty());
    render(engine, p, 110);
    EXPECT_TRUE(activeVoices(engine).empty());
}

TEST(SynthEngine, ModulationMatrixDestinations)
{
    const auto levelOf = [](float velocity, int slots, float amount)
    {
        auto p = sineParams();
        for (int j = 0; j < slots; ++j)
        {
            p.modSource[j] = ModSource::velocity;
            p.modDest[j] = ModDest::level;
            p.modAmount[j] = amount;
        }
        SynthEngine engine;
        engine.prepare(rate);
        engine.noteOn(69, velocity, p);
        const auto out = render(engine, p, 9600);
        return rms(out.left.data(), 4800, 9600);
    };
    const double full = levelOf(1.0f, 0, 0.0f);
    EXPECT_LT(levelOf(1.0f, 1, -1.0f), 1e-6);
    EXPECT_NEAR(levelOf(0.5f, 1, -1.0f), 0.25 * full, 0.01 * full);
    EXPECT_NEAR(levelOf(1.0f, 2, 1.0f), 2.0 * full, 0.02 * full); // limited to 2
    EXPECT_NEAR(levelOf(1.0f, 4, 1.0f), 2.0 * full, 0.02 * full);

    // Pitch: velocity 1 at amount 1 raises the note one octave.
    auto p = sineParams();
    p.modSource[2] = ModSource::velocity;
    p.modDest[2] = ModDest::pitch;
    p.modAmount[2] = 1.0f;
    SynthEngine engine;
    engine.prepare(rate);
    engine.noteOn(57, 1.0f, p);
    auto out = render(engine, p, 24000);
    EXPECT_NEAR(centsBetween(zeroCrossingFrequency(out.left.data(), 2400, 24000, rate), 440.0),
                Internals::voice(engine, 0).getDriftCents(), 0.3);

    // Pan: amount 1 puts a single slot hard right.
    p = sineParams();
    p.modSource[0] = ModSource::velocity;
    p.modDest[0] = ModDest::pan;
    p.modAmount[0] = 1.0f;
    SynthEngine panned;
    panned.prepare(rate);
    panned.noteOn(69, 1.0f, p);
    out = render(panned, p, 4800);
    EXPECT_LT(rms(out.left.data(), 0, 4800), 1e-6);
    EXPECT_GT(rms(out.right.data(), 0, 4800), 0.01);
}

TEST(SynthEngine, CutoffLaws)
{
    // The cutoff a voice uses once its envelope has settled, from the base
    // cutoff, keytracking, the filter envelope (held at sustain 1) and a
    // matrix slot from velocity 1; limited to 20 Hz .. 0.42 of the rate (44.1 kHz).
    const struct
    {
        const char* label;
        int note;
        float cutoffHz, keytrack, envelopeAmount, velocityToCutoff;
        float expected, tolerance;
    } rows[] = {
        { "the base cutoff", 60, 1000.0f, 0.0f, 0.0f, 0.0f, 1000.0f, 1e-3f },
        { "full keytrack, an octave up", 72, 1000.0f, 1.0f, 0.0f, 0.0f, 2000.0f, 0.1f },
        { "full keytrack, an octave down", 48, 1000.0f, 1.0f, 0.0f, 0.0f, 500.0f, 0.05f },
        { "envelope amount -1 divides by 16", 60, 1000.0f, 0.0f, -1.0f, 0.0f, 62.5f, 0.01f },
        { "envelope amount 0.5: two octaves up", 60, 1000.0f, 0.0f, 0.5f, 0.0f, 4000.0f, 0.5f },
        { "never below 20 Hz", 60, 30.0f, 0.0f, -1.0f, 0.0f, 20.0f, 1e-4f },
        { "never above 0.42 of the rate", 60, 20000.0f, 0.0f, 0.0f, 0.0f, static_cast<float>(0.42 * 44100.0), 1e-2f },
        { "a matrix slot moves 4 octaves per unit", 60, 1000.0f, 0.0f, 0.0f, 0.5f, 4000.0f, 0.5f },
    };
    for (const auto& row : rows)
    {
        auto p = sineParams();
        p.filterType = FilterType::ladder24;
        p.cutoffHz = row.cutoffHz;
        p.keytrack = row.keytrack;
        p.filterEnvAmount = row.envelopeAmount;
        p.filterSustainLevel = 1.0f;
        p.modSource[3] = ModSource::velocity;
        p.modDest[3] = ModDest::cutoff;
        p.modAmount[3] = row.velocityToCutoff;
        SynthEngine engine;
        engine.prepare(44100.0);
        engine.noteOn(row.note, 1.0f, p);
        render(engine, p, 2000);
        EXPECT_NEAR(Internals::voiceCutoff(engine, 0), row.expected, row.tolerance) << row.label;
    }
    // The filter LFO sweeps +-2 octaves at depth 1: a 1 Hz LFO reaches its top a quarter second in.
    {
        auto p = sineParams();
        p.cutoffHz = 1000.0f;
        p.filterType = FilterType::ladder24;
        p.lfo2Depth = 1.0f;
        p.lfo2Rate = 1.0f;
        SynthEngine engine;
        engine.prepare(48000.0);
        engine.noteOn(60, 1.0f, p);
        render(engine, p, 12001); // the last sample sits at phase 0.25
        EXPECT_NEAR(Internals::voiceCutoff(engine, 0), 4000.0f, 0.5f);
        render(engine, p, 24000); // phase 0.75: two octaves down
        EXPECT_NEAR(Internals::voiceCutoff(engine, 0), 250.0f, 0.05f);
    }
}

TEST(SynthEngine, LfosFreeRunAndSyncToTempo)
{
    SynthEngine engine;
    engine.prepare(rate);
    EngineParams p;
    p.lfo1Rate = 1.0f;
    p.lfo1Sync = 1;
    render(engine, p, 1, 120.0f);
    EXPECT_NEAR(Internals::pitchLfoIncrement(engine) * rate, 2.0, 1e-9); // 1 cycle per beat at 120 BPM
    p.lfo1Rate = 20.0f;
    render(engine, p, 1, 300.0f);
    EXPECT_NEAR(Internals::pitchLfoIncrement(engine), 100.0 / rate, 1e-12);
    engine.prepare(rate);
    EXPECT_EQ(Internals::pitchLfoPhase(engine), 0.0);
    EXPECT_EQ(Internals::filterLfoPhase(engine), 0.0);
    EXPECT_EQ(engine.countActiveVoices(), 0);
}

TEST(SynthEngine, SilentWithoutVoicesAndAllNotesOffReleasesEverything)
{
    SynthEngine engine;
    engine.prepare(rate);
    EngineParams p;
    auto out = render(engine, p, 256);
    for (size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
    engine.allNotesOff(); // nothing to release
    EXPECT_EQ(engine.countActiveVoices(), 0);

    for (int note = 40; note < 46; ++note)
        engine.noteOn(note, 1.0f, p);
    engine.allNotesOff();
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(Internals::voice(engine, i).isKeyHeld());
    out = render(engine, p, 48000);
    EXPECT_EQ(engine.countActiveVoices(), 0);
}

// The block loop renders runs of samples between events; a run must give exactly
// what sample-by-sample rendering gives, also while voices start, end and steal
// (short release, so voices fall silent inside runs) and with unison, noise and
// pan modulation on.
TEST(SynthEngine, RunsOfAnyLengthGiveTheSameSamples)
{
    EngineParams p;
    p.unison = 3;
    p.noiseLevel = 0.2f;
    p.noiseType = NoiseType::pink;
    p.ampAttackSeconds = 0.002f;
    p.ampReleaseSeconds = 0.004f;
    p.filterReleaseSeconds = 0.003f;
    p.modSource[0] = ModSource::pitchLfo;
    p.modDest[0] = ModDest::pan;
    p.modAmount[0] = 0.5f;
    p.lfo1Rate = 3.0f;
    p.polyphony = 4;

    SynthEngine single, runs;
    single.prepare(rate);
    runs.prepare(rate);
    const int length = 9600;
    const auto size = static_cast<size_t>(length);
    std::vector<float> l1(size), r1(size), l2(size), r2(size);
    const int runLengths[] = { 16, 1, 7, 16, 3, 64, 11 };
    int event = 0;
    for (int n = 0, k = 0; n < length; ++k)
    {
        // Note events between runs, at the same samples for both engines.
        if (n >= event)
        {
            const int note = 48 + (event / 700) % 24;
            single.noteOn(note, 0.7f, p);
            runs.noteOn(note, 0.7f, p);
            if (event % 1400 == 0)
            {
                single.noteOff(note);
                runs.noteOff(note);
            }
            event += 700;
        }
        const int count = std::min({ runLengths[k % 7], length - n, event - n });
        renderWith(runs, l2.data(), r2.data(), n, count, p, 120.0f);
        for (int i = n; i < n + count; ++i)
            renderWith(single, l1.data(), r1.data(), i, 1, p, 120.0f);
        n += count;
    }
    float peak = 0.0f;
    for (int i = 0; i < length; ++i)
    {
        ASSERT_EQ(l1[static_cast<size_t>(i)], l2[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(r1[static_cast<size_t>(i)], r2[static_cast<size_t>(i)]) << i;
        peak = std::max(peak, std::abs(l1[static_cast<size_t>(i)]));
    }
    EXPECT_GT(peak, 0.01f);
}
