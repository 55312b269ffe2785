#include "ReverbCore.h"

#include "dsp/TargetClones.h"

namespace corvane
{

namespace
{
using Vec8 = float __attribute__((vector_size(32)));

/** JUCE's undenormalise step (adding and taking away 0.1), kept for identical results. */
template <typename T> inline void undenormalise(T& x) noexcept
{
    x += 0.1f;
    x -= 0.1f;
}
} // namespace

#define CORVANE_CHUNK_STEP __attribute__((always_inline)) inline

/** Each sample's damping and feedback; a settled smoother gives its target at every sample. */
CORVANE_CHUNK_STEP void ReverbCore::readSmoothers(int n, float* damp, float* feedbackLevel) noexcept
{
    if (damping.isSmoothing() || feedback.isSmoothing())
        for (int i = 0; i < n; ++i)
        {
            damp[i] = damping.getNextValue();
            feedbackLevel[i] = feedback.getNextValue();
        }
    else
    {
        std::fill(damp, damp + n, damping.getTargetValue());
        std::fill(feedbackLevel, feedbackLevel + n, feedback.getTargetValue());
    }
}

/** What the combs give out over the chunk: lanes[c][i][j] for comb j of
    channel c, and each channel's sum, comb by comb in order, as the
    one-sample loop adds them. */
CORVANE_CHUNK_STEP void ReverbCore::gatherCombs(int n, CombLanes& lanes, float (&combOut)[2][maxChunk]) const noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        float* const sum = combOut[c];
        std::fill(sum, sum + n, 0.0f);
        for (int j = 0; j < numCombs; ++j)
            comb[c][j].peek(n,
                            [&](const float* samples, int offset, int count)
                            {
                                for (int i = 0; i < count; ++i)
                                {
                                    lanes[c][offset + i][j] = samples[i];
                                    sum[offset + i] += samples[i];
                                }
                            });
    }
}

/** The damping low-passes, all eight combs of both channels at once (two
    independent chains side by side); lanes then holds what goes back into
    each line. */
CORVANE_CHUNK_STEP void ReverbCore::dampAndFeedBack(int n, const float* input, const float* damp, const float* feedbackLevel,
                                                    CombLanes& lanes) noexcept
{
    Vec8 lastLeft, lastRight;
    std::memcpy(&lastLeft, combLast[0], sizeof lastLeft);
    std::memcpy(&lastRight, combLast[1], sizeof lastRight);
    for (int i = 0; i < n; ++i)
    {
        Vec8 outputLeft, outputRight;
        std::memcpy(&outputLeft, lanes[0][i], sizeof outputLeft);
        std::memcpy(&outputRight, lanes[1][i], sizeof outputRight);
        lastLeft = outputLeft * (1.0f - damp[i]) + lastLeft * damp[i];
        lastRight = outputRight * (1.0f - damp[i]) + lastRight * damp[i];
        undenormalise(lastLeft);
        undenormalise(lastRight);
        Vec8 writtenLeft = input[i] + lastLeft * feedbackLevel[i];
        Vec8 writtenRight = input[i] + lastRight * feedbackLevel[i];
        undenormalise(writtenLeft);
        undenormalise(writtenRight);
        std::memcpy(lanes[0][i], &writtenLeft, sizeof writtenLeft);
        std::memcpy(lanes[1][i], &writtenRight, sizeof writtenRight);
    }
    std::memcpy(combLast[0], &lastLeft, sizeof lastLeft);
    std::memcpy(combLast[1], &lastRight, sizeof lastRight);
}

/** Writes the combs' new samples, then runs each channel's four all-passes in
    series over its comb sum, each over the whole chunk. */
CORVANE_CHUNK_STEP void ReverbCore::writeCombsAndAllPasses(int n, const CombLanes& lanes, float (&combOut)[2][maxChunk]) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        for (int j = 0; j < numCombs; ++j)
            comb[c][j].stretches(n,
                                 [&](float* samples, int offset, int count)
                                 {
                                     for (int i = 0; i < count; ++i)
                                         samples[i] = lanes[c][offset + i][j];
                                 });

        float* x = combOut[c];
        for (auto& line : allPass[c])
            line.stretches(n,
                           [x](float* __restrict samples, int offset, int count)
                           {
                               float* __restrict in = x + offset;
                               for (int i = 0; i < count; ++i)
                               {
                                   const float buffered = samples[i];
                                   float temp = in[i] + buffered * 0.5f;
                                   undenormalise(temp);
                                   samples[i] = temp;
                                   in[i] = buffered - in[i];
                               }
                           });
    }
}

/** The wet channels (each with a share of the other) over the dry signal. */
CORVANE_CHUNK_STEP void ReverbCore::mixOut(float* left, float* right, int n, const float (&combOut)[2][maxChunk]) noexcept
{
    const auto mixSample = [&](int i, float dry, float wet1, float wet2)
    {
        const float outL = combOut[0][i], outR = combOut[1][i];
        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    };
    if (dryGain.isSmoothing() || wetGain1.isSmoothing() || wetGain2.isSmoothing())
        for (int i = 0; i < n; ++i)
        {
            const float dry = dryGain.getNextValue();
            const float wet1 = wetGain1.getNextValue();
            mixSample(i, dry, wet1, wetGain2.getNextValue());
        }
    else
        for (int i = 0; i < n; ++i)
            mixSample(i, dryGain.getTargetValue(), wetGain1.getTargetValue(), wetGain2.getTargetValue());
}

// Also built for AVX2 (three-operand vector instructions); the loader picks the variant.
CORVANE_CLONES_AVX2
void ReverbCore::processChunk(float* left, float* right, int n) noexcept
{
    alignas(32) float input[maxChunk], damp[maxChunk], feedbackLevel[maxChunk];
    alignas(32) float combOut[2][maxChunk];
    alignas(32) CombLanes lanes;
    for (int i = 0; i < n; ++i)
        input[i] = (left[i] + right[i]) * gain;
    readSmoothers(n, damp, feedbackLevel);
    gatherCombs(n, lanes, combOut);
    dampAndFeedBack(n, input, damp, feedbackLevel, lanes);
    writeCombsAndAllPasses(n, lanes, combOut);
    mixOut(left, right, n, combOut);
}

#undef CORVANE_CHUNK_STEP

} // namespace corvane
