#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane::tools
{

/** A sound's magnitudes over time and frequency: one column per moment, one
    row per frequency, row 0 the highest. */
struct Spectrogram
{
    int width = 0, height = 0;
    std::vector<float> magnitudes; // column by column
    float peak = 0.0f;             // the largest magnitude

    float at(int x, int y) const noexcept { return magnitudes[static_cast<size_t>(x * height + y)]; }
};

/** The spectrogram of `count` samples: `width` columns, each the magnitude
    spectrum (FFT of 2^order, Hann window normalised to unit gain) of the
    samples centred on its moment, read at `height` frequencies spaced
    logarithmically from highHz (row 0) down to lowHz (the last row). */
inline Spectrogram spectrogramOf(const float* samples, size_t count, double sampleRate, int width, int height, float lowHz,
                                 float highHz, int order = 11)
{
    const int size = 1 << order;
    juce::dsp::FFT fft(order);
    juce::dsp::WindowingFunction<float> window(static_cast<size_t>(size), juce::dsp::WindowingFunction<float>::hann);
    std::vector<float> frame(static_cast<size_t>(2 * size));
    Spectrogram result{ width, height, std::vector<float>(static_cast<size_t>(width * height)), 1e-12f };
    for (int x = 0; x < width; ++x)
    {
        const auto centre = static_cast<size_t>(x) * count / static_cast<size_t>(width);
        std::fill(frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
        {
            const auto s = static_cast<std::ptrdiff_t>(centre) - size / 2 + i;
            if (s >= 0 && s < static_cast<std::ptrdiff_t>(count))
                frame[static_cast<size_t>(i)] = samples[s];
        }
        window.multiplyWithWindowingTable(frame.data(), static_cast<size_t>(size));
        fft.performFrequencyOnlyForwardTransform(frame.data());
        for (int y = 0; y < height; ++y)
        {
            const float hz =
                lowHz * std::pow(highHz / lowHz, static_cast<float>(height - 1 - y) / static_cast<float>(height - 1));
            const auto bin = static_cast<size_t>(
                juce::jlimit(1, size / 2, static_cast<int>(hz / static_cast<float>(sampleRate) * static_cast<float>(size))));
            result.magnitudes[static_cast<size_t>(x * height + y)] = frame[bin];
            result.peak = std::max(result.peak, frame[bin]);
        }
    }
    return result;
}

} // namespace corvane::tools
