/*
 * Tests the oscilloscope's frame, the wave previews' shape values and the knob geometry as plain
 * data, without drawing. fillRing writes a known signal straight into the processor's 1024-sample
 * scope ring through Internals, then publishes the write position. The scope then reads it as
 * though audio had run. The scope tests check where the 512-sample window starts, whether it
 * triggered, and its header and footer text across sample rates and an unprepared processor. The
 * preview tests set parameters by ID and check point values of the 180-point shapes.
 */
#include "support/Internals.h"
#include "support/ProcessorHarness.h"
#include "ui/LookAndFeel.h"
#include "ui/Oscilloscope.h"
#include "ui/WavePreview.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using namespace corvane::test;

namespace
{
// Fills the 1024 samples just before writePosition, using indices masked with 1023. Unsigned
// arithmetic makes a position below 1024 work: for 17, the loop starts at 17 - 1024 modulo 2^32
// and still runs 1024 times. The position is stored only after the samples.
void fillRing(CorvaneAudioProcessor& p, uint32_t writePosition, const std::function<float(uint32_t)>& valueOfSample)
{
    for (uint32_t n = writePosition - 1024; n != writePosition; ++n)
        Internals::scopeBuffer(p)[n & 1023].store(valueOfSample(n));
    Internals::scopeWritePosition(p).store(writePosition);
}
} // namespace

TEST(Oscilloscope, TriggersOnTheNewestRisingEdgeWithRoomForAFullWindow)
{
    Harness h; // prepared at 48 kHz
    // A 1 kHz sine (48 samples a cycle); the counter wraps around 2^32 on the way.
    for (const uint32_t w : { 5000u, 17u, 0xFFFFFF00u })
    {
        // With the 0.1 rad offset, a sample with n % 48 == 0 holds sin(0.1) > 0. The one before it
        // holds sin(0.1 - 2π/48), about sin(-0.031) < 0, so each cycle rises between those two
        // samples.
        fillRing(*h.processor, w,
                 [](uint32_t n) { return static_cast<float>(std::sin(2.0 * M_PI * static_cast<double>(n % 48) / 48.0 + 0.1)); });
        ui::Oscilloscope scope(*h.processor);
        const auto frame = scope.computeFrame();
        EXPECT_TRUE(frame.triggered) << w;
        const auto s = [&](uint32_t n) { return h.processor->getScopeBuffer()[n & 1023].load(); };
        EXPECT_LE(s(frame.start - 1), 0.0f);
        EXPECT_GT(s(frame.start), 0.0f);
        // The window ends at or before the newest sample, at the newest crossing that fits.
        EXPECT_LT(static_cast<uint32_t>(w - (frame.start + 512)), 48u);
        EXPECT_EQ(frame.footerRight, "RISING EDGE / POST FX / MONO SUM");
        // 512 samples at 48 kHz last 10.67 ms, shown to one decimal.
        EXPECT_EQ(frame.footerLeft, "10.7 ms / 512 SAMPLES");
        EXPECT_EQ(frame.headerLeft, "OUTPUT / OSCILLOSCOPE");
        EXPECT_EQ(frame.headerRight, "SIGNAL ACTIVE");
    }
}

TEST(Oscilloscope, ConstantSignalIdleRingAndRates)
{
    Harness h(44100.0);
    fillRing(*h.processor, 3000, [](uint32_t) { return 0.3f; });
    ui::Oscilloscope scope(*h.processor);
    auto frame = scope.computeFrame();
    EXPECT_FALSE(frame.triggered);
    // With no rising edge in a constant signal, the window is just the newest 512 samples: 3000 -
    // 512 = 2488.
    EXPECT_EQ(frame.start, 3000u - 512u);
    EXPECT_EQ(frame.footerRight, "POST FX / MONO SUM");
    EXPECT_EQ(frame.headerRight, "SIGNAL ACTIVE");
    // 512 / 44100 = 11.61 ms.
    EXPECT_EQ(frame.footerLeft, "11.6 ms / 512 SAMPLES");

    fillRing(*h.processor, 3000, [](uint32_t) { return 0.00005f; });
    // A ring of 0.00005 counts as idle where 0.3 counted as active.
    EXPECT_EQ(scope.computeFrame().headerRight, "IDLE / PLAY A MIDI NOTE");

    Harness fast(96000.0);
    ui::Oscilloscope fastScope(*fast.processor);
    EXPECT_EQ(fastScope.computeFrame().footerLeft, "5.3 ms / 512 SAMPLES");

    CorvaneAudioProcessor unprepared; // the host has not set up processing
    ui::Oscilloscope idle(unprepared);
    frame = idle.computeFrame();
    // The processor has no sample rate, so the footer gives only the sample count and no duration.
    EXPECT_EQ(frame.footerLeft, "512 SAMPLES");
    EXPECT_EQ(frame.headerRight, "IDLE / PLAY A MIDI NOTE");
}

