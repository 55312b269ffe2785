#pragma once

#include <cstdint>

namespace corvane::lanes
{

/** JUCE's ADSR (juce::ADSR: linear segments, rates in level per sample) for
    sixteen voices, one lane each, sample for sample the same. The note events
    work on one lane; the per-sample step (stepEnvelopes) on all lanes at once. */
struct EnvelopeLanes
{
    static constexpr int count = 16;
    enum : int32_t
    {
        idle = 0,
        attack = 1,
        decay = 2,
        sustain = 3,
        release = 4
    };

    int32_t state[count]{};
    float value[count]{};
    float attackRate[count]{}, decayRate[count]{}, releaseRate[count]{};
    float sustainLevel[count]{};
    float releaseSeconds[count]{};
    double sampleRate = 44100.0;

    /** Times in seconds, sustain 0..1; a stage whose rate is no longer positive is left. */
    void setParameters(int v, float attackSeconds, float decaySeconds, float sustainValue, float releaseTime) noexcept
    {
        const auto rate = [this](float distance, float seconds)
        { return seconds > 0.0f ? static_cast<float>(distance / (seconds * sampleRate)) : -1.0f; };
        sustainLevel[v] = sustainValue;
        releaseSeconds[v] = releaseTime;
        attackRate[v] = rate(1.0f, attackSeconds);
        decayRate[v] = rate(1.0f - sustainValue, decaySeconds);
        releaseRate[v] = rate(sustainValue, releaseTime);
        if ((state[v] == attack && attackRate[v] <= 0.0f) ||
            (state[v] == decay && (decayRate[v] <= 0.0f || value[v] <= sustainLevel[v])) ||
            (state[v] == release && releaseRate[v] <= 0.0f))
            goToNextState(v);
    }

    void reset(int v) noexcept
    {
        value[v] = 0.0f;
        state[v] = idle;
    }

    void noteOn(int v) noexcept
    {
        if (attackRate[v] > 0.0f)
            state[v] = attack;
        else if (decayRate[v] > 0.0f)
        {
            value[v] = 1.0f;
            state[v] = decay;
        }
        else
        {
            value[v] = sustainLevel[v];
            state[v] = sustain;
        }
    }

    void noteOff(int v) noexcept
    {
        if (state[v] == idle)
            return;
        if (releaseSeconds[v] > 0.0f)
        {
            releaseRate[v] = static_cast<float>(value[v] / (releaseSeconds[v] * sampleRate));
            state[v] = release;
        }
        else
            reset(v);
    }

    bool isActive(int v) const noexcept { return state[v] != idle; }

private:
    void goToNextState(int v) noexcept
    {
        if (state[v] == attack)
            state[v] = decayRate[v] > 0.0f ? decay : sustain;
        else if (state[v] == decay)
            state[v] = sustain;
        else if (state[v] == release)
            reset(v);
    }
};

} // namespace corvane::lanes
