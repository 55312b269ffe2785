// The macro laws with the examples a musician can check by ear: what each
// macro adds to its targets at full travel and at the defaults, and where the
// limits hold. The voice-side laws include the voices' second use of a macro.

#include "model/MacroLaws.h"

#include <gtest/gtest.h>

using namespace corvane;

// Each case pairs a description with a computed and an expected value, so one loop checks them all
// and names the one that fails.
TEST(MacroLaws, FullTravelDefaultsAndLimits)
{
    struct Case
    {
        const char* what;
        float actual;
        float expected;
    };
    // The spread cases trace one law. Width adds 0.4 × width, then scales by one half plus half
    // the width: (0.3 + 0.4) × 1 = 0.7, (0.5 + 0.2) × 0.75 = 0.525, 0.8 × 0.5 = 0.4. Results above
    // 1 are clamped, as with drive, resonance, room size and reverb mix, while detune is clamped
    // at 50 cents.
    const Case cases[] = {
        { "warmth 1 leaves 45 % of the cutoff", macro::cutoffHz(1000.0f, 1.0f), 450.0f },
        { "warmth 0 leaves the cutoff", macro::cutoffHz(1000.0f, 0.0f), 1000.0f },
        { "warmth 1 adds 0.15 to the drive", macro::drive(0.2f, 1.0f, 0.0f), 0.35f },
        { "grit 1 adds 0.35 to the drive, and the voices half of it again", macro::drive(0.0f, 0.0f, 1.0f), 0.85f },
        { "warmth and grit at 1 with drive 0.6: limited", macro::drive(0.6f, 1.0f, 1.0f), 1.0f },
        { "grit 1 adds 0.15 to the resonance", macro::resonance(0.5f, 1.0f), 0.65f },
        { "grit 1 on resonance 0.9: limited", macro::resonance(0.9f, 1.0f), 1.0f },
        { "drift 1 with detune 45: limited to 50", macro::detuneCents(45.0f, 1.0f), 50.0f },
        { "the default drift raises the detune by 1.6", macro::detuneCents(10.0f, 0.2f), 11.6f },
        { "drift 1 raises the pitch LFO depth by 0.0025", macro::pitchLfoDepth(0.0f, 1.0f), 0.0025f },
        { "the default drift: 0.0005", macro::pitchLfoDepth(0.0f, 0.2f), 0.0005f },
        { "drift 1 adds 3 cents of vibrato", macro::driftVibratoCents(1.0f), 3.0f },
        { "width 1 raises the spread by 0.4, then keeps all of it", macro::spread(0.3f, 1.0f), 0.7f },
        { "the default width: +0.2, then three quarters", macro::spread(0.5f, 0.5f), 0.525f },
        { "width 0: half the spread", macro::spread(0.8f, 0.0f), 0.4f },
        { "width 1 on spread 0.9: limited", macro::spread(0.9f, 1.0f), 1.0f },
        { "width 1 raises the reverb width by 0.2", macro::reverbWidth(0.5f, 1.0f), 0.7f },
        { "the default width: +0.1, limited", macro::reverbWidth(0.95f, 0.5f), 1.0f },
        { "space 1 on room size 0.9: limited", macro::reverbRoomSize(0.9f, 1.0f), 1.0f },
        { "space 1 with the delay mix at 0", macro::delayMix(0.0f, 1.0f), 0.2f },
        { "space 1 with the reverb mix at 0", macro::reverbMix(0.0f, 1.0f), 0.4f },
        { "space 1 with the reverb mix at 0.8: limited", macro::reverbMix(0.8f, 1.0f), 1.0f },
    };
    // The tolerance is absolute, so results on a large scale such as 450 Hz must come out almost
    // exactly. The message c.what identifies the failing case.
    for (const auto& c : cases)
        EXPECT_NEAR(c.actual, c.expected, 1e-6f) << c.what;
}
