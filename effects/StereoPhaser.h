#pragma once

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
        then call processSample once for each of its samples, in order. */
    void beginBlock(int numSamples) noexcept;

    /** The next sample of the block, both channels in place. */
    void processSample(float& left, float& right) noexcept
    {
        if (counter == 0 && step < stepsAvailable)
            coefficient = stepCoefficients[static_cast<size_t>(step++)];
        if (++counter == updateInterval)
            counter = 0;

        const float dryL = left, dryR = right;
        float xL = dryL - lastOutput[0];
        float xR = dryR - lastOutput[1];
        const float g = coefficient;
        for (int n = 0; n < numStages; ++n)
        {
            const float vL = g * (xL - state[n][0]);
            const float yL = vL + state[n][0];
            state[n][0] = yL + vL;
            xL = 2 * yL - xL;
            const float vR = g * (xR - state[n][1]);
            const float yR = vR + state[n][1];
            state[n][1] = yR + vR;
            xR = 2 * yR - xR;
        }
        lastOutput[0] = xL * feedbackLeft.getNextValue();
        lastOutput[1] = xR * feedbackRight.getNextValue();
        const float wet = wetVolume.getNextValue();
        const float dry = dryVolume.getNextValue();
        left = xL * wet + dryL * dry;
        right = xR * wet + dryR * dry;
    }

    /** A whole block, both channels in place. */
    void process(float* left, float* right, int numSamples) noexcept;

private:
    void update() noexcept;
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
    float state[numStages][2]{};
    float lastOutput[2]{};
    float coefficient = 0.0f;
    float cutoffHz = 1000.0f;
    int updateCounter = 0; // position in the 4-sample cycle at the start of the next block
    int counter = 0, step = 0, stepsAvailable = 0;
};

} // namespace corvane
