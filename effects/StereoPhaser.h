#pragma once

#include "dsp/FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace corvane
{

/** JUCE's phaser (juce::dsp::Phaser) for two channels, sample for sample the
    same: six first-order all-passes per channel swept by a sine LFO that runs
    at a quarter of the sample rate, feedback from the last stage, and a linear
    dry/wet mix, all with JUCE's smoothing. A block runs one sample at a time
    (beginBlock, processSample, endBlock), so that it can share a per-sample
    pass with the other effects. */
class StereoPhaser
{
public:
    static constexpr int numStages = 6;

    StereoPhaser();

    /** Sample rate in Hz and the longest block to come; sizes the LFO buffer. */
    void prepare(double sampleRate, int maximumBlockSize);

    /** Clears the filters and the feedback, restarts the LFO, ends any smoothing. */
    void reset() noexcept;

    /** LFO rate in Hz, 0..100. */
    void setRate(float rateHz) noexcept;
    /** Sweep depth 0..1. */
    void setDepth(float newDepth) noexcept;
    /** Centre of the sweep in Hz, below half the sample rate. */
    void setCentreFrequency(float hz) noexcept;
    /** Feedback -1..1. */
    void setFeedback(float newFeedback) noexcept;
    /** Wet proportion 0..1 (linear law), smoothed over 50 ms. */
    void setMix(float newMix) noexcept;

    /** Works out the LFO steps of a block of numSamples (at most the prepared maximum);
        then call processSample once for each of its samples, in order (on running
        values from beginStretch), and endBlock. */
    void beginBlock(int numSamples) noexcept;

    /** What changes from sample to sample inside a block: the filters, the
        feedback and the LFO step. */
    // A caller that runs a stretch of samples holds a copy of it, so that the
    // compiler keeps it in registers instead of reading it back from memory at
    // every sample (a store to any float might change it).
    struct Running
    {
        Float4 state[numStages];
        Float4 lastOutput;
        float coefficient;
        int counter, step;
        // When no smoothing is under way at the start, the gains stay put over the stretch.
        bool settled;
        float feedbackLeft, feedbackRight, wet, dry;
    };

    /** The running values, to pass to processSample over a stretch of samples and
        hand back to endStretch. */
    Running beginStretch() const noexcept
    {
        Running r{};
        for (int n = 0; n < numStages; ++n)
            r.state[n] = state[n];
        r.lastOutput = lastOutput;
        r.coefficient = coefficient;
        r.counter = counter;
        r.step = step;
        r.settled =
            !feedbackLeft.isSmoothing() && !feedbackRight.isSmoothing() && !wetVolume.isSmoothing() && !dryVolume.isSmoothing();
        r.feedbackLeft = feedbackLeft.getTargetValue();
        r.feedbackRight = feedbackRight.getTargetValue();
        r.wet = wetVolume.getTargetValue();
        r.dry = dryVolume.getTargetValue();
        return r;
    }

    /** Takes back the running values after a stretch. */
    void endStretch(const Running& r) noexcept
    {
        for (int n = 0; n < numStages; ++n)
            state[n] = r.state[n];
        lastOutput = r.lastOutput;
        coefficient = r.coefficient;
        counter = r.counter;
        step = r.step;
    }

    /** The next sample of the block, both channels in place, on running values
        from beginStretch. */
    [[gnu::always_inline]] void processSample(Running& r, float& left, float& right) noexcept
    {
        if (r.counter == 0 && r.step < stepsAvailable)
            r.coefficient = stepCoefficients[static_cast<size_t>(r.step++)];
        if (++r.counter == updateInterval)
            r.counter = 0;

        // Both channels side by side in lanes 0 (left) and 1 (right).
        const Float4 dry{ left, right, 0.0f, 0.0f };
        Float4 x = dry - r.lastOutput;
        const float g = r.coefficient;
        for (int n = 0; n < numStages; ++n)
        {
            const Float4 v = g * (x - r.state[n]);
            const Float4 y = v + r.state[n];
            r.state[n] = y + v;
            x = 2 * y - x;
        }
        // A settled smoother gives its target.
        const float feedbackL = r.settled ? r.feedbackLeft : feedbackLeft.getNextValue();
        const float feedbackR = r.settled ? r.feedbackRight : feedbackRight.getNextValue();
        r.lastOutput = x * Float4{ feedbackL, feedbackR, 0.0f, 0.0f };
        const float wet = r.settled ? r.wet : wetVolume.getNextValue();
        const float dryGain = r.settled ? r.dry : dryVolume.getNextValue();
        const Float4 out = x * wet + dry * dryGain;
        left = out[0];
        right = out[1];
    }

    /** Call at the end of each block: lets the filters of a silent phaser reach 0
        (JUCE's phaser leaves them). */
    void endBlock() noexcept;

    /** True when the filters and the feedback hold exactly 0: silence in then gives silence out. */
    bool isResting() const noexcept;

    /** Instead of beginBlock, processSample and endBlock, for a block of numSamples
        samples of silence while isResting(): the LFO and the smoothing move on; the
        samples stay 0. */
    void skip(int numSamples) noexcept;

    /** A whole block, both channels in place. */
    void process(float* left, float* right, int numSamples) noexcept;

private:
    // The all-pass coefficient is worked out once per LFO step for both channels
    // (JUCE takes twelve tangents there), and the two channels run side by side
    // in one vector.
    void update() noexcept;
    void runLfo(int numSamples, bool allCoefficients) noexcept;
    float coefficientFor(float cutoffHz) const noexcept;
    float upperFrequency() const noexcept;

    static constexpr int updateInterval = 4; // the LFO and the coefficient move every 4 samples

    double sampleRate = 44100.0;
    float rate = 1.0f, depth = 0.5f, feedback = 0.0f, mix = 0.5f;
    float centreFrequency = 1300.0f, normCentreFrequency = 0.5f;

    // The LFO at a quarter of the sample rate.
    float lfoSampleRate = 48000.0f;
    float lfoPhase = 0.0f;
    juce::SmoothedValue<float> lfoFrequency{ 440.0f };
    juce::SmoothedValue<float> lfoVolume;

    juce::SmoothedValue<float> feedbackLeft, feedbackRight, dryVolume, wetVolume;
    std::vector<float> stepCoefficients; // one per LFO step of the current block
    Float4 state[numStages]{};           // each all-pass stage: lane 0 left, lane 1 right
    Float4 lastOutput{};
    float coefficient = 0.0f;
    float cutoffHz = 1000.0f;
    int updateCounter = 0; // position in the 4-sample cycle at the start of the next block
    int counter = 0, step = 0, stepsAvailable = 0;
};

} // namespace corvane
