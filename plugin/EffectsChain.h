#pragma once

#include "dsp/FastMath.h"
#include "effects/OversampledTanh.h"
#include "effects/PingPongDelay.h"
#include "effects/PreDelayReverb.h"
#include "effects/StereoChorus.h"
#include "effects/StereoPhaser.h"
#include "model/Parameters.h"

#include <atomic>

namespace corvane
{

namespace test
{
struct Internals; // tests/support/Internals.h: what tests read inside
}

/** The effect settings that hold for a block, read once at its start. */
struct EffectsBlockSettings
{
    float phaserMixFraction = 0.0f; // 0..1
    float reverbRoomSize = 0.55f;   // 0..1, with the Space macro
    float reverbDamping = 0.4f;     // 0..1
    float reverbWidth = 1.0f;       // 0..1, with the Width macro
    float preDelayMs = 20.0f;       // 0..200
    float delaySeconds = 0.25f;     // the echo time for the block's tempo and division
};

/** The effect parameters read at every sample, so that automation inside a block
    acts at once: raw parameter values (own units). */
struct EffectsSampleSources
{
    const std::atomic<float>* chorusMix = nullptr;     // 0..1
    const std::atomic<float>* delayFeedback = nullptr; // 0..0.92
    const std::atomic<float>* delayMix = nullptr;      // 0..1
    const std::atomic<float>* delayLowHz = nullptr;    // the feedback band's lower corner
    const std::atomic<float>* delayHighHz = nullptr;   // its upper corner
    const std::atomic<float>* reverbMix = nullptr;     // 0..1
    const std::atomic<float>* space = nullptr;         // the Space macro, 0..1
};

/** The block's settings from the parameters, with the effect-side macro laws
    (Space, Width) applied; bpm: the block's tempo. */
EffectsBlockSettings makeEffectsSettings(const RawParameters& raw, float bpm) noexcept;

/** The parameters the effects read at every sample. */
EffectsSampleSources effectsSampleSources(const RawParameters& raw) noexcept;

/** The effects after the voices: the stereo chorus, the phaser, the ping-pong
    delay, the pre-delayed reverb with its mix and the two-times oversampled tanh. A stage
    fed silence while it holds only zeros would give exactly 0 and keep its
    zeros, so it rests: it skips the arithmetic and only its LFO, smoothing,
    dither and write positions move on. */
class EffectsChain
{
public:
    explicit EffectsChain(const EffectsSampleSources& sources) noexcept : sampleSources(sources) {}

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
    inline void modulateAndDelay(float* left, float* right, int from, int to, float delaySeconds, const BlockPlan& plan) noexcept;
    inline void reverbAndSaturate(float* left, float* right, int from, int to, const BlockPlan& plan) noexcept;
    inline void endBlock(int numSamples, const BlockPlan& plan) noexcept;
    float sample(const std::atomic<float>* source) const noexcept { return source->load(std::memory_order_relaxed); }

    EffectsSampleSources sampleSources;
    StereoChorus chorus;
    StereoPhaser phaser; // JUCE's phaser, sample for sample
    PingPongDelay delay;
    PreDelayReverb reverb;
    OversampledTanh oversampling; // JUCE's 2x polyphase IIR around a tanh
    int maxBlockSize = 0;         // what the phaser was prepared for
    bool reverbAtRest = false;    // the reverb held only zeros at the end of the last block
};

} // namespace corvane
