#pragma once

#include "engine/FastMath.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvane
{

/** Stereo chorus: one swept tap per channel (9..23 ms, 0.22 Hz, the right tap
    2.1 rad ahead), softened, freed of DC and dithered. No feedback. */
class StereoChorus
{
public:
    /** Sample rate in Hz; sizes the lines (80 ms) and clears every state but the noise. */
    void prepare(double newSampleRate);

    /** One stereo sample in place; mix 0..1 (0 passes the input exactly). */
    void processSample(float* left, float* right, float mix) noexcept
    {
        if (lineLeft.empty())
            return;
        const float inL = *left;
        const float inR = *right;
        *left = channel(lineLeft, smoothLeft, dcLeft, inL, 0.0f, mix);
        *right = channel(lineRight, smoothRight, dcRight, inR, 2.1f, mix);
        if (++writeIndex == lineLeft.size())
            writeIndex = 0;
        phase += increment;
        if (phase > fullTurn)
            phase -= fullTurn;
    }

    size_t getLineLength() const noexcept { return lineLeft.size(); }

private:
    static constexpr float fullTurn = 6.2831855f;

    float channel(std::vector<float>& line, float& smooth, float& dc, float in, float phaseOffset, float mix) noexcept
    {
        const size_t n = line.size();
        const float delay = (sinLane(phase + phaseOffset) * 0.007f + 0.016f) * sampleRateF;
        // The line is at most 80 ms long, so positions and indices fit an int32 exactly,
        // and for a positive position truncation is the floor.
        const float position = (static_cast<float>(static_cast<int32_t>(writeIndex)) + lengthF) - delay;
        // position lies in [n - 23 ms, 2n), so "mod n" is one conditional subtraction.
        const auto whole = static_cast<int32_t>(position);
        auto k = static_cast<size_t>(whole);
        k = k >= n ? k - n : k;
        const size_t next = k + 1 == n ? 0 : k + 1;
        const float fraction = position - static_cast<float>(whole);
        const float tap = line[k] + fraction * (line[next] - line[k]);
        smooth = smooth + (tap - smooth) * 0.28f;
        dc = dc + (smooth - dc) * 0.0008f;
        const float wet = smooth - dc;

        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        const float noise = static_cast<float>(noiseState) * 4.656613e-10f - 1.0f;

        line[writeIndex] = in;
        return (noise * 0.00006f + wet) * mix + (1.0f - mix) * in;
    }

    std::vector<float> lineLeft, lineRight;
    uint64_t writeIndex = 0;
    double sampleRate = 44100.0;
    float sampleRateF = 44100.0f, lengthF = 0.0f; // the rate and the line length, as floats
    float phase = 0.0f;
    float increment = static_cast<float>(1.382300767579509 / 44100.0);
    float smoothLeft = 0.0f, smoothRight = 0.0f;
    float dcLeft = 0.0f, dcRight = 0.0f;
    uint32_t noiseState = 0x17A42E65u;
};

} // namespace corvane
