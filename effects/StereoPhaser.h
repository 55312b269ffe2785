#pragma once

#include "dsp/FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace corvane
{

/** JUCE's phaser (juce::dsp::Phaser) for two channels, sample for sample the
    same: six first-order all-passes per channel swept by a sine LFO that runs
    at a quarter of the sample rate, feedback from the last stage, and a linear
    dry/wet mix, all with JUCE's smoothing. It works out the all-pass
    coefficient once per LFO step for both channels (JUCE takes twelve tangents
    there) and runs the two channels side by side, one sample at a time, so
    that it can sit in the same per-sample pass as the other effects. */
class StereoPhaser
{
public:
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
        then call processSample once for each of its samples, in order, and endBlock. */
    void beginBlock(int numSamples) noexcept;

    /** The next sample of the block, both channels in place. */
    void processSample(float& left, float& right) noexcept
    {
        if (counter == 0 && step < stepsAvailable)
            coefficient = stepCoefficients[static_cast<size_t>(step++)];
        if (++counter == updateInterval)
            counter = 0;

        // Both channels side by side in lanes 0 (left) and 1 (right).
        const Float4 dry{ left, right, 0.0f, 0.0f };
        Float4 x = dry - lastOutput;
        const float g = coefficient;
        for (int n = 0; n < numStages; ++n)
        {
            const Float4 v = g * (x - state[n]);
            const Float4 y = v + state[n];
            state[n] = y + v;
            x = 2 * y - x;
        }
        const float feedbackL = feedbackLeft.getNextValue();
        const float feedbackR = feedbackRight.getNextValue();
        lastOutput = x * Float4{ feedbackL, feedbackR, 0.0f, 0.0f };
        const float wet = wetVolume.getNextValue();
        const float dryGain = dryVolume.getNextValue();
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
    void update() noexcept;
    void runLfo(int numSamples, bool allCoefficients) noexcept;
    float coefficientFor(float cutoffHz) const noexcept;
    float upperFrequency() const noexcept;

    static constexpr int numStages = 6;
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