TEST(WavePreview, ShapesAsData)
{
    CorvaneAudioProcessor p;
    ui::WavePreview osc1(p, Param::osc1Wave, Param::osc1Level, "OSC 1 / SHAPE");
    ui::WavePreview sub(p, Param::subWave, Param::subLevel, "SUB / SHAPE");
    ui::WavePreview noise(p, Param::noiseType, Param::noiseLevel, "NOISE / SHAPE");
    setParam(p, "osc1Level", 1.0f);
    setParam(p, "subLevel", 0.5f);
    setParam(p, "noiseLevel", 1.0f);

    // Saw: two rising ramps over the 180 points.
    auto v = osc1.shapeValues();
    EXPECT_FLOAT_EQ(v[0], -1.0f);
    // Two saw cycles over 180 points make 90 points a ramp, so v[89] is the top of the first ramp
    // and v[90] restarts near -1.
    EXPECT_NEAR(v[89], 1.0f - 2.0f / 179.0f, 0.02f);
    EXPECT_LT(v[90], -0.9f);
    // Pulse follows the pulse width; the sub's square is always half and half.
    setParam(p, "osc1Wave", 1.0f);
    setParam(p, "pulseWidth", 0.2f);
    v = osc1.shapeValues();
    // A pulse width of 0.2 puts about 20% of the 180 points, that is 36, at +1.
    EXPECT_NEAR(std::count(v.begin(), v.end(), 1.0f), 36, 1);
    auto s = sub.shapeValues();
    // The sub's level of 0.5 scales its square to ±0.5, and half of 180 is 90.
    EXPECT_NEAR(std::count(s.begin(), s.end(), 0.5f), 90, 1);
    EXPECT_EQ(std::count(s.begin(), s.end(), 0.5f) + std::count(s.begin(), s.end(), -0.5f), 180);
    setParam(p, "subWave", 1.0f);
    s = sub.shapeValues();
    EXPECT_NEAR(*std::max_element(s.begin(), s.end()), 0.5f, 0.01f);
    // Triangle and sine.
    setParam(p, "osc1Wave", 2.0f);
    v = osc1.shapeValues();
    EXPECT_FLOAT_EQ(v[0], -1.0f);
    // The triangle's peak sits halfway through its 90-point cycle.
    EXPECT_NEAR(v[45], 1.0f, 0.03f);
    setParam(p, "osc1Wave", 3.0f);
    v = osc1.shapeValues();
    // The sine peaks a quarter of the way through its cycle, at 22.5 points, so v[22] is near 1.
    EXPECT_NEAR(v[22], 1.0f, 0.01f);
    // A level of 0 flattens it.
    setParam(p, "osc1Level", 0.0f);
    v = osc1.shapeValues();
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; }));
    // Noise is a fixed pattern: the same picture every time, within -1..1.
    const auto n1 = noise.shapeValues();
    EXPECT_EQ(n1, noise.shapeValues());
    EXPECT_TRUE(std::all_of(n1.begin(), n1.end(), [](float x) { return x >= -1.0f && x <= 1.0f; }));
    setParam(p, "noiseType", 1.0f);
    const auto pink = noise.shapeValues();
    // Pink noise is a fixed pattern, so index 10 must equal this exact expression every time.
    EXPECT_FLOAT_EQ(pink[10], 0.25f * std::sin(7.3f) + 0.45f * std::sin(2.1f));
}

TEST(LookAndFeel, KnobGeometry)
{
    const float a0 = juce::MathConstants<float>::pi * 1.2f;
    const float a1 = juce::MathConstants<float>::pi * 2.8f;
    // Judging by the numbers here: a 100×88 box gives a diameter of 88 - 12 = 76 and a body of 76
    // × 0.77 = 58.52, and a position of 0 gives the start angle.
    auto k = ui::rotaryGeometry(0, 0, 100, 88, 0.0f, a0, a1);
    EXPECT_FLOAT_EQ(k.diameter, 76.0f);
    EXPECT_FLOAT_EQ(k.bodyDiameter, 58.52f);
    EXPECT_FLOAT_EQ(k.angle, a0);
    EXPECT_FLOAT_EQ(ui::rotaryGeometry(10, 20, 50, 70, 1.0f, a0, a1).diameter, 38.0f);
    EXPECT_FLOAT_EQ(ui::rotaryGeometry(10, 20, 50, 70, 1.0f, a0, a1).angle, a1);
    // Position 1 reaches the end angle. The centre is x + width / 2 = 10 + 25 = 35, and 50 - 12 =
    // 38 is the diameter.
    EXPECT_FLOAT_EQ(ui::rotaryGeometry(10, 20, 50, 70, 1.0f, a0, a1).centreX, 35.0f);
    // A 15-wide box is expected to give 4, not 15 - 12 = 3.
    EXPECT_FLOAT_EQ(ui::rotaryGeometry(0, 0, 15, 80, 0.5f, a0, a1).diameter, 4.0f);
}
