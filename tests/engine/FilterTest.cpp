/*
 * Checks the reference filters and the saturation curve by measuring how much of a steady sine
 * each one lets through. gainAt feeds one second of sine at 48 kHz through a per-sample closure
 * and divides the output's RMS by the input's. Every test builds and prepares its own filter, so
 * no state carries from one measurement into the next. The Saturate test instead compares single
 * output values against fixed points and against tanh.
 */
#include "engine/Saturate.h"
#include "engine/reference/Ladder24.h"
#include "engine/reference/Svf12.h"
#include "support/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace
{
constexpr double rate = 48000.0;

/** Steady-state gain of a filter for a sine of the given frequency and amplitude. */
double gainAt(const std::function<float(float)>& filter, double hz, float amplitude = 0.5f)
{
    // One second at the rate. Only the second half, samples 24000 to 48000, is measured, so the
    // filter's start-up transient is skipped.
    const int length = 48000;
    std::vector<float> out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        out[static_cast<size_t>(i)] = filter(amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate)));
    // A sine's RMS is its amplitude over √2 (0.5 gives 0.3536), so a result of 1 means unity gain.
    return rms(out.data(), length / 2, length) / (amplitude / std::sqrt(2.0));
}
} // namespace

TEST(Svf12, BandPassGainAtCutoffIsOneOverDamping)
{
    // Each expected peak is the reciprocal of a damping value: 0.5 for damping 2, 20 for 0.05 and
    // 1/1.025 for 1.025.
    for (const auto& [resonance, expected] : { std::pair{ 0.0f, 0.5 }, std::pair{ 1.0f, 20.0 }, std::pair{ 0.5f, 1.0 / 1.025 } })
    {
        Svf12 svf;
        svf.prepare(rate);
        // At a gain of 20, an input amplitude of 0.01 keeps the output near 0.2.
        const double gain = gainAt([&](float x) { return svf.process(x, 1000.0f, resonance, Svf12::bandPass); }, 1000.0, 0.01f);
        EXPECT_NEAR(gain, expected, expected * 0.02) << "resonance " << resonance;
    }
}

TEST(Svf12, ModesShapeTheSpectrum)
{
    Svf12 highPass;
    highPass.prepare(rate);
    // A 20 Hz high-pass should pass 1 kHz within 1%.
    EXPECT_NEAR(gainAt([&](float x) { return highPass.process(x, 20.0f, 0.0f, Svf12::highPass); }, 1000.0), 1.0, 0.01);
    Svf12 lowPass;
    lowPass.prepare(rate);
    EXPECT_NEAR(gainAt([&](float x) { return lowPass.process(x, 1000.0f, 0.0f, Svf12::lowPass); }, 100.0), 1.0, 0.02);
    Svf12 lowPassAbove;
    lowPassAbove.prepare(rate);
    // 12 dB per octave: about -40 dB a decade above the cutoff.
    const double db =
        20.0 * std::log10(gainAt([&](float x) { return lowPassAbove.process(x, 500.0f, 0.0f, Svf12::lowPass); }, 5000.0));
    EXPECT_NEAR(db, -40.0, 3.0);
}

TEST(Ladder24, FallsAboutTwentyFourDbPerOctaveAboveCutoff)
{
    const auto gainDb = [](double hz)
    {
        Ladder24 ladder;
        ladder.prepare(rate);
        return 20.0 * std::log10(gainAt([&](float x) { return ladder.process(x, 500.0f, 0.0f); }, hz, 0.01f));
    };
    EXPECT_NEAR(gainDb(50.0), 0.0, 0.5);
    // The slope is measured over one octave, 2 kHz to 4 kHz, well above the 500 Hz cutoff. The
    // window from 19 to 27 dB brackets 24.
    const double slope = gainDb(2000.0) - gainDb(4000.0);
    EXPECT_GT(slope, 19.0);
    EXPECT_LT(slope, 27.0);
    // Four one-pole stages: about -12 dB at the cutoff.
    EXPECT_NEAR(gainDb(500.0), -12.0, 1.5);
}

TEST(Ladder24, ResonancePeaksAtCutoffAndStaysBounded)
{
    Ladder24 flat, resonant;
    flat.prepare(rate);
    resonant.prepare(rate);
    const double g0 = gainAt([&](float x) { return flat.process(x, 1000.0f, 0.0f); }, 1000.0, 0.01f);
    const double g1 = gainAt([&](float x) { return resonant.process(x, 1000.0f, 0.9f); }, 1000.0, 0.01f);
    // A resonance of 0.9 must raise the gain at the cutoff more than threefold over the flat
    // filter.
    EXPECT_GT(g1, 3.0 * g0);

    Ladder24 loud;
    loud.prepare(rate);
    for (int i = 0; i < 48000; ++i)
    {
        // A ±10 square wave with a 100-sample period, into a high cutoff at full resonance. Every
        // output must stay finite and within ±1.
        const float y = loud.process(i % 100 < 50 ? 10.0f : -10.0f, 18000.0f, 1.0f);
        ASSERT_TRUE(std::isfinite(y));
        ASSERT_LE(std::abs(y), 1.0f);
    }
}

TEST(Saturate, Curve)
{
    const std::pair<float, float> cases[] = {
        { 0.0f, 0.0f }, { 3.0f, 1.0f }, { 10.0f, 1.0f }, { -10.0f, -1.0f }, { -3.0f, -1.0f }
    };
    // Inputs of ±3 and beyond give exactly ±1. Smaller inputs only need to be within 0.015 of
    // tanh.
    for (const auto& [in, out] : cases)
        EXPECT_FLOAT_EQ(saturate(in), out) << in;
    for (float x : { 0.1f, 0.3f, 0.8f })
        EXPECT_NEAR(saturate(x), std::tanh(x), 0.015f) << x;
}
