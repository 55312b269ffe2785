// The voice lanes run over 1, 4, 8 or 16 lanes, by the highest sounding voice.
// A voice must give the same bits whatever the width it runs in: here voices
// 0, 3 and 7 sound with different notes, filter settings and envelopes, and
// each is rendered at every width that holds it.

#include "engine/VoiceLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace corvane;
using namespace corvane::lanes;

namespace
{
struct Trace
{
    std::vector<float> left, right, cutoff;
};

// Renders `samples` samples with the given width; voices at or beyond the width stay silent.
std::vector<Trace> render(int width, bool ladder, int samples)
{
    // Voices spread across the lane groups: voice 0 fits every width, voice 3 needs at least 4
    // lanes and voice 7 needs at least 8. Width 1, for example, renders only voice 0.
    const int sounding[] = { 0, 3, 7 };
    EnvelopeLanes amp, filter;
    VoiceLanes slots;
    alignas(64) float velocity[voices], keyFactor[voices], driftCents[voices], frequency[voices];
    // Every voice's inputs and envelope settings are filled whatever the width, and each depends
    // only on v, so a voice sees the same values at every width. For v = 3, velocity is 0.59,
    // driftCents is -0.1 and frequency is 110 x 2.11 = 232.1 Hz.
    for (int v = 0; v < voices; ++v)
    {
        velocity[v] = 0.5f + 0.03f * static_cast<float>(v);
        keyFactor[v] = 1.0f + 0.01f * static_cast<float>(v);
        driftCents[v] = 0.3f * static_cast<float>(v) - 1.0f;
        frequency[v] = 110.0f * (1.0f + 0.37f * static_cast<float>(v));
        amp.sampleRate = filter.sampleRate = 48000.0;
        amp.setParameters(v, 0.01f + 0.002f * static_cast<float>(v), 0.2f, 0.6f, 0.3f);
        filter.setParameters(v, 0.005f, 0.1f, 0.3f, 0.2f);
    }
    // Amp and filter envelopes get their note-ons together, so both start on the same sample for
    // each voice.
    for (const int v : sounding)
        if (v < width)
        {
            amp.noteOn(v);
            filter.noteOn(v);
        }

    ControlInputs control;
    control.velocity = velocity;
    control.keyFactor = keyFactor;
    control.driftCents = driftCents;
    control.cutoff = 900.0f;
    control.cutoffLfoOctaves = 0.6f;
    control.cutoffEnvOctaves = 2.0f;
    control.vibratoCents = 4.0f;
    control.slotsRoot = 1.7320508f;
    control.lanesUsed = width;
    control.modSource[0] = ModSource::filterEnv;
    control.modDest[0] = ModDest::pan;
    control.modAmount[0] = 0.4f;

    alignas(64) int32_t live[voices]{};
    alignas(64) float pitchOctaves[voices]{}, cutoffHz[voices]{}, cutoffOctaves[voices]{}, gain[voices]{}, panMod[voices]{};
    alignas(64) float noise[rows][voices]{}, cutoff[voices]{};
    const float positions[rows] = { -1.0f, 0.0f, 1.0f };
    const float panLeft[rows] = { 1.0f, 0.70710677f, 0.0f }, panRight[rows] = { 0.0f, 0.70710677f, 1.0f };

    RowInputs in{};
    in.live = live;
    in.lanesUsed = width;
    in.frequency = frequency;
    in.pitchOctaves = pitchOctaves;
    in.cutoffHz = cutoffHz;
    in.cutoffOctaves = cutoffOctaves;
    in.gain = gain;
    in.panMod = panMod;
    in.noise = noise;
    in.positions = positions;
    in.panLeft = panLeft;
    in.panRight = panRight;
    in.spread = 0.7f;
    in.detune = 20.0f;
    in.ratio2 = 1.4983071f;
    in.subDivisor = 2.0f;
    in.invSampleRate = 1.0 / 48000.0;
    in.cutoffLimit = 20160.0f;
    in.sampleRate = 48000.0f;
    in.wave1 = OscWave::saw;
    in.wave2 = OscWave::pulse;
    in.subShape = OscWave::pulse;
    in.duty = 0.3f;
    in.osc1Level = 0.8f;
    in.osc2Level = 0.5f;
    in.subLevel = 0.3f;
    in.noiseLevel = 0.2f;
    in.preGain = 1.6f;
    in.ladder = ladder;
    in.resonance = 0.7f;
    in.svMode = SvfMode::bandPass;

    // Sized for every voice, but only the sounding voices that fit the width get entries; the
    // others stay empty.
    std::vector<Trace> traces(voices);
    for (int n = 0; n < samples; ++n)
    {
        // control.p and control.q take the same values at sample n for every width, so nothing fed
        // to a voice depends on how many lanes run.
        control.p = std::sin(0.001f * static_cast<float>(n));
        control.q = std::cos(0.0007f * static_cast<float>(n));
        // Noise depends only on n, row s and voice v, never on the width, so a voice's noise
        // matches across widths.
        for (int s = 0; s < rows; ++s)
            for (int v = 0; v < voices; ++v)
                noise[s][v] = std::sin(0.37f * static_cast<float>(n * (s + 1) + v));
        controlVoices(amp, filter, control, live, pitchOctaves, cutoffHz, cutoffOctaves, gain, panMod);
        // The flag is rebuilt each sample from the lanes in use only.
        bool anyPanMod = false;
        for (int v = 0; v < width; ++v)
            anyPanMod = anyPanMod || panMod[v] != 0.0f;
        in.anyPanMod = anyPanMod;
        // Outputs are zeroed each sample, while slots, amp and filter persist across the loop and
        // carry state from one sample to the next.
        alignas(64) float left[voices]{}, right[voices]{};
        runRows(slots, in, 3, left, right, cutoff);
        for (const int v : sounding)
            if (v < width)
            {
                traces[static_cast<size_t>(v)].left.push_back(left[v]);
                traces[static_cast<size_t>(v)].right.push_back(right[v]);
                traces[static_cast<size_t>(v)].cutoff.push_back(cutoff[v]);
            }
        // Note-offs come right after sample 2000 of 4000 is recorded, so the second half of each
        // trace follows the note-off.
        if (n == samples / 2)
            for (const int v : sounding)
                if (v < width)
                {
                    amp.noteOff(v);
                    filter.noteOff(v);
                }
    }
    return traces;
}
} // namespace

