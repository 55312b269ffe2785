// The stages after the voice loop run over short chunks in turn, each keeping
// its own state: the phaser and the delay sample by sample, the reverb over
// the chunk, then the reverb mix and the saturation sample by sample.

#include "EffectsChain.h"

#include "dsp/TargetClones.h"
#include "model/MacroLaws.h"

#include <algorithm>
#include <functional>

namespace corvane
{

namespace
{
constexpr int chunkLength = 64;
static_assert(chunkLength <= PingPongDelay::maxStretch && chunkLength <= StereoChorus::maxStretch);

/** True when the settings set into the stages at a block's start differ
    (bit for bit: setting a stage to the value it has changes nothing). */
bool stageSettingsDiffer(const EffectsBlockSettings& a, const EffectsBlockSettings& b) noexcept
{
    const std::equal_to<float> same;
    return !(same(a.phaserMixFraction, b.phaserMixFraction) && same(a.reverbRoomSize, b.reverbRoomSize) &&
             same(a.reverbDamping, b.reverbDamping) && same(a.reverbWidth, b.reverbWidth) && same(a.preDelayMs, b.preDelayMs));
}

/** True when every sample of both channels is 0 (either sign). */
bool isSilent(const float* left, const float* right, int numSamples) noexcept
{
    const auto n = static_cast<size_t>(numSamples);
    return allZero(left, n) && allZero(right, n);
}
} // namespace

EffectsBlockSettings makeEffectsSettings(const ParameterValues& values, float bpm) noexcept
{
    EffectsBlockSettings s;
    s.phaserMixFraction = values[Param::phaserMix];
    s.reverbRoomSize = macro::reverbRoomSize(values[Param::reverbSize], values[Param::space]);
    s.reverbDamping = clamp01(values[Param::reverbDamp]);
    s.reverbWidth = macro::reverbWidth(values[Param::reverbWidth], values[Param::width]);
    s.preDelayMs = values[Param::reverbPreDelay];
    s.delaySeconds = 60.0f / bpm * beatsOf(choiceOf<SyncDivision>(values[Param::delayDivision]));
    s.chorusMixFraction = values[Param::chorusMix];
    s.delayFeedback = values[Param::delayFeedback];
    s.delayMixFraction = macro::delayMix(values[Param::delayMix], values[Param::space]);
    s.delayLowHz = values[Param::delayLow];
    s.delayHighHz = values[Param::delayHigh];
    s.reverbMixFraction = macro::reverbMix(values[Param::reverbMix], values[Param::space]);
    return s;
}

void EffectsChain::applySettings(const EffectsBlockSettings& settings) noexcept
{
    phaser.setMix(settings.phaserMixFraction);
    juce::Reverb::Parameters reverbSettings;
    reverbSettings.roomSize = settings.reverbRoomSize;
    reverbSettings.damping = settings.reverbDamping;
    reverbSettings.wetLevel = 1.0f;
    reverbSettings.dryLevel = 0.0f;
    reverbSettings.width = settings.reverbWidth;
    reverbSettings.freezeMode = 0.0f;
    reverb.setParameters(reverbSettings);
    reverb.setPreDelayMs(settings.preDelayMs);
    applied = settings;
}

void EffectsChain::prepare(double sampleRate, int maximumBlockSize, const EffectsBlockSettings& current)
{
    maxBlockSize = std::max(1, maximumBlockSize);
    chorus.prepare(sampleRate);
    delay.prepare(sampleRate);
    phaser.prepare(sampleRate, maxBlockSize);
    reverb.prepare(sampleRate);
    oversampling.prepare(sampleRate);
    reset(current);
}

void EffectsChain::reset(const EffectsBlockSettings& current) noexcept
{
    chorus.reset();
    delay.reset();
    // The settings go in before the resets that end every glide, so that the
    // first block sounds as every later one (no half-wet phaser at mix 0, no
    // dry signal through a fully wet reverb).
    phaser.setRate(0.18f);
    phaser.setDepth(0.5f);
    phaser.setCentreFrequency(650.0f);
    phaser.setFeedback(0.2f);
    applySettings(current);
    phaser.reset();
    reverb.reset();
    oversampling.reset();
    reverbAtRest = false;
}

#define CORVANE_BLOCK_STEP __attribute__((always_inline)) inline

/** The chorus over a silent block, by chunks: it rests while it holds only
    zeros, but its dither sounds at any mix. */
CORVANE_BLOCK_STEP void EffectsChain::chorusSilentBlock(float* left, float* right, int numSamples) noexcept
{
    for (int from = 0; from < numSamples; from += chunkLength)
    {
        const int count = std::min(chunkLength, numSamples - from);
        float mix[chunkLength];
        for (int i = 0; i < count; ++i)
            mix[i] = block.chorusMixFraction;
        if (chorus.isResting())
            chorus.skip(left + from, right + from, mix, count);
        else
            chorus.processBlock(left + from, right + from, mix, count);
    }
}

/** The chorus (in a fused block), the phaser and the delay over a chunk,
    sample by sample, unless the delay rests. */
CORVANE_BLOCK_STEP void EffectsChain::modulateAndDelay(float* left, float* right, int from, int to,
                                                       const BlockPlan& plan) noexcept
{
    if (plan.delayRests)
        return;
    delay.beginStretch(to - from, block.delaySeconds);
    if (plan.fused)
        chorus.beginStretch(to - from);
    auto running = phaser.beginStretch();
    for (int n = from; n < to; ++n)
    {
        if (plan.fused)
            chorus.processStretchSample(left + n, right + n, block.chorusMixFraction);
        if (!plan.phaserRests)
            phaser.processSample(running, left[n], right[n]);
        delay.processStretchSample(left + n, right + n, block.delayFeedback, block.delayMixFraction, block.delayLowHz,
                                   block.delayHighHz);
    }
    phaser.endStretch(running);
    delay.endStretch();
}

/** The reverb mixed over its dry input, then the saturation, over a chunk. */
CORVANE_BLOCK_STEP void EffectsChain::reverbAndSaturate(float* left, float* right, int from, int to,
                                                        const BlockPlan& plan) noexcept
{
    float dryLeft[chunkLength], dryRight[chunkLength];
    std::copy(left + from, left + to, dryLeft);
    std::copy(right + from, right + to, dryRight);
    if (!plan.reverbRests)
        reverb.processBlock(left + from, right + from, to - from);
    const float q = block.reverbMixFraction;
    for (int n = from; n < to; ++n)
    {
        left[n] = (1.0f - q) * dryLeft[n - from] + q * left[n];
        right[n] = (1.0f - q) * dryRight[n - from] + q * right[n];
    }
    if (!(isSilent(left + from, right + from, to - from) && oversampling.isResting()))
        oversampling.processBlock(left + from, right + from, to - from);
}

/** The stages' ends of block: the resting ones skip the block's length. */
CORVANE_BLOCK_STEP void EffectsChain::endBlock(int numSamples, const BlockPlan& plan) noexcept
{
    chorus.endBlock();
    if (plan.delayRests)
        delay.skip(numSamples);
    else
        delay.endBlock();
    if (plan.reverbRests)
        reverb.skip(numSamples);
    else
    {
        reverb.endBlock();
        // The reverb was fed silence: see whether it has come to rest (this reads
        // its lines, up to the first that holds anything).
        reverbAtRest = plan.delayRests && reverb.isResting();
    }
}

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
CORVANE_CLONES_AVX2
void EffectsChain::processBlock(float* left, float* right, int numSamples, const EffectsBlockSettings& settings) noexcept
{
    // A block with sound in it goes through the chorus, the phaser and the delay
    // sample by sample in one pass, so that their work overlaps the phaser's
    // feedback chain; none of them can rest then. A silent block goes through the
    // chorus first, and the stages after it rest in order: the delay only behind
    // a resting phaser, the reverb only behind a resting delay (its tail, once
    // sounded, never quite reaches 0); the saturation rests wherever its input is silent.
    block = settings;
    const bool fused = !isSilent(left, right, numSamples);
    if (!fused)
        chorusSilentBlock(left, right, numSamples);
    // The stages are set again only when a setting changed: a CLAP block cut at
    // every parameter event would otherwise set them for every piece.
    if (stageSettingsDiffer(block, applied))
        applySettings(block);

    BlockPlan plan{ fused, false, false, false };
    const bool silentInput = !fused && isSilent(left, right, numSamples);
    plan.phaserRests = silentInput && phaser.isResting();
    plan.delayRests = plan.phaserRests && delay.isResting();
    plan.reverbRests = plan.delayRests && reverbAtRest;

    // The phaser's LFO and the oversampler's flush of tiny states go by blocks of
    // at most the size given to prepare; a longer host block is taken in pieces.
    for (int start = 0; start < numSamples; start += maxBlockSize)
    {
        const int end = std::min(numSamples, start + maxBlockSize);
        if (plan.phaserRests)
            phaser.skip(end - start);
        else
            phaser.beginBlock(end - start);
        for (int from = start; from < end; from += chunkLength)
        {
            const int to = std::min(end, from + chunkLength);
            modulateAndDelay(left, right, from, to, plan);
            reverbAndSaturate(left, right, from, to, plan);
        }
        if (!plan.phaserRests)
            phaser.endBlock();
        oversampling.endBlock();
    }
    endBlock(numSamples, plan);
}

#undef CORVANE_BLOCK_STEP

} // namespace corvane
