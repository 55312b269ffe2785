/*
 * Drives the two-channel phaser around its per-sample processSample. The setters store a value and
 * retarget the smoothers. At the start of each block, runLfo works out one all-pass coefficient
 * per 4-sample LFO step. process runs beginBlock, one stretch of processSample, endStretch and
 * endBlock in that order. skip moves the LFO and the smoothing on without filtering. prepare must
 * come first, because it sizes the step buffer; until then no block gets any LFO steps.
 */
#include "StereoPhaser.h"

#include <cmath>

namespace corvane
{

StereoPhaser::StereoPhaser()
{
    // A linear mixer starts fully wet until it is prepared.
    dryVolume.setCurrentAndTargetValue(0.0f);
    wetVolume.setCurrentAndTargetValue(1.0f);
}

// At 44100 Hz, 0.49 × 44100 = 21609, so the limit is 20000; at 32000 Hz it is 15680.
float StereoPhaser::upperFrequency() const noexcept { return static_cast<float>(juce::jmin(20000.0, 0.49 * sampleRate)); }

float StereoPhaser::coefficientFor(float hz) const noexcept
{
    // The first-order TPT all-pass: g = tan(pi fc / rate), G = g / (1 + g).
    const auto g = static_cast<float>(std::tan(juce::MathConstants<double>::pi * hz / sampleRate));
    return g / (1 + g);
}

void StereoPhaser::prepare(double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    // Uses the last cutoff, 1000 Hz before any LFO step, so samples ahead of a block's first step
    // have a coefficient.
    coefficient = coefficientFor(cutoffHz);
    // At 48000 Hz the LFO runs at 12000 steps per second.
    lfoSampleRate = static_cast<float>(sampleRate / updateInterval);
    // One slot per possible step; a 512-sample block has at most 128 steps (129 slots).
    stepCoefficients.assign(static_cast<size_t>(juce::jmax(1, maximumBlockSize) / updateInterval + 1), 0.0f);
    lfoFrequency.reset(lfoSampleRate, 0.05);
    // update comes before reset, because reset snaps each smoother to its new target.
    update();
    reset();
}

void StereoPhaser::reset() noexcept
{
    lastOutput = Float4{};
    for (auto& stage : state)
        stage = Float4{};
    lfoPhase = 0.0f;
    lfoFrequency.reset(lfoSampleRate, 0.05);
    dryVolume.reset(sampleRate, 0.05);
    wetVolume.reset(sampleRate, 0.05);
    // lfoVolume moves once per LFO step, so its 50 ms is counted at the step rate.
    lfoVolume.reset(sampleRate / updateInterval, 0.05);
    feedbackLeft.reset(sampleRate, 0.05);
    feedbackRight.reset(sampleRate, 0.05);
    updateCounter = 0;
}

void StereoPhaser::update() noexcept
{
    lfoFrequency.setTargetValue(rate);
    lfoVolume.setTargetValue(depth * 0.5f);
    dryVolume.setTargetValue(1.0f - mix);
    wetVolume.setTargetValue(mix);
    feedbackLeft.setTargetValue(feedback);
    feedbackRight.setTargetValue(feedback);
}

void StereoPhaser::setRate(float rateHz) noexcept
{
    rate = rateHz;
    update();
}

void StereoPhaser::setDepth(float newDepth) noexcept
{
    depth = newDepth;
    update();
}

void StereoPhaser::setCentreFrequency(float hz) noexcept
{
    centreFrequency = hz;
    // Normalised on a log scale from 20 Hz to upperFrequency() at the rate of the last prepare,
    // which does not recompute it; 1300 Hz at 44100 Hz gives log(65)/log(1000) ≈ 0.60.
    normCentreFrequency = juce::mapFromLog10(centreFrequency, 20.0f, upperFrequency());
}

void StereoPhaser::setFeedback(float newFeedback) noexcept
{
    feedback = newFeedback;
    update();
}

void StereoPhaser::setMix(float newMix) noexcept
{
    mix = newMix;
    update();
}

void StereoPhaser::beginBlock(int numSamples) noexcept { runLfo(numSamples, true); }

// Flushing tiny values lets the filters and the feedback reach exactly 0, so isResting can become
// true.
void StereoPhaser::endBlock() noexcept
{
    for (auto& stage : state)
        stage = flushTiny(stage);
    lastOutput = flushTiny(lastOutput);
}

void StereoPhaser::skip(int numSamples) noexcept
{
    // Only the last step's coefficient outlives the block.
    runLfo(numSamples, false);
    if (stepsAvailable > 0)
        coefficient = stepCoefficients[static_cast<size_t>(stepsAvailable - 1)];
    // The LFO smoothers have already moved on inside runLfo; these move once per sample.
    for (auto* smoother : { &feedbackLeft, &feedbackRight, &wetVolume, &dryVolume })
        if (smoother->isSmoothing())
            for (int i = 0; i < numSamples; ++i)
                smoother->getNextValue();
    // A later processSample without beginBlock then loads no step.
    stepsAvailable = step = 0;
}

bool StereoPhaser::isResting() const noexcept
{
    bool silent = isZeroPair(lastOutput);
    for (const auto& stage : state)
        silent = silent && isZeroPair(stage);
    return silent;
}

void StereoPhaser::runLfo(int numSamples, bool allCoefficients) noexcept
{
    // LFO steps fall on the samples where the 4-sample cycle restarts.
    const int first = (updateInterval - updateCounter) % updateInterval;
    const int steps = numSamples > first ? (numSamples - first + updateInterval - 1) / updateInterval : 0;
    // A block longer than the prepared maximum gets only as many steps as there are slots.
    const int stepsHere = juce::jmin(steps, static_cast<int>(stepCoefficients.size()));
    const float baseIncrement = juce::MathConstants<float>::twoPi / lfoSampleRate;
    const auto advance = [this](float increment)
    {
        const float last = lfoPhase;
        float next = last + increment;
        while (next >= juce::MathConstants<float>::twoPi)
            next -= juce::MathConstants<float>::twoPi;
        lfoPhase = next;
        return last;
    };

    // A smoother that has reached its target gives the target, so one loop serves
    // for both JUCE's smoothing and settled branches.
    const float upper = upperFrequency();
    for (int k = 0; k < stepsHere; ++k)
    {
        const float lastPhase = advance(baseIncrement * lfoFrequency.getNextValue());
        const float volume = lfoVolume.getNextValue();
        // When skipping, the phase and the smoothers still move every step, but only the last
        // step's coefficient is worked out.
        if (!allCoefficients && k + 1 < stepsHere)
            continue;
        // sin(phase - pi) swings ±volume around the normalised centre; a value of 0.5 maps to 20 ×
        // 1000^0.5 ≈ 632 Hz when the upper limit is 20000 Hz.
        const float sweep = std::sin(lastPhase - juce::MathConstants<float>::pi) * volume;
        const float lfo = juce::jlimit(0.0f, 1.0f, sweep + normCentreFrequency);
        cutoffHz = juce::mapToLog10(lfo, 20.0f, upper);
        stepCoefficients[static_cast<size_t>(k)] = coefficientFor(cutoffHz);
    }

    counter = updateCounter;
    step = 0;
    stepsAvailable = stepsHere;
    // For example, a cycle position of 1 plus 10 samples leaves 3 for the next block.
    updateCounter = (updateCounter + numSamples) % updateInterval;
}

void StereoPhaser::process(float* left, float* right, int numSamples) noexcept
{
    beginBlock(numSamples);
    Running r = beginStretch();
    for (int i = 0; i < numSamples; ++i)
        processSample(r, left[i], right[i]);
    endStretch(r);
    endBlock();
}

} // namespace corvane