TEST(VoiceLanes, AVoiceGivesTheSameBitsAtEveryWidth)
{
    // Both values of in.ladder are covered, and each narrow width is compared with a render at the
    // full width of voices lanes.
    for (const bool ladder : { true, false })
    {
        const int samples = 4000;
        const auto wide = render(voices, ladder, samples);
        for (const int width : { 1, 4, 8 })
        {
            const auto narrow = render(width, ladder, samples);
            for (const int v : { 0, 3, 7 })
            {
                // A voice the narrow render could not hold has no trace there: width 4 checks
                // voices 0 and 3, and width 8 checks all three.
                if (v >= width)
                    continue;
                const auto& a = wide[static_cast<size_t>(v)];
                const auto& b = narrow[static_cast<size_t>(v)];
                ASSERT_EQ(a.left.size(), static_cast<size_t>(samples));
                float peak = 0.0f;
                for (size_t n = 0; n < a.left.size(); ++n)
                {
                    // Exact float equality: a voice must give the same bits, not merely close
                    // values.
                    ASSERT_EQ(a.left[n], b.left[n]) << "ladder " << ladder << " width " << width << " voice " << v << " at " << n;
                    ASSERT_EQ(a.right[n], b.right[n]) << "width " << width << " voice " << v << " at " << n;
                    ASSERT_EQ(a.cutoff[n], b.cutoff[n]) << "width " << width << " voice " << v << " at " << n;
                    peak = std::max(peak, std::abs(a.left[n]));
                }
                // A peak above 0.01 keeps the test from passing on two silent traces that match
                // trivially.
                EXPECT_GT(peak, 0.01f);
            }
        }
    }
}
