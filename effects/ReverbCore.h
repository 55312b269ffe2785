#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace corvane
{

/** JUCE's reverb algorithm (eight parallel combs and four series all-passes per
    channel, 23 samples of stereo spread, 10 ms parameter smoothing), sample for
    sample the same as juce::Reverb. Its rings advance with a compare instead of
    an integer division per filter and sample, which made it the most expensive
    part of the effects chain. */
class ReverbCore
{
public:
    using Parameters = juce::Reverb::Parameters;

    ReverbCore()
    {
        setParameters(Parameters());
        setSampleRate(44100.0);
    }

    /** Each field 0..1; takes effect through the 10 ms smoothing. */
    void setParameters(const Parameters& newParams)
    {
        const float wet = newParams.wetLevel * 3.0f;
        dryGain.setTargetValue(newParams.dryLevel * 2.0f);
        wetGain1.setTargetValue(0.5f * wet * (1.0f + newParams.width));
        wetGain2.setTargetValue(0.5f * wet * (1.0f - newParams.width));
        gain = isFrozen(newParams.freezeMode) ? 0.0f : 0.015f;
        parameters = newParams;
        if (isFrozen(parameters.freezeMode))
        {
            damping.setTargetValue(0.0f);
            feedback.setTargetValue(1.0f);
        }
        else
        {
            damping.setTargetValue(parameters.damping * 0.4f);
            feedback.setTargetValue(parameters.roomSize * 0.28f + 0.7f);
        }
    }

    const Parameters& getParameters() const noexcept { return parameters; }

    /** Sample rate in Hz: sizes (allocates) and clears the filters. */
    void setSampleRate(double sampleRate)
    {
        static constexpr int combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 }; // at 44100 Hz
        static constexpr int allPassTunings[] = { 556, 441, 341, 225 };
        constexpr int stereoSpread = 23;
        const int rate = static_cast<int>(sampleRate);
        for (int i = 0; i < numCombs; ++i)
        {
            comb[0][i].setSize((rate * combTunings[i]) / 44100);
            comb[1][i].setSize((rate * (combTunings[i] + stereoSpread)) / 44100);
        }
        for (int i = 0; i < numAllPasses; ++i)
        {
            allPass[0][i].setSize((rate * allPassTunings[i]) / 44100);
            allPass[1][i].setSize((rate * (allPassTunings[i] + stereoSpread)) / 44100);
        }
        for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            smoother->reset(sampleRate, 0.01);
    }

    /** Clears every filter. */
    void reset() noexcept
    {
        for (auto& channel : comb)
            for (auto& filter : channel)
                filter.clear();
        for (auto& channel : allPass)
            for (auto& filter : channel)
                filter.clear();
    }

    /** Reverberates numSamples stereo samples in place. */
    void processStereo(float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float input = (left[i] + right[i]) * gain;
            float outL = 0, outR = 0;
            const float damp = damping.getNextValue();
            const float feedbackLevel = feedback.getNextValue();
            for (int j = 0; j < numCombs; ++j)
            {
                outL += comb[0][j].process(input, damp, feedbackLevel);
                outR += comb[1][j].process(input, damp, feedbackLevel);
            }
            for (int j = 0; j < numAllPasses; ++j)
            {
                outL = allPass[0][j].process(outL);
                outR = allPass[1][j].process(outR);
            }
            const float dry = dryGain.getNextValue();
            const float wet1 = wetGain1.getNextValue();
            const float wet2 = wetGain2.getNextValue();
            left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
            right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
        }
    }

private:
    static bool isFrozen(float freezeMode) noexcept { return freezeMode >= 0.5f; }

    struct Comb
    {
        void setSize(int size)
        {
            buffer.assign(static_cast<size_t>(juce::jmax(1, size)), 0.0f);
            index = 0;
            last = 0.0f;
        }
        void clear() noexcept
        {
            std::fill(buffer.begin(), buffer.end(), 0.0f);
            last = 0.0f;
        }
        float process(float input, float damp, float feedbackLevel) noexcept
        {
            const float output = buffer[index];
            last = (output * (1.0f - damp)) + (last * damp);
            JUCE_UNDENORMALISE(last);
            float temp = input + (last * feedbackLevel);
            JUCE_UNDENORMALISE(temp);
            buffer[index] = temp;
            if (++index == buffer.size())
                index = 0;
            return output;
        }
        std::vector<float> buffer;
        size_t index = 0;
        float last = 0.0f;
    };

    struct AllPass
    {
        void setSize(int size)
        {
            buffer.assign(static_cast<size_t>(juce::jmax(1, size)), 0.0f);
            index = 0;
        }
        void clear() noexcept { std::fill(buffer.begin(), buffer.end(), 0.0f); }
        float process(float input) noexcept
        {
            const float buffered = buffer[index];
            float temp = input + (buffered * 0.5f);
            JUCE_UNDENORMALISE(temp);
            buffer[index] = temp;
            if (++index == buffer.size())
                index = 0;
            return buffered - input;
        }
        std::vector<float> buffer;
        size_t index = 0;
    };

    static constexpr int numCombs = 8, numAllPasses = 4;
    Parameters parameters;
    float gain = 0.015f;
    Comb comb[2][numCombs];
    AllPass allPass[2][numAllPasses];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};

} // namespace corvane
