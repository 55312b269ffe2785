#pragma once

#include "dsp/FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace corvane
{

/** JUCE's reverb algorithm (eight parallel combs and four series all-passes per
    channel, 23 samples of stereo spread, 10 ms parameter smoothing), sample for
    sample the same as juce::Reverb, over blocks of any length. */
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
        for (auto& channel : combLast)
            for (auto& last : channel)
                last = 0.0f;
        chunkLength = maxChunk;
        for (auto* lines : { &comb[0][0], &comb[1][0] })
            for (int i = 0; i < numCombs; ++i)
                chunkLength = std::min(chunkLength, static_cast<int>(lines[i].buffer.size()));
        for (auto* lines : { &allPass[0][0], &allPass[1][0] })
            for (int i = 0; i < numAllPasses; ++i)
                chunkLength = std::min(chunkLength, static_cast<int>(lines[i].buffer.size()));
        for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            smoother->reset(sampleRate, 0.01);
    }

    /** Clears every filter and ends the smoothing of the settings given so far
        (as setSampleRate leaves them). */
    void reset() noexcept
    {
        for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            smoother->setCurrentAndTargetValue(smoother->getTargetValue());
        for (auto& channel : comb)
            for (auto& filter : channel)
                filter.clear();
        for (auto& channel : combLast)
            for (auto& last : channel)
                last = 0.0f;
        for (auto& channel : allPass)
            for (auto& filter : channel)
                filter.clear();
    }

    /** Reverberates numSamples stereo samples in place. */
    void processStereo(float* left, float* right, int numSamples) noexcept
    {
        for (int start = 0; start < numSamples; start += chunkLength)
            processChunk(left + start, right + start, std::min(chunkLength, numSamples - start));
    }

    /** True when every line and filter holds exactly 0 (reads every line):
        silence in then gives silence out. */
    bool isResting() const noexcept
    {
        for (const auto& channel : combLast)
            for (const float last : channel)
                if (!isZero(last))
                    return false;
        for (const auto* lines : { &comb[0][0], &comb[1][0] })
            for (int i = 0; i < numCombs; ++i)
                if (!lines[i].isEmpty())
                    return false;
        for (const auto* lines : { &allPass[0][0], &allPass[1][0] })
            for (int i = 0; i < numAllPasses; ++i)
                if (!lines[i].isEmpty())
                    return false;
        return true;
    }

    /** What processStereo does for numSamples samples of silence while isResting():
        the lines move on and the parameter smoothing runs; every value stays 0. */
    void skip(int numSamples) noexcept
    {
        for (auto& channel : comb)
            for (auto& line : channel)
                line.skip(numSamples);
        for (auto& channel : allPass)
            for (auto& line : channel)
                line.skip(numSamples);
        for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            if (smoother->isSmoothing())
                for (int i = 0; i < numSamples; ++i)
                    smoother->getNextValue();
    }

private:
    // It works in chunks no longer than its shortest line, so within a chunk no
    // filter reads what it writes: each line is read and written as one or two
    // contiguous stretches (no division or wrap test per sample), the eight
    // combs of a channel run side by side in one vector, and the all-passes run
    // over the whole chunk.
    static bool isFrozen(float freezeMode) noexcept { return freezeMode >= 0.5f; }

    /** A circular line; its position moves on by whole chunks. */
    struct Line
    {
        void setSize(int size)
        {
            buffer.assign(static_cast<size_t>(juce::jmax(1, size)), 0.0f);
            index = 0;
        }
        void clear() noexcept { std::fill(buffer.begin(), buffer.end(), 0.0f); }
        /** Calls visit(samples, offset, count) for the (one or two) stretches of the
            next n positions, then moves on by n; n is at most the line's length. */
        template <typename Visit> void stretches(int n, Visit&& visit) noexcept
        {
            visitStretches(buffer.data(), n, visit);
            index += static_cast<size_t>(n);
            if (index >= buffer.size())
                index -= buffer.size();
        }
        /** Moves on by n positions (any n). */
        void skip(int n) noexcept { index = (index + static_cast<size_t>(n)) % buffer.size(); }
        /** True when every sample is 0 (either sign). */
        bool isEmpty() const noexcept { return allZero(buffer.data(), buffer.size()); }
        /** The same stretches, read only, without moving on. */
        template <typename Visit> void peek(int n, Visit&& visit) const noexcept { visitStretches(buffer.data(), n, visit); }
        template <typename Sample, typename Visit> void visitStretches(Sample* data, int n, Visit& visit) const noexcept
        {
            const auto count = static_cast<size_t>(n);
            const size_t first = std::min(count, buffer.size() - index);
            visit(data + index, 0, static_cast<int>(first));
            if (first < count)
                visit(data, static_cast<int>(first), static_cast<int>(count - first));
        }
        std::vector<float> buffer;
        size_t index = 0;
    };

    static constexpr int numCombs = 8, numAllPasses = 4;
    static constexpr int maxChunk = 64;
    /** Per channel and sample of a chunk, one value per comb. */
    using CombLanes = float[2][maxChunk][numCombs];

    void processChunk(float* left, float* right, int n) noexcept;
    // The chunk's steps, inlined into processChunk (and so into each of its variants).
    inline void readSmoothers(int n, float* damp, float* feedbackLevel) noexcept;
    inline void gatherCombs(int n, CombLanes& lanes, float (&combOut)[2][maxChunk]) const noexcept;
    inline void dampAndFeedBack(int n, const float* input, const float* damp, const float* feedbackLevel,
                                CombLanes& lanes) noexcept;
    inline void writeCombsAndAllPasses(int n, const CombLanes& lanes, float (&combOut)[2][maxChunk]) noexcept;
    inline void mixOut(float* left, float* right, int n, const float (&combOut)[2][maxChunk]) noexcept;

    Parameters parameters;
    float gain = 0.015f;
    int chunkLength = maxChunk; // at most the shortest line, so a chunk never reads what it writes
    Line comb[2][numCombs];
    float combLast[2][numCombs]{}; // each comb's damping low-pass
    Line allPass[2][numAllPasses];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};

} // namespace corvane
