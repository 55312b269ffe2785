#pragma once

#include "dsp/FastMath.h"
#include "effects/OversampledTanh.h"
#include "effects/PingPongDelay.h"
#include "effects/PreDelayReverb.h"
#include "effects/StereoChorus.h"
#include "effects/StereoPhaser.h"
#include "model/Parameters.h"

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

/** The effect settings for a block, from the block's parameter values. */
struct EffectsBlockSettings
{
    // Set into the stages at the block's start.
    float phaserMixFraction = 0.0f; // 0..1
    float reverbRoomSize = 0.55f;   // 0..1, with the Space macro
    float reverbDamping = 0.4f;     // 0..1
    float reverbWidth = 1.0f;       // 0..1, with the Width macro
    float preDelayMs = 20.0f;       // 0..200
    float delaySeconds = 0.25f;     // the echo time for the block's tempo and division
    // Given to the stages at every sample of the block.
    float chorusMixFraction = 0.0f; // 0..1
    float delayFeedback = 0.0f;     // 0..0.92
    float delayMixFraction = 0.0f;  // 0..1, with the Space macro
    float delayLowHz = 0.0f;        // the feedback band's lower corner
    float delayHighHz = 0.0f;       // its upper corner
    float reverbMixFraction = 0.0f; // 0..1, with the Space macro
};

/** The block's settings from its parameter values, with the effect-side
    macro laws (Space, Width) applied; bpm: the block's tempo. */
EffectsBlockSettings makeEffectsSettings(const ParameterValues& values, float bpm) noexcept;

/** The effects after the voices: the stereo chorus, the phaser, the ping-pong
    delay, the pre-delayed reverb with its mix and the two-times oversampled tanh. A stage
    fed silence while it holds only zeros would give exactly 0 and keep its
    zeros, so it rests: it skips the arithmetic and only its LFO, smoothing,
    dither and write positions move on. */
class EffectsChain
{
public:
    /** Sample rate in Hz and the longest block to come; sizes and clears every
        stage. The stages start at the given settings, not gliding to them. */
    void prepare(double sampleRate, int maximumBlockSize, const EffectsBlockSettings& current);

    /** Back to the state prepare left, at the same rate and block size: every
        line, filter and tail cleared, the stages at the given settings without
        a glide. Never allocates (audio thread). */
    void reset(const EffectsBlockSettings& current) noexcept;

    /** After the voices, in place on numSamples of both channels: the chorus, the
        phaser, delay, reverb and saturation. */
    void processBlock(float* left, float* right, int numSamples, const EffectsBlockSettings& settings) noexcept;

private:
    friend struct test::Internals;

    void applySettings(const EffectsBlockSettings& settings) noexcept;

    /** Which stages a block runs: fused (chorus, phaser and delay sample by
        sample in one pass, for a block with sound in it) or which of them rest. */
    struct BlockPlan
    {
        bool fused, phaserRests, delayRests, reverbRests;
    };
    // The block's steps, inlined into processBlock (and so into each of its variants).
    inline void chorusSilentBlock(float* left, float* right, int numSamples) noexcept;
    inline void modulateAndDelay(float* left, float* right, int from, int to, const BlockPlan& plan) noexcept;
    inline void reverbAndSaturate(float* left, float* right, int from, int to, const BlockPlan& plan) noexcept;
    inline void endBlock(int numSamples, const BlockPlan& plan) noexcept;
    EffectsBlockSettings block;   // the settings of the block being processed
    EffectsBlockSettings applied; // what applySettings last set the stages to
    StereoChorus chorus;
    StereoPhaser phaser; // JUCE's phaser, sample for sample
    PingPongDelay delay;
    PreDelayReverb reverb;
    OversampledTanh oversampling; // JUCE's 2x polyphase IIR around a tanh
    int maxBlockSize = 0;         // what the phaser was prepared for
    bool reverbAtRest = false;    // the reverb held only zeros at the end of the last block
};

} // namespace corvane
